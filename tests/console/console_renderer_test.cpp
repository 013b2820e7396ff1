// The byte stream the renderer sends: which sequences a change costs, the colours, the glyphs,
// the moves it leaves out, and the bytes it must never send.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_test_support.h"
#include "console/console_testing.h"
#include "console/screen_model.h"
#include "console/terminal_renderer.h"
#include "tables/cp437_glyphs.h"

namespace {

using console_test::BYTE_CAPTURE;
using console_test::SCOPED_ENV;

const std::string IND =
    "\x1b"
    "D";
const std::string CLEAR_AND_HOME = "\x1b[2J\x1b[H";
const std::string GREY_ON_BLACK = "\x1b[0;37;40m";
// CHA to column 1: before the first clear or placement the column the shell left is not known.
const std::string FIRST_COLUMN = "\x1b[G";

std::string CUP(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Every SGR sequence in a stream, one after another.
std::string SGR_SEQUENCES(const std::string& stream) {
  std::string found;
  for (size_t at = stream.find("\x1b["); at != std::string::npos;
       at = stream.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < stream.size() && (stream[end] < 0x40 || stream[end] > 0x7E)) end++;
    if (end < stream.size() && stream[end] == 'm') found += stream.substr(at, end - at + 1);
  }
  return found;
}

class ConsoleRenderer : public ::testing::Test {
 protected:
  void TearDown() override { CONSOLE_RESET_FOR_TESTS(80, 25); }
  void START(int columns = 80, int rows = 25) { CONSOLE_START_ON_FD(capture.fd, columns, rows); }
  std::string FLUSHED() {
    CONSOLE_FLUSH();
    return capture.take();
  }

  SCOPED_ENV colour{"NO_COLOR", nullptr};
  BYTE_CAPTURE capture;
};

TEST_F(ConsoleRenderer, CursorMovesCostNothingUntilSomethingIsShown) {
  START();
  CLRSCR();
  EXPECT_EQ(FLUSHED(), GREY_ON_BLACK + CLEAR_AND_HOME);
  for (int i = 0; i < 10000; i++) GOTOXY(1 + i % 80, 1 + i % 25);
  EXPECT_EQ(capture.take(), "") << "nothing may be written before the flush";
  EXPECT_EQ(FLUSHED(), CUP(80, 25)) << "only the final position is sent";
  EXPECT_EQ(FLUSHED(), "") << "a second flush has nothing to add";
}

struct SGR_CASE {
  int attribute;
  const char* sgr;
};

TEST_F(ConsoleRenderer, AttributesBecomeSixteenColourSgrInCgaOrder) {
  const SGR_CASE cases[] = {
      {0x07, "\x1b[0;37;40m"},    // grey on black
      {0x01, "\x1b[0;34;40m"},    // CGA blue is ANSI 4
      {0x04, "\x1b[0;31;40m"},    // CGA red is ANSI 1
      {0x06, "\x1b[0;33;40m"},    // CGA brown is ANSI 3
      {0x03, "\x1b[0;36;40m"},    // cyan
      {0x0E, "\x1b[0;93;40m"},    // yellow: bright brown
      {0x0B, "\x1b[0;96;40m"},    // light cyan
      {0x0D, "\x1b[0;95;40m"},    // light magenta
      {0x08, "\x1b[0;90;40m"},    // dark grey
      {0x1F, "\x1b[0;97;44m"},    // white on blue
      {0x70, "\x1b[0;30;47m"},    // black on grey
      {0x84, "\x1b[0;31;40;5m"},  // blinking red
      {0xFF, "\x1b[0;97;47;5m"},  // every bit
  };
  for (const SGR_CASE& c : cases) {
    START();
    TEXTATTR(c.attribute);
    CPRINTF("x");
    // The cursor starts in the terminal's row; the column is stated once, before the glyph.
    EXPECT_EQ(FLUSHED(), FIRST_COLUMN + c.sgr + "x") << std::hex << c.attribute;
  }
}

TEST_F(ConsoleRenderer, SgrIsSentOnlyWhenTheNextGlyphNeedsAnother) {
  START();
  TEXTATTR(0x01);
  CPRINTF("ab");
  TEXTATTR(0x02);
  TEXTATTR(0x01);
  CPRINTF("c");
  TEXTATTR(0x0E);
  EXPECT_EQ(FLUSHED(), FIRST_COLUMN + "\x1b[0;34;40mabc");
  CPRINTF("d");
  EXPECT_EQ(FLUSHED(), "\x1b[0;93;40md");
}

TEST_F(ConsoleRenderer, ClrscrErasesInTheCurrentAttribute) {
  START();
  TEXTATTR(0x1F);
  CLRSCR();
  EXPECT_EQ(FLUSHED(), "\x1b[0;97;44m" + CLEAR_AND_HOME);
  CPRINTF("x");
  CLRSCR();
  EXPECT_EQ(FLUSHED(), "x\x1b[0;97;44m" + CLEAR_AND_HOME) << "the attribute is always restated";
}

TEST_F(ConsoleRenderer, AWrapIsFollowedByAnExplicitMove) {
  START(20, 5);
  CLRSCR();
  FLUSHED();
  GOTOXY(20, 2);
  CPRINTF("AB");
  EXPECT_EQ(FLUSHED(), CUP(20, 2) + "A" + CUP(1, 3) + "B");
  GOTOXY(19, 5);
  CPRINTF("CD");
  EXPECT_EQ(FLUSHED(), CUP(19, 5) + "CD" + CUP(1, 5) + IND)
      << "the last cell scrolls after an explicit move";
}

TEST_F(ConsoleRenderer, BeforeTheFirstPlacementMovesAreRelative) {
  // What the closing line of a run without arguments costs, written where the shell left off.
  START(20, 5);
  // The column the shell left the cursor in is not known: the first move says column 1.
  CPRINTF("\r\nRun\r\n");
  EXPECT_EQ(FLUSHED(), FIRST_COLUMN + GREY_ON_BLACK + IND + "Run" + IND + FIRST_COLUMN);
  CPRINTF("ab\bc");
  EXPECT_EQ(FLUSHED(), "ab\x1b[2Gc");
}

TEST_F(ConsoleRenderer, BellIsSentAsBel) {
  START();
  CPRINTF("\a");
  EXPECT_EQ(FLUSHED(), "\a");
}

TEST_F(ConsoleRenderer, NeverSendsARawLineFeedOrCarriageReturn) {
  START(12, 4);
  for (int i = 0; i < 30; i++) CPRINTF("line %d\r\nabc\n\rxyz\n", i);
  GOTOXY(12, 4);
  CPRINTF("wrap\n\n\b\r");
  CLRSCR();
  for (int i = 0; i < 30; i++) CPRINTF("%c\n\r", 'a' + i % 26);
  CONSOLE_PUT_BYTE(0x0A);
  CONSOLE_PUT_BYTE(0x0D);
  const std::string stream = FLUSHED();
  EXPECT_EQ(stream.find('\n'), std::string::npos);
  EXPECT_EQ(stream.find('\r'), std::string::npos);
  EXPECT_NE(stream.find(IND), std::string::npos);
}

TEST_F(ConsoleRenderer, NoColorSendsNoSgrAtAll) {
  struct NO_COLOR_CASE {
    const char* value;
    bool colour;
  };
  const NO_COLOR_CASE cases[] = {{nullptr, true}, {"", true}, {"1", false}, {"no", false}};
  for (const NO_COLOR_CASE& c : cases) {
    SCOPED_ENV setting("NO_COLOR", c.value);
    START(10, 3);
    TEXTATTR(0x84);
    CPRINTF("red\r\n\n\n");
    TEXTATTR(0x1F);
    CLRSCR();
    CPRINTF("blue");
    const std::string sgr = SGR_SEQUENCES(FLUSHED());
    if (c.colour) {
      EXPECT_EQ(sgr, "\x1b[0;31;40;5m\x1b[0;97;44m") << (c.value ? c.value : "unset");
    } else {
      EXPECT_EQ(sgr, "") << c.value;
    }
  }
}

TEST_F(ConsoleRenderer, GlyphsGoOutAsUtf8) {
  START();
  for (int byte : {0x01, 0xB3, 0xC4, 0xDB, 0xAB, 0xE1, 0x7F, 0x41}) CONSOLE_PUT_BYTE(byte);
  EXPECT_EQ(FLUSHED(), FIRST_COLUMN + GREY_ON_BLACK + "☺│─█½ß⌂A");
}

TEST_F(ConsoleRenderer, GlyphTableHoldsTheCodePage) {
  struct GLYPH_CASE {
    int byte;
    const char* glyph;
  };
  const GLYPH_CASE cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x07, "•"}, {0x09, "○"}, {0x0A, "◙"}, {0x0D, "♪"},
      {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"},
      {0x9E, "₧"}, {0xAB, "½"}, {0xB0, "░"}, {0xB3, "│"}, {0xB4, "┤"}, {0xC3, "├"}, {0xC4, "─"},
      {0xC5, "┼"}, {0xC9, "╔"}, {0xDB, "█"}, {0xE0, "α"}, {0xE1, "ß"}, {0xEA, "Ω"}, {0xFE, "■"},
  };
  for (const GLYPH_CASE& c : cases)
    EXPECT_STREQ(CP437_GLYPH(c.byte), c.glyph) << std::hex << c.byte;
  // Every entry is one well-formed character of one to three UTF-8 bytes.
  for (int byte = 0; byte < 256; byte++) {
    const std::string glyph = CP437_GLYPH(static_cast<uint8_t>(byte));
    const unsigned char lead = glyph.empty() ? 0 : static_cast<unsigned char>(glyph[0]);
    const size_t want = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    EXPECT_EQ(glyph.size(), want) << std::hex << byte;
    EXPECT_GE(lead, 0x20) << "no glyph may be a control byte: " << std::hex << byte;
  }
}

TEST_F(ConsoleRenderer, EmergencyRestoreWritesOnlyTheResetAndAFreshLine) {
  START();
  CPRINTF("pending");
  CONSOLE_EMERGENCY_RESTORE();
  EXPECT_EQ(capture.take(), "\x1b[0m\r" + IND) << "buffered output is not touched";
  {
    SCOPED_ENV plain("NO_COLOR", "1");
    START();
    CONSOLE_EMERGENCY_RESTORE();
    EXPECT_EQ(capture.take(), "\r" + IND);
  }
  CONSOLE_FINISH();
  capture.take();
  CONSOLE_EMERGENCY_RESTORE();
  EXPECT_EQ(capture.take(), "") << "after the finish the terminal is no longer written";
}

TEST_F(ConsoleRenderer, EmergencyRestoreAfterAClearGoesBelowEverythingDrawn) {
  // A signal in the block loop finds the cursor inside the bar: the shell must not print over it.
  START(80, 25);
  CLRSCR();
  GOTOXY(10, 12);
  CPRINTF("lower scale");
  GOTOXY(12, 11);
  CPRINTF("x");
  FLUSHED();
  CONSOLE_EMERGENCY_RESTORE();
  EXPECT_EQ(capture.take(), "\x1b[0m" + CUP(1, 13));
  // Something on the bottom row: one scroll makes the fresh line.
  GOTOXY(1, 25);
  CPRINTF("bottom");
  FLUSHED();
  CONSOLE_EMERGENCY_RESTORE();
  EXPECT_EQ(capture.take(), "\x1b[0m" + CUP(1, 25) + IND);
  // A scroll moves everything up a row, and the bottom row is blank again.
  CPRINTF("\n");
  FLUSHED();
  CONSOLE_EMERGENCY_RESTORE();
  EXPECT_EQ(capture.take(), "\x1b[0m" + CUP(1, 25));
  // A clear forgets it all.
  CLRSCR();
  FLUSHED();
  CONSOLE_EMERGENCY_RESTORE();
  EXPECT_EQ(capture.take(), "\x1b[0m" + CUP(1, 1));
}

TEST_F(ConsoleRenderer, FinishFlushesAndResetsTheTerminalsAttribute) {
  START();
  TEXTATTR(0x0D);
  CPRINTF("done");
  CONSOLE_FINISH();
  EXPECT_EQ(capture.take(), FIRST_COLUMN + "\x1b[0;95;40mdone\x1b[0m")
      << "the shell gets its own colours";
  EXPECT_EQ(CONSOLE_ATTRIBUTE(), 0x0D) << "the model's attribute stays";
  CPRINTF("more");
  CONSOLE_FLUSH();
  EXPECT_EQ(capture.take(), "");
  EXPECT_EQ(CONSOLE_CELL(1, 25).ch, 'd') << "the model stays readable";
}

TEST_F(ConsoleRenderer, OutputLargerThanTheBufferArrivesWhole) {
  // Several buffers' worth: nothing is lost or cut at the buffer's edges.
  START(80, 25);
  CLRSCR();
  for (int i = 0; i < 2000; i++) {
    TEXTATTR(i % 2 == 0 ? 0x01 : 0x0E);
    CONSOLE_PUT_BYTE(0xDB);
  }
  const std::string stream = FLUSHED();
  size_t blocks = 0;
  for (size_t at = stream.find("█"); at != std::string::npos; at = stream.find("█", at + 1)) {
    blocks++;
  }
  EXPECT_EQ(blocks, 2000u);
  EXPECT_EQ(SGR_SEQUENCES(stream).size(), 2001u * 10u);
}

// Renderers carry their own state: two models, each with its own renderer, write only to their
// own descriptors, and one stopping leaves the other's terminal state alone.
TEST(RendererContext, EachRendererKeepsItsOwnTerminal) {
  BYTE_CAPTURE first_capture;
  BYTE_CAPTURE second_capture;
  static TERMINAL_RENDERER first_renderer;
  static TERMINAL_RENDERER second_renderer;
  SCREEN_MODEL first;
  SCREEN_MODEL second;
  SCREEN_RESET(first, 10, 4, 1, 4, RENDERER_SINK(first_renderer));
  SCREEN_RESET(second, 10, 4, 1, 4, RENDERER_SINK(second_renderer));
  RENDERER_START(first_renderer, first_capture.fd, 10, 4, 1, 4, false);
  RENDERER_START(second_renderer, second_capture.fd, 10, 4, 1, 4, false);

  SCREEN_CLEAR(first);
  SCREEN_PUT_BYTE(first, 'a');
  SCREEN_PUT_BYTE(second, 'b');
  SCREEN_PUT_BYTE(second, 'c');
  RENDERER_FLUSH(first_renderer, first.cursor_x, first.cursor_y);
  RENDERER_STOP(first_renderer);
  SCREEN_PUT_BYTE(first, 'x');  // goes nowhere
  RENDERER_FLUSH(second_renderer, second.cursor_x, second.cursor_y);
  RENDERER_STOP(second_renderer);

  EXPECT_EQ(first_capture.take(), CLEAR_AND_HOME + "a");
  EXPECT_EQ(second_capture.take(), FIRST_COLUMN + "bc")
      << "the second renderer never saw the clear";
}

}  // namespace
