// The HTML writer's pages read by tools no one here wrote: a valid HTML5 page (html5lib, tidy)
// holding only the elements it writes and the model's glyphs and attributes, hostile input
// included; and, drawn by headless Chromium, the CGA colours at a fixture's cells.
#include <gtest/gtest.h>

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
  std::string browser;
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (HAVE_TOOL(name)) browser = name;
  }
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
  // The page's padding is 8 pixels and its rows 20 pixels high; the middle of the fourth cell of
  // each row.
  std::string colours;
  const int status =
      RUN_TOOL(PAGE_TOOL() + " pixels " + picture + " 40,18 40,38 40,58 40,78 200,100", &colours);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(colours, "#FFFF55\n#0000AA\n#AA0000\n#0000AA\n#000000\n");
}

}  // namespace
