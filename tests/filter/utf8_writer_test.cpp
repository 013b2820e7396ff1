// The UTF-8 writer after the filter kernel, as the block loop runs them, against the byte rule and
// the glyph table whatever the block cuts; and the CR LF to LF step the other forms' --lf goes
// through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/line_ends.h"
#include "support/colour_model.h"
#include "support/conversions.h"

namespace {

TEST(Utf8Writer, BlockCutsAnywhereGiveTheModelsBytes) {
  // Every byte and code, and a lead at the very end, which goes alone.
  const std::string input = EVERY_BYTE_AND_CODE() + "\x1b[0m\r\n\x03";
  for (const bool lf_alone : {false, true}) {
    const std::string whole = UTF8_MODEL(input, lf_alone);
    ASSERT_EQ(CONVERT_UTF8(input, lf_alone), whole);
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
      ASSERT_EQ(CONVERT_UTF8(input, lf_alone, {cut}), whole) << cut;
    }
    for (std::size_t step = 1; step < 9; ++step) {
      ASSERT_EQ(CONVERT_UTF8(input, lf_alone, std::vector<std::size_t>(input.size(), step)), whole)
          << step;
    }
  }
}

TEST(Utf8Writer, EachByteAtEachPlaceOfAPieceIsItsGlyph) {
  // The vector path stops at each byte that is not itself: every byte at every place of a
  // piece of 16, and past the last whole piece.
  for (int value = 0x10; value < 256; ++value) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string input(40, 'a');
      input[at] = static_cast<char>(value);
      ASSERT_EQ(CONVERT_UTF8(input, true), UTF8_MODEL(input, true)) << value << " " << at;
    }
  }
}

TEST(Utf8Writer, NoByteOfTheInputBelowSpaceOrDelIsWrittenButLineEnds) {
  std::string input;
  for (int value = 0; value < 256; ++value) input += static_cast<char>(value);
  input += input;
  const std::string out = CONVERT_UTF8(input, true);
  for (const char byte : out) {
    const auto value = static_cast<unsigned char>(byte);
    EXPECT_TRUE(value == '\n' || (value >= 0x20 && value != 0x7F)) << int{value};
  }
}

TEST(LineEnds, LfAloneTakesTheCrOfEachCrLfOnly) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"\r\n", "\n"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"\r\n\r\n\r\n", "\n\n\n"},
      {"no line end", "no line end"},
      {"a lone CR\r", "a lone CR\r"},
      {"\r\r\n", "\r\n"},
      {"CR then text\rx\r\n", "CR then text\rx\n"},
      {std::string(100, 'x') + "\r\n" + std::string(100, 'y'),
       std::string(100, 'x') + "\n" + std::string(100, 'y')},
  };
  for (const auto& item : cases) {
    std::string bytes = item.in;
    const std::size_t kept = LF_ALONE(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    EXPECT_EQ(bytes.substr(0, kept), item.out) << item.in;
  }
}

}  // namespace
