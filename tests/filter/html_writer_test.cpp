// The HTML writer: the same page whatever the block cuts, and the title escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/colour_model.h"
#include "support/conversions.h"

namespace {

TEST(HtmlWriter, BlockCutsAnywhereGiveTheSamePage) {
  const std::string input = HOSTILE_INPUT();
  const std::string whole = CONVERT_HTML(input, "IN.TXT");
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    ASSERT_EQ(CONVERT_HTML(input, "IN.TXT", {cut}), whole) << cut;
  }
  EXPECT_EQ(CONVERT_HTML(input, "IN.TXT", std::vector<std::size_t>(input.size(), 1)), whole);
}

TEST(HtmlWriter, TitleIsTheEscapedNameWithControlBytesAsGlyphs) {
  const std::string page = CONVERT_HTML("x", "a<b>&c\x01.txt");
  EXPECT_NE(page.find("<title>a&lt;b&gt;&amp;c\u263A.txt</title>"), std::string::npos);
}

}  // namespace
