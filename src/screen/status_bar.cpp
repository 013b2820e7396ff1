// The progress bar, drawn straight through the console operations.
#include "screen/status_bar.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "console/console.h"

namespace {

// Text attributes of the bar.
constexpr int SCALE_MARK_ATTRIBUTE = 0x0E;  // yellow: "0", the one-half sign, "100"
constexpr int TRACK_ATTRIBUTE = 0x03;       // cyan: dashes, the track and its markers
constexpr int FILLED_ATTRIBUTE = 0x01;      // blue: the filled cells

// Code page 437 glyphs.
constexpr int DASH = 0xC4;        // box-drawing light horizontal
constexpr int ONE_HALF = 0xAB;    // vulgar fraction one half
constexpr int FULL_BLOCK = 0xDB;  // a filled cell
constexpr int BLANK = 0x20;
constexpr int VERTICAL = 0xB3;     // box-drawing light vertical
constexpr int LEFT_MARKER = 0xC3;  // box-drawing light vertical and right
constexpr int MIDDLE_MARKER = 0xC5;
constexpr int RIGHT_MARKER = 0xB4;

// One cell: CPRINTF("%c") would draw the same, through a format for each of the bar's some
// hundred cells, a tenth of the program's own time for a small file.
void PUT_GLYPH(int glyph) {
  CONSOLE_PUT_BYTE(static_cast<uint8_t>(glyph));
}

void DRAW_DASHES(int length) {
  for (int loop = 0; loop < length / 2 - 2; ++loop) PUT_GLYPH(DASH);
}

// The cursor and attribute where a call that filled `last_fill` cells leaves them.
bool AT_REST(int x, int y, int last_fill, int border) {
  return CONSOLE_ATTRIBUTE() == FILLED_ATTRIBUTE && CONSOLE_CURSOR_X() == x + last_fill &&
         CONSOLE_CURSOR_Y() == y + border;
}

}  // namespace

float PROGRESS_FRACTION(std::int64_t count, std::int64_t total_size) {
  // A length not known in advance (a pipe) shows no share until the closing call fills the bar.
  if (total_size < 0) return 0.0f;
  // An input that grows while it is read gives more bytes than its length at the start; the bar
  // stays on its track and simply shows full.
  if (count >= total_size) return 1.0f;
  // This runs for every block, and a double division costs a fraction of a long double one.
  // Lengths below 2^53 are exact in double, and the double quotient is the exact one rounded
  // once; rounding that again to single precision gives what rounding the exact quotient would,
  // unless the double lands exactly halfway between two floats (the bits a float drops are 1
  // and 28 zeros): then, and for longer lengths, the quotient is taken the long way.
  constexpr std::int64_t exact_in_double = std::int64_t{1} << 53;
  if (count >= 0 && total_size < exact_in_double) {
    const double quotient = static_cast<double>(count) / static_cast<double>(total_size);
    constexpr std::uint64_t dropped_by_float = (std::uint64_t{1} << 29) - 1;
    constexpr std::uint64_t halfway = std::uint64_t{1} << 28;
    if ((std::bit_cast<std::uint64_t>(quotient) & dropped_by_float) != halfway) {
      return static_cast<float>(quotient);
    }
  }
  // A 64-bit significand holds every 64-bit length exactly, so the quotient is rounded only once,
  // on its way to single precision.
  return static_cast<float>(static_cast<long double>(count) / static_cast<long double>(total_size));
}

std::int64_t STATUS_BAR_IDLE_UNTIL(int length, int x, int y, int last_fill, int border,
                                   std::int64_t total_size) {
  if (length % 2 != 0) length -= 1;
  if (!AT_REST(x, y, last_fill, border)) return 0;
  constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
  // A length known only at the end gives no share, and a full bar takes no more cells.
  if (total_size < 0 || last_fill >= length) return never;
  // Cell last_fill + 1 is due once length x share >= last_fill + 1. The share is the exact
  // quotient rounded to single precision, at most 2^-24 of it above, so no count below
  // total_size x (last_fill + 1) / length less 2^-24 of it brings that cell; the margin taken
  // here, 2^-20, also covers the rounding of this double arithmetic many times over, and costs
  // at most one early call per cell for a file below 512 MiB.
  const double due = static_cast<double>(total_size) * (last_fill + 1) / length;
  const double below = due - due / (1 << 20);
  if (below <= 0.0) return 0;
  return static_cast<std::int64_t>(below);  // below total_size: last_fill < length
}

void DRAW_LINE(int length) {
  TEXTATTR(SCALE_MARK_ATTRIBUTE);
  CPRINTF("0");
  TEXTATTR(TRACK_ATTRIBUTE);
  DRAW_DASHES(length);
  TEXTATTR(SCALE_MARK_ATTRIBUTE);
  PUT_GLYPH(ONE_HALF);
  TEXTATTR(TRACK_ATTRIBUTE);
  DRAW_DASHES(length);
  TEXTATTR(SCALE_MARK_ATTRIBUTE);
  CPRINTF("100");
  TEXTATTR(TRACK_ATTRIBUTE);
}

int STATUS_BAR(int length, float percent_complete, int x, int y, int redraw, int last_fill,
               int border, int fill) {
  if (length % 2 != 0) length -= 1;
  // The product is exact in double; in float 40 x 0.175f would round up to 7.0 and fill a cell
  // too many.
  const auto current_fill =
      static_cast<int>(static_cast<double>(length) * static_cast<double>(percent_complete));
  // Most calls of a long run find no cell due, with the cursor and attribute already where the
  // call would leave them: then it has nothing to change, and costs no console call, unless a
  // repaint waits for a flush.
  if (redraw == 0 && current_fill <= last_fill && AT_REST(x, y, last_fill, border) &&
      !CONSOLE_REPAINT_DUE()) {
    return last_fill;
  }
  if (redraw != 0 && border != 0) {
    GOTOXY(x, y);
    DRAW_LINE(length);
    GOTOXY(x, y + 2);
    DRAW_LINE(length);
  }
  if (redraw != 0) {
    TEXTATTR(TRACK_ATTRIBUTE);
    GOTOXY(x, y + border);
    for (int loop = 0; loop < length; ++loop) PUT_GLYPH(fill != 0 ? DASH : BLANK);
    GOTOXY(x, y + border);
    PUT_GLYPH(fill != 0 ? LEFT_MARKER : VERTICAL);
    GOTOXY(x + length / 2 - 1, y + border);
    PUT_GLYPH(fill != 0 ? MIDDLE_MARKER : VERTICAL);
    GOTOXY(x + length - 1, y + border);
    PUT_GLYPH(fill != 0 ? RIGHT_MARKER : VERTICAL);
  }
  TEXTATTR(FILLED_ATTRIBUTE);
  GOTOXY(x + last_fill, y + border);
  while (last_fill < current_fill) {
    PUT_GLYPH(FULL_BLOCK);
    ++last_fill;
  }
  CONSOLE_FLUSH();
  return last_fill;
}
