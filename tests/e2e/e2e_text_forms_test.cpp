// --utf8 and --lf run as a user types them: each byte value as its glyph, checked against the
// glyph table and against Python's cp437 codec where the two agree, and LF line ends in every
// form whatever the block edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_rule.h"
#include "support/colour_model.h"
#include "support/conversions.h"
#include "support/program_run.h"
#include "support/same_bytes.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "tables/cp437_glyphs.h"

namespace {

constexpr int FIRST_KEPT = 0x10;  // every byte below it but LF is dropped

// `text` cut at each "\n", the separators left out.
std::vector<std::string> LINES(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t lf; (lf = text.find('\n', at)) != std::string::npos; at = lf + 1) {
    lines.push_back(text.substr(at, lf - at));
  }
  return lines;
}

// `text` with each CR LF as LF alone.
std::string LF_ALONE_TEXT(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) out += text[at];
  }
  return out;
}

// Several blocks of 512 with codes split across their edges: a lead as the last byte of a
// block, its code character the first of the next.
std::string ACROSS_BLOCKS() {
  std::string text;
  for (int block = 1; block <= 6; ++block) {
    text += EVERY_BYTE_AND_CODE();
    text.resize(static_cast<std::size_t>(512 * block - 1), 'x');
    text += "\x03";
    text += static_cast<char>('0' + block);
    text += "\xdb\r\n";
  }
  return text;
}

class E2ETextForms : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  // Strips IN.TXT into OUT, unstaged, with `arguments` in front, and gives OUT's bytes.
  std::string strip(std::vector<std::string> arguments) {
    for (const char* name : {"IN.TXT", "OUT", "NORAM"}) arguments.emplace_back(name);
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(arguments, dir.path());
    EXPECT_EQ(result.exit_status, 0) << arguments[0];
    return READ_FILE(dir.file("OUT"));
  }
};

TEST_F(E2ETextForms, EachKeptByteIsItsTableGlyphAndPythonsCp437WhereTheyAgree) {
  std::string input;
  for (int value = FIRST_KEPT; value < 256; ++value) {
    input += static_cast<char>(value);
    input += '\n';
  }
  dir.write("IN.TXT", input);
  const std::string out = strip({"--utf8"});
  const std::vector<std::string> lines = LINES(out);
  ASSERT_EQ(lines.size(), 256u - FIRST_KEPT) << out;
  for (int value = FIRST_KEPT; value < 256; ++value) {
    const std::string& line = lines[static_cast<std::size_t>(value - FIRST_KEPT)];
    ASSERT_FALSE(line.empty()) << value;
    EXPECT_EQ(line.back(), '\r') << value;
    EXPECT_EQ(line.substr(0, line.size() - 1), CP437_GLYPH(static_cast<unsigned char>(value)))
        << value;
  }
  EXPECT_EQ(lines[0x1B - FIRST_KEPT], "←\r");
  EXPECT_EQ(lines[0x7F - FIRST_KEPT], "⌂\r");

  if (!HAVE_TOOL("python3")) GTEST_SKIP() << "python3 is not installed: no second table to agree";
  // Python's codec gives control characters for 0x10-0x1F and DEL, not their glyphs: only the
  // bytes from space up, DEL left out, are compared.
  std::string python;
  ASSERT_EQ(RUN_TOOL("python3 -c \"import sys; sys.stdout.buffer.write(b''.join("
                     "bytes([b]).decode('cp437').encode('utf-8') + b'\\n' "
                     "for b in range(0x20, 256)))\"",
                     &python),
            0);
  const std::vector<std::string> codec = LINES(python);
  ASSERT_EQ(codec.size(), 256u - 0x20);
  for (int value = 0x20; value < 256; ++value) {
    if (value == 0x7F) continue;
    EXPECT_EQ(lines[static_cast<std::size_t>(value - FIRST_KEPT)],
              codec[static_cast<std::size_t>(value - 0x20)] + "\r")
        << value;
  }
}

TEST_F(E2ETextForms, LfEndsEachLineOfEveryFormAloneWhateverTheBlockEdges) {
  const std::string input = ACROSS_BLOCKS();
  dir.write("IN.TXT", input);
  EXPECT_TRUE(SAME_BYTES(strip({"--lf"}), KEPT_BYTES(input)));
  EXPECT_TRUE(SAME_BYTES(strip({"--utf8"}), UTF8_MODEL(input, false)));
  EXPECT_TRUE(SAME_BYTES(strip({"--utf8", "--lf"}), UTF8_MODEL(input, true)));
  EXPECT_TRUE(SAME_BYTES(strip({"--ansi", "--lf"}), LF_ALONE_TEXT(ANSI_MODEL(input, false))));
  EXPECT_TRUE(SAME_BYTES(strip({"--ansi=cp437", "--lf"}), LF_ALONE_TEXT(ANSI_MODEL(input, true))));
  const std::string page = strip({"--html"});
  const std::string page_lf = strip({"--html", "--lf"});
  EXPECT_NE(page.find("\r\n"), std::string::npos);
  EXPECT_TRUE(SAME_BYTES(page_lf, LF_ALONE_TEXT(page)));
  EXPECT_EQ(page_lf.find('\r'), std::string::npos);
}

}  // namespace
