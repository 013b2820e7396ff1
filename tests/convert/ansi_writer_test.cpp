// The ANSI writer against the model of the rule: byte for byte on the byte tables and whatever
// the block cuts, read back cell by cell by a real terminal emulator (libvterm), read by
// ansifilter when it is installed, and never sending an ESC of the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/colour_model.h"
#include "support/conversions.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"
#include "support/tool_run.h"
#include "tables/cp437_glyphs.h"

namespace {

constexpr ANSI_CHARSET CHARSETS[] = {ANSI_CHARSET::UTF8, ANSI_CHARSET::CP437};

bool IS_CP437(ANSI_CHARSET charset) {
  return charset == ANSI_CHARSET::CP437;
}

// Every byte value, in lines of 32, with every code from ^C0 to ^C9, ^CA and ^C0x80 between them.
std::string EVERY_BYTE_AND_CODE() {
  std::string text;
  const std::string codes = std::string("0123456789A") + '\x80';
  for (int byte = 0; byte < 256; ++byte) {
    if (byte % 32 == 0) text += std::string("\x03") + codes[(byte / 32) % codes.size()];
    if (byte != 0x03) text += static_cast<char>(byte);
    if (byte % 32 == 31) text += '\n';
  }
  for (const char code : codes) text += std::string("\x03") + code + "X";
  return text;
}

TEST(AnsiWriter, GivesTheModelsBytesOnTheByteTables) {
  const std::vector<std::string> inputs = {
      "",
      "plain text",
      "A\x03"
      "6B",
      "\x03\x03"
      "A",
      "\x03\x03\x03"
      "A",
      "\x01\x03"
      "6A",
      "\x03\n",
      "\x03\r\nA",
      "line\r\nnext\nlast",
      "ends in LF\n\n",
      "ends in a lead\x03",
      "\x03"
      "4blue\n\ngrey? no, still blue",
      "\x03"
      "2same\x03"
      "2attribute",
      "\x1b[2J\x1b]0;title\x07 ESC \x1b in text\x7f",
      EVERY_BYTE_AND_CODE(),
  };
  for (const ANSI_CHARSET charset : CHARSETS) {
    for (const std::string& input : inputs) {
      EXPECT_EQ(CONVERT_ANSI(input, charset), ANSI_MODEL(input, IS_CP437(charset))) << input;
    }
  }
}

TEST(AnsiWriter, EveryTwoByteInputMatchesTheModelWholeAndSplit) {
  for (const ANSI_CHARSET charset : CHARSETS) {
    for (int first = 0; first < 256; ++first) {
      for (int second = 0; second < 256; ++second) {
        const std::string input = {static_cast<char>(first), static_cast<char>(second), 'z'};
        const std::string expected = ANSI_MODEL(input, IS_CP437(charset));
        ASSERT_EQ(CONVERT_ANSI(input, charset), expected) << first << " " << second;
        ASSERT_EQ(CONVERT_ANSI(input, charset, {1, 1, 1}), expected) << first << " " << second;
      }
    }
  }
}

TEST(AnsiWriter, BlockCutsAnywhereGiveTheSameBytes) {
  const std::string input = EVERY_BYTE_AND_CODE() + "\x03";
  for (const ANSI_CHARSET charset : CHARSETS) {
    const std::string whole = ANSI_MODEL(input, IS_CP437(charset));
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
      ASSERT_EQ(CONVERT_ANSI(input, charset, {cut}), whole) << cut;
    }
    for (std::size_t step = 1; step < 9; ++step) {
      ASSERT_EQ(CONVERT_ANSI(input, charset, std::vector<std::size_t>(input.size(), step)), whole);
    }
  }
}

TEST(AnsiWriter, LibvtermShowsTheModelsGlyphsAndColoursCellByCell) {
  const std::string input = EVERY_BYTE_AND_CODE();
  const MODEL_LINES lines = COLOUR_MODEL(input);
  TERMINAL_SCREEN screen(64, static_cast<int>(lines.size()) + 1);
  screen.feed(CONVERT_ANSI(input, ANSI_CHARSET::UTF8));
  for (std::size_t row = 0; row < lines.size(); ++row) {
    for (std::size_t column = 0; column < 64; ++column) {
      const SHOWN_CELL shown = screen.cell(static_cast<int>(column) + 1, static_cast<int>(row) + 1);
      const std::string where = std::to_string(row + 1) + ":" + std::to_string(column + 1);
      if (column >= lines[row].size()) {
        EXPECT_TRUE(shown.erased) << where;
        continue;
      }
      const MODEL_CELL& cell = lines[row][column];
      EXPECT_EQ(UTF8(shown.glyph), CP437_GLYPH(cell.byte)) << where;
      EXPECT_EQ(shown.attribute(), cell.attribute) << where;
      EXPECT_FALSE(shown.default_colour) << where;
    }
  }
  // Each line ends in a reset, so what follows is in the terminal's own colours.
  screen.feed("x");
  EXPECT_TRUE(screen.cell(static_cast<int>(lines.back().size()) + 1, static_cast<int>(lines.size()))
                  .default_colour);
}

TEST(AnsiWriter, HostileInputSendsNoEscapeButTheWritersSgrs) {
  std::string input =
      "</pre><script>alert(1)</script>\x1b[31m\x1b]2;x\x07\x9b"
      "31m";
  for (int byte = 0; byte < 256; ++byte) input += static_cast<char>(byte);
  input += EVERY_BYTE_AND_CODE();
  // The writer's SGRs: a reset, or a reset with a foreground, a background and maybe blink.
  const std::regex own_sgr("\x1b\\[0(;1)?;[39][0-7];4[0-7](;5)?m|\x1b\\[0m");
  for (const ANSI_CHARSET charset : CHARSETS) {
    const std::string out = std::regex_replace(CONVERT_ANSI(input, charset), own_sgr, "");
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
  }
}

// xterm's palette as ansifilter writes it, in ANSI order, and ANSI's order in CGA's.
const std::vector<std::string> ANSIFILTER_COLOURS = {
    "#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5",
    "#7f7f7f", "#ff0000", "#00ff00", "#ffff00", "#5c5cff", "#ff00ff", "#00ffff", "#ffffff"};
constexpr int CGA_OF_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The CGA attribute an ansifilter span's style shows, or -1.
int ATTRIBUTE_OF_STYLE(const std::string& style) {
  std::smatch match;
  if (!std::regex_search(style, match, std::regex("(^|;)color:(#[0-9a-f]{6});"))) return -1;
  int foreground = -1;
  for (int ansi = 0; ansi < 16; ++ansi) {
    if (ANSIFILTER_COLOURS[ansi] == match[2].str()) foreground = CGA_OF_ANSI[ansi & 7] | (ansi & 8);
  }
  if (!std::regex_search(style, match, std::regex("background-color:(#[0-9a-f]{6});"))) return -1;
  int background = -1;
  for (int ansi = 0; ansi < 8; ++ansi) {
    if (ANSIFILTER_COLOURS[ansi] == match[1].str()) background = CGA_OF_ANSI[ansi];
  }
  if (foreground < 0 || background < 0) return -1;
  const bool blink = style.find("blink") != std::string::npos;
  return foreground | background << 4 | (blink ? 0x80 : 0);
}

TEST(AnsiWriter, AnsifilterReadsTheModelsTextAndColours) {
  if (!HAVE_TOOL("ansifilter")) GTEST_SKIP() << "ansifilter is not installed";
  if (!HAVE_TOOL("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  // ansifilter takes the bytes 0x80 to 0x9F as C1 controls even inside a UTF-8 character (the
  // 0x9B of ╛ as a CSI), so the glyphs whose UTF-8 holds one are left out of its input.
  std::string input;
  const std::string full = EVERY_BYTE_AND_CODE();
  for (std::size_t at = 0; at < full.size(); ++at) {
    const auto byte = static_cast<unsigned char>(full[at]);
    const bool code = at > 0 && full[at - 1] == '\x03';
    const std::string glyph = CP437_GLYPH(byte);
    if (byte < 0x10 || code || std::none_of(glyph.begin(), glyph.end(), [](char c) {
          return static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0;
        })) {
      input += full[at];
    }
  }
  const MODEL_LINES lines = COLOUR_MODEL(input);
  TEMP_DIR dir;
  const std::string ansi = dir.write("IN.ANS", CONVERT_ANSI(input, ANSI_CHARSET::UTF8));

  std::string text;
  ASSERT_EQ(RUN_TOOL("ansifilter --text " + ansi, &text), 0);
  std::string expected = MODEL_TEXT(lines);
  EXPECT_EQ(text, expected + "\n");  // ansifilter ends its last line

  ASSERT_EQ(RUN_TOOL("ansifilter --html -i " + ansi + " -o " + dir.file("af.html")), 0);
  std::string cells;
  const int status = RUN_TOOL(PAGE_TOOL() + " ansifilter-cells " + dir.file("af.html"), &cells);
  if (status == PAGE_TOOL_NO_HTML5LIB) GTEST_SKIP() << "python3-html5lib is not installed";
  ASSERT_EQ(status, 0);
  std::vector<int> expected_attributes;
  for (const auto& line : lines) {
    for (const MODEL_CELL& cell : line) expected_attributes.push_back(cell.attribute);
  }
  std::vector<int> shown;
  std::istringstream listing(cells);
  for (std::string point, style; listing >> point >> style;) {
    if (point != "a") shown.push_back(ATTRIBUTE_OF_STYLE(style));
  }
  EXPECT_EQ(shown, expected_attributes);
}

}  // namespace
