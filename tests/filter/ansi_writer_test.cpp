// The ANSI writer against the model of the rule: byte for byte on the byte tables and whatever
// the block cuts, and never sending an ESC of the input.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/colour_model.h"
#include "support/conversions.h"

namespace {

// The tests below loop over both, so each input is checked in either encoding of the glyphs.
constexpr ANSI_CHARSET CHARSETS[] = {ANSI_CHARSET::UTF8, ANSI_CHARSET::CP437};

bool IS_CP437(ANSI_CHARSET charset) {
  return charset == ANSI_CHARSET::CP437;
}

TEST(AnsiWriter, GivesTheModelsBytesOnTheByteTables) {
  // A literal is broken after \x03 where a hex digit follows, since a hex escape takes in every
  // hex digit after it: "\x036B" would be one escape, not 0x03, '6', 'B'.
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
        // The 'z' shows what the two bytes leave behind: after 0x03 '6' it is text under the new
        // code, while after 'x' 0x03 it is itself the code character.
        const std::string input = {static_cast<char>(first), static_cast<char>(second), 'z'};
        const std::string expected = ANSI_MODEL(input, IS_CP437(charset));
        ASSERT_EQ(CONVERT_ANSI(input, charset), expected) << first << " " << second;
        // One byte a block, so a 0x03 and its code character always arrive in separate calls.
        ASSERT_EQ(CONVERT_ANSI(input, charset, {1, 1, 1}), expected) << first << " " << second;
      }
    }
  }
}

TEST(AnsiWriter, BlockCutsAnywhereGiveTheSameBytes) {
  // The added 0x03 ends the input on a lead with no code character after it.
  const std::string input = EVERY_BYTE_AND_CODE() + "\x03";
  for (const ANSI_CHARSET charset : CHARSETS) {
    const std::string whole = ANSI_MODEL(input, IS_CP437(charset));
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
      ASSERT_EQ(CONVERT_ANSI(input, charset, {cut}), whole) << cut;
    }
    for (std::size_t step = 1; step < 9; ++step) {
      // One length per input byte is enough to cover the input even at step 1.
      ASSERT_EQ(CONVERT_ANSI(input, charset, std::vector<std::size_t>(input.size(), step)), whole);
    }
  }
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
    // The input's own \x1b[31m lacks the leading 0 the pattern needs, so if it were passed through
    // it would survive this removal and be found below.
    const std::string out = std::regex_replace(CONVERT_ANSI(input, charset), own_sgr, "");
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
  }
}

}  // namespace

namespace {

// Ctrl-Z inside a line, alone on one and as the last byte: code page 437 text holds 0x10 in its
// place, where the art tools would stop reading, and never a 0x1A; UTF-8 text its glyph. The
// lines the record counts: each LF, and a last line only when it holds a glyph.
TEST(AnsiWriter, CtrlZIsNeverWrittenAndTheLinesAreCounted) {
  const struct {
    std::string input;
    std::uint64_t lines;
  } cases[] = {
      {"A\x1A"
       "B\n\x1A\nlast\x1A",
       3},
      {"ends in LF\n", 1},
      {"\n\n", 2},
      {"\x03"
       "4\x1A",
       1},
      {"", 0},
      {"\x01\x03", 0},
  };
  for (const auto& [input, lines] : cases) {
    for (const std::vector<std::size_t>& cuts : {std::vector<std::size_t>{}, {1, 1, 1}}) {
      const std::string cp437 = CONVERT_ANSI(input, ANSI_CHARSET::CP437, cuts);
      EXPECT_EQ(cp437.find('\x1A'), std::string::npos) << input;
      EXPECT_EQ(cp437, ANSI_MODEL(input, true)) << input;
    }
    ANSI_WRITER writer;
    ANSI_START(writer, ANSI_CHARSET::CP437);
    std::vector<unsigned char> room(ANSI_ROOM(input.size()));
    ANSI_CONVERT(writer, reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                 room.data());
    EXPECT_EQ(ANSI_LINES(writer), lines) << input;
  }
  EXPECT_EQ(CONVERT_ANSI("\x1A", ANSI_CHARSET::CP437), "\x1b[0;37;40m\x10\x1b[0m");
  EXPECT_EQ(CONVERT_ANSI("\x1A", ANSI_CHARSET::UTF8), "\x1b[0;37;40m\u2192\x1b[0m");
}

}  // namespace
