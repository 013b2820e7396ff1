// The one rule for names on standard error: plain text stays as it is, and no byte that could act
// on a terminal gets through.
#include "screen/safe_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tables/cp437_glyphs.h"

namespace {

TEST(SafeText, EveryControlByteAndDeleteShowAsTheirGlyphs) {
  for (int byte = 1; byte < 0x20; ++byte) {
    const std::string name = std::string("a") + static_cast<char>(byte) + "b";
    EXPECT_EQ(SAFE_TEXT(name.c_str()), std::string("a") + CP437_GLYPH(byte) + "b") << byte;
  }
  EXPECT_EQ(SAFE_TEXT("a\x7F"
                      "b"),
            "a\u2302b");
}

TEST(SafeText, NamesShowAsTheyAreOrWithTheirGlyphs) {
  struct ROW {
    const char* name;
    const char* shown;
  };
  const ROW rows[] = {
      // Plain names, as scripts read them: unchanged.
      {"OUT.TXT", "OUT.TXT"},
      {"dir/sub-dir/file_name.2.txt", "dir/sub-dir/file_name.2.txt"},
      {"/mnt/ram/TMP1.$$$", "/mnt/ram/TMP1.$$$"},
      {"", ""},
      // Blanks, quotes and the shell's own signs are printable: unchanged too.
      {"my file 'quoted' \"twice\" `x` $(y) \\z", "my file 'quoted' \"twice\" `x` $(y) \\z"},
      // An escape sequence, a title change and a line end: each control byte a glyph.
      {"zz\x1b[2J\x1b[H\x1b[41mX\x1b]2;PWNED\a",
       "zz\u2190[2J\u2190[H\u2190[41mX\u2190]2;PWNED\u2022"},
      {"one\ntwo\r\n", "one\u25D9two\u266A\u25D9"},
      {"\t\b\x03", "\u25CB\u25D8\u2665"},
      // Valid UTF-8 is the characters it spells, up to four bytes.
      {"caf\xC3\xA9 \xD0\x96 \xE6\x96\x87 \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xD0\x96 \xE6\x96\x87 \xF0\x9F\x98\x80"},
      // A C1 control (U+009B is a CSI to some terminals) shows its two bytes' glyphs.
      {"a\xC2\x9B"
       "2J",
       "a\u252C\u00A22J"},
      {"\xC2\x85", "\u252C\u00E0"},
      // Bytes that make no UTF-8: each its glyph, the valid text around them kept.
      {"\xE9t\xE9", "\u0398t\u0398"},
      {"\xFF\xFE", "\u00A0\u25A0"},
      {"\xC3", "\u251C"},                                // cut short by the end
      {"\xE6\x96", "\u00B5\u00FB"},                      // cut short by the end
      {"\xC0\xAF", "\u2514\u00BB"},                      // overlong '/'
      {"\xED\xA0\x80", "\u03C6\u00E1\u00C7"},            // a surrogate
      {"\xF4\x90\x80\x80", "\u2320\u00C9\u00C7\u00C7"},  // past U+10FFFF
      {"\x80"
       "abc",
       "\u00C7abc"},
  };
  for (const ROW& row : rows) {
    EXPECT_EQ(SAFE_TEXT(row.name), row.shown) << row.name;
  }
}

TEST(SafeText, ShownTextHasNoByteThatActsOnATerminal) {
  // Every byte value, alone and after a lead byte that expects more.
  for (int lead : {0, 0xC2, 0xE2, 0xF0}) {
    for (int byte = 1; byte < 0x100; ++byte) {
      std::string name;
      if (lead != 0) name += static_cast<char>(lead);
      name += static_cast<char>(byte);
      const std::string shown = SAFE_TEXT(name.c_str());
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        EXPECT_TRUE(c >= 0x20 && c != 0x7F) << lead << " " << byte << " at " << i;
        // Not the UTF-8 of a C1 control either.
        if (c == 0xC2 && i + 1 < shown.size()) {
          EXPECT_GE(static_cast<unsigned char>(shown[i + 1]), 0xA0) << lead << " " << byte;
        }
      }
      // Idempotent: a line made of shown names shows the same once more.
      EXPECT_EQ(SAFE_TEXT(shown.c_str()), shown) << lead << " " << byte;
    }
  }
}

TEST(SafeText, AShortBufferTakesWholeGlyphsOnly) {
  char out[6];
  // "a" and the three bytes of ESC's glyph fit with the NUL; the next glyph does not.
  EXPECT_EQ(SAFE_TEXT_INTO("a\x1b\x1b", out, sizeof out), 4u);
  EXPECT_STREQ(out, "a\u2190");
  EXPECT_EQ(SAFE_TEXT_INTO("abcdefgh", out, sizeof out), 5u);
  EXPECT_STREQ(out, "abcde");
  EXPECT_EQ(SAFE_TEXT_INTO("\xD0\x96\xD0\x96\xD0\x96", out, sizeof out), 4u);
  EXPECT_STREQ(out, "\xD0\x96\xD0\x96");
}

}  // namespace
