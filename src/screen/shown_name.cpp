// A file's name as shown: decoded from UTF-8 into code page 437 glyphs and cut in the middle to
// fit. Two passes over the name, one to count its cells and one to pick them, so that no name is
// too long to show.
#include "screen/shown_name.h"

#include <algorithm>

#include "tables/cp437_from_unicode.h"

namespace {

constexpr std::uint8_t REPLACEMENT_GLYPH = 0xFE;  // black square: a character without a glyph
constexpr char ELLIPSIS[] = "...";
constexpr int ELLIPSIS_CELLS = sizeof ELLIPSIS - 1;

// The character of the UTF-8 sequence at `at` and the sequence's length, or 0 when it is not a
// valid one (overlong, a surrogate, past U+10FFFF, cut short by the end of the name).
int DECODE(const unsigned char* at, char32_t& character) {
  const unsigned char lead = at[0];
  if (lead < 0x80) {
    character = lead;
    return 1;
  }
  int length = 0;
  char32_t value = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, lowest = 0x10000;
  } else {
    return 0;
  }
  // The name's terminating NUL is no continuation byte, so nothing is read past it.
  for (int i = 1; i < length; ++i) {
    if ((at[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (at[i] & 0x3F);
  }
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  character = value;
  return length;
}

bool IS_UTF8(const unsigned char* name) {
  char32_t character = 0;
  for (const unsigned char* at = name; *at != '\0';) {
    const int length = DECODE(at, character);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// The cell that shows what stands at `at`, which moves past it.
std::uint8_t NEXT_CELL(const unsigned char*& at, bool utf8) {
  if (!utf8) return *at++;
  char32_t character = 0;
  at += DECODE(at, character);
  const int byte = CP437_FROM_UNICODE(character);
  return byte < 0 ? REPLACEMENT_GLYPH : static_cast<std::uint8_t>(byte);
}

bool IS_SEPARATOR(std::uint8_t cell) {
  // Both, on every system: the cut only decides what is shown, never what is opened.
  return cell == '/' || cell == '\\';
}

}  // namespace

int SHOWN_NAME(const char* name, int room, std::uint8_t (&cells)[SHOWN_NAME_MAX]) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name);
  room = std::clamp(room, 0, SHOWN_NAME_MAX);
  const bool utf8 = IS_UTF8(bytes);

  int total = 0;
  int own_name_start = 0;  // the cell after the last separator
  for (const unsigned char* at = bytes; *at != '\0';) {
    if (IS_SEPARATOR(NEXT_CELL(at, utf8))) own_name_start = total + 1;
    ++total;
  }

  // Cells [0, head) and [total - tail, total) are shown.
  int head = total;
  int tail = 0;
  if (total > room && room < ELLIPSIS_CELLS + 2) {
    head = room;  // too narrow to show where the cut is
  } else if (total > room) {
    const int kept = room - ELLIPSIS_CELLS;
    // The file's own name stays whole while it leaves a third of the room to the start.
    const int longest_tail = kept - kept / 3;
    tail = std::min(total - own_name_start, longest_tail);
    head = kept - tail;
  }

  int shown = 0;
  int index = 0;
  for (const unsigned char* at = bytes; *at != '\0'; ++index) {
    const std::uint8_t cell = NEXT_CELL(at, utf8);
    if (index == head && tail > 0) {
      for (int i = 0; i < ELLIPSIS_CELLS; ++i)
        cells[shown++] = static_cast<std::uint8_t>(ELLIPSIS[i]);
    }
    if (index < head || index >= total - tail) cells[shown++] = cell;
  }
  return shown;
}
