// The HTML writer's pages read by tools no one here wrote: a valid HTML5 page (html5lib, tidy)
// holding only the elements it writes and the model's glyphs and attributes, hostile input
// included; and, drawn by headless Chromium, the CGA colours at a fixture's cells.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/colour_model.h"
#include "support/conversions.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "tables/cp437_glyphs.h"

namespace {

// The classes the writer gives a span of `attribute`: the foreground, a background other than
// black (the page's own) and blink, joined by dots as the page tool lists them.
// The name Chromium goes by on this machine, or "" when it is not installed.
std::string CHROMIUM() {
  std::string browser;
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (HAVE_TOOL(name)) browser = name;
  }
  return browser;
}

std::string CLASSES(int attribute) {
  std::ostringstream classes;
  classes << "f" << (attribute & 0x0F);
  if ((attribute & 0x70) != 0) classes << ".b" << ((attribute >> 4) & 7);
  if ((attribute & 0x80) != 0) classes << ".k";
  return classes.str();
}

TEST(HtmlReaders, Html5libReadsOnlyItsElementsAndTheModelsCells) {
  if (!HAVE_TOOL("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  TEMP_DIR dir;
  for (const std::string& input :
       {HOSTILE_INPUT(), std::string("\n\nafter two empty lines"), std::string()}) {
    const std::string page = dir.write("page.html", CONVERT_HTML(input, "</title><script>"));
    std::string cells;
    const int status = RUN_TOOL(PAGE_TOOL() + " page-cells " + page, &cells);
    if (status == PAGE_TOOL_NO_HTML5LIB) GTEST_SKIP() << "python3-html5lib is not installed";
    ASSERT_EQ(status, 0) << "html5lib found a fault in the page (on standard error)";
    std::ostringstream expected;
    const MODEL_LINES lines = COLOUR_MODEL(input);
    for (std::size_t row = 0; row < lines.size(); ++row) {
      for (const MODEL_CELL& cell : lines[row]) {
        char32_t point = 0;
        const auto* utf8 = reinterpret_cast<const unsigned char*>(CP437_GLYPH(cell.byte));
        if (utf8[0] < 0x80) point = utf8[0];
        if (utf8[0] >= 0xC0 && utf8[0] < 0xE0) point = (utf8[0] & 0x1F) << 6 | (utf8[1] & 0x3F);
        if (utf8[0] >= 0xE0) {
          point = (utf8[0] & 0x0F) << 12 | (utf8[1] & 0x3F) << 6 | (utf8[2] & 0x3F);
        }
        expected << std::hex << static_cast<unsigned>(point) << " " << CLASSES(cell.attribute)
                 << "\n";
      }
      if (row + 1 < lines.size()) expected << "a\n";
    }
    // Line ends carry no colour of their own: their classes are left out of the comparison.
    std::istringstream listing(cells);
    std::string shown;
    for (std::string line; std::getline(listing, line);)
      shown += line.rfind("a ", 0) == 0 ? "a\n" : line + "\n";
    EXPECT_EQ(shown, expected.str());
  }
}

TEST(HtmlReaders, TidyFindsNoErrorAndNoWarning) {
  if (!HAVE_TOOL("tidy")) GTEST_SKIP() << "tidy is not installed";
  TEMP_DIR dir;
  const std::string page = dir.write("page.html", CONVERT_HTML(HOSTILE_INPUT(), "IN & OUT"));
  std::string report;
  // tidy exits 2 for errors and 1 for warnings alone (a span left open, say): neither is taken.
  EXPECT_EQ(RUN_TOOL("tidy -errors -q " + page + " 2>&1", &report), 0) << report;
}

TEST(HtmlReaders, ChromiumDrawsTheCgaColoursAtTheFixturesCells) {
  const std::string browser = CHROMIUM();
  if (browser.empty()) GTEST_SKIP() << "Chromium is not installed";
  if (!HAVE_TOOL("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  // Four rows of eight cells: full blocks in yellow, blanks on blue, full blocks in blinking red
  // (still, as a reader who asks for less motion sees them) and in blue.
  const std::string blocks(8, '\xDB');
  std::string input;
  for (const char* row : {"\x03"
                          "2#",
                          "\x03"
                          "4 ",
                          "\x03"
                          "6#",
                          "\x03"
                          "7#"}) {
    input.append(row, 2);
    input.append(row[2] == '#' ? blocks : std::string(8, ' '));
    input.push_back('\n');
  }
  TEMP_DIR dir;
  const std::string page = dir.write("page.html", CONVERT_HTML(input, "pixels"));
  const std::string picture = dir.file("page.png");
  const std::string command = browser +
                              " --headless --no-sandbox --disable-gpu --hide-scrollbars "
                              "--force-prefers-reduced-motion --force-device-scale-factor=1 "
                              "--window-size=400,200 --user-data-dir=" +
                              dir.file("profile") + " --screenshot=" + picture + " file://" + page +
                              " >/dev/null 2>&1";
  ASSERT_EQ(RUN_TOOL(command), 0);
  // The page's padding is 8 pixels and its rows as high as the font's cells (about 19 pixels); the
  // middle of the fourth cell of each row.
  std::string colours;
  const int status =
      RUN_TOOL(PAGE_TOOL() + " pixels " + picture + " 40,18 40,38 40,58 40,78 200,100", &colours);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(colours, "#FFFF55\n#0000AA\n#AA0000\n#0000AA\n#000000\n");
}

}  // namespace

// A panel of one background over six rows and a block of full blocks (0xDB) over six, drawn at
// the default zoom and at 125 %: neither holds a black pixel, and the panel no row without its
// blue, as on the DOS screen (rows taller than the font's cells left a black line between them).
TEST(HtmlReaders, ChromiumDrawsPanelsAndBlocksWithNoGapBetweenRows) {
  const std::string browser = CHROMIUM();
  if (browser.empty()) GTEST_SKIP() << "Chromium is not installed";
  if (!HAVE_TOOL("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  std::string input;
  for (int row = 0; row < 6; ++row) {
    input +=
        "\x03"
        "4  white on blue, a panel  \n";
  }
  for (int row = 0; row < 6; ++row)
    input +=
        "\x03"
        "2" +
        std::string(12, '\xDB') + "\n";
  TEMP_DIR dir;
  const std::string page = dir.write("page.html", CONVERT_HTML(input, "panel"));
  // The sandbox cannot start as root, and only then is it left out.
  const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
  for (const char* scale : {"1", "1.25"}) {
    const std::string picture = dir.file(std::string("page-") + scale + ".png");
    const std::string command =
        browser + sandbox +
        " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
        " --disable-component-update --disable-sync --hide-scrollbars"
        " --force-prefers-reduced-motion --window-size=500,400 --force-device-scale-factor=" +
        scale + " --user-data-dir=" + dir.file(std::string("profile-") + scale) +
        " --screenshot=" + picture + " file://" + page + " >/dev/null 2>&1";
    ASSERT_EQ(RUN_TOOL(command), 0) << scale;
    // "X0 Y0 X1 Y1 BLACK ROWS_WITHOUT" of the blue panel, then of the yellow blocks.
    for (const char* colour : {"#0000AA", "#FFFF55"}) {
      std::string box;
      ASSERT_EQ(RUN_TOOL(PAGE_TOOL() + " box " + picture + " '" + colour + "'", &box), 0);
      std::istringstream fields(box);
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0, black = -1, rows_without = -1;
      fields >> x0 >> y0 >> x1 >> y1 >> black >> rows_without;
      EXPECT_EQ(black, 0) << scale << " " << colour << ": " << box;
      // Six rows at least 16 pixels each.
      EXPECT_GE(y1 - y0, 6 * 16 - 1) << scale << " " << colour << ": " << box;
      // A full block's edge may fall inside a pixel at 125 %, shown part-way bright; a
      // background's always fills its pixels.
      if (colour[1] == '0') {
        EXPECT_EQ(rows_without, 0) << scale << ": " << box;
      }
    }
  }
}

// Two fragments in a page of the test's own, among its own elements and rules: the page stays
// strict HTML5, each <pre> holds the cells its whole page holds, and every rule of a fragment is
// scoped to its <pre>, so neither fragment nor the page restyles the others.
TEST(HtmlReaders, FragmentsGoIntoAPageOfItsOwn) {
  if (!HAVE_TOOL("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  TEMP_DIR dir;
  const std::string first = HOSTILE_INPUT();
  const std::string second =
      "\x03"
      "4blue & <b>\n\x03"
      "6blink";
  std::string expected;
  for (const std::string& input : {first, second}) {
    const std::string page = dir.write("whole.html", CONVERT_HTML(input, "whole"));
    std::string cells;
    const int status = RUN_TOOL(PAGE_TOOL() + " page-cells " + page, &cells);
    if (status == PAGE_TOOL_NO_HTML5LIB) GTEST_SKIP() << "python3-html5lib is not installed";
    ASSERT_EQ(status, 0);
    expected += cells + "--\n";
  }
  const std::string fragment = CONVERT_HTML(first, "unused", {}, nullptr, true);
  EXPECT_EQ(fragment.find("<title>"), std::string::npos);
  EXPECT_EQ(fragment.rfind("<style>\r\n", 0), 0u);
  const std::size_t style_end = fragment.find("</style>\r\n");
  ASSERT_NE(style_end, std::string::npos);
  std::istringstream rules(fragment.substr(9, style_end - 9));
  for (std::string rule; std::getline(rules, rule);) {
    const bool scoped = rule.rfind("pre.vornstrip{", 0) == 0 ||
                        rule.rfind(".vornstrip .", 0) == 0 ||
                        rule.rfind("@keyframes vornstrip-", 0) == 0 ||
                        rule.rfind("@media (prefers-reduced-motion:reduce){.vornstrip .", 0) == 0;
    EXPECT_TRUE(scoped) << rule;
  }
  const std::string page =
      dir.write("own.html",
                "<!DOCTYPE html>\n<html lang=en>\n<head>\n<meta charset=\"utf-8\">\n"
                "<title>Two bulletins</title>\n<style>.f1{color:red}</style>\n</head>\n<body>\n"
                "<h1>News</h1>\n" +
                    fragment + "<p>and</p>\n" + CONVERT_HTML(second, "unused", {3}, nullptr, true) +
                    "</body>\n</html>\n");
  std::string cells;
  ASSERT_EQ(RUN_TOOL(PAGE_TOOL() + " fragment-cells " + page, &cells), 0)
      << "html5lib found a fault in the page (on standard error)";
  EXPECT_EQ(cells, expected);
}
