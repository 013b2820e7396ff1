// The ANSI writer's output read by tools no one here wrote: a real terminal emulator (libvterm)
// cell by cell, and ansifilter when it is installed, against the model of the rule.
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

TEST(AnsiReaders, LibvtermShowsTheModelsGlyphsAndColoursCellByCell) {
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

TEST(AnsiReaders, AnsifilterReadsTheModelsTextAndColours) {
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
