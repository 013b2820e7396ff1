// What the filter makes of each kind of byte: one table, run through whole files and through the
// kernel with the input cut into two blocks at every place.
#include <gtest/gtest.h>

#include <string>

#include "filter/strip_block.h"
#include "strip_test_support.h"

using namespace std::string_literals;

namespace {

struct BYTE_CASE {
  const char* what;
  std::string input;
  std::string output;  // the output file's bytes
};

std::string BYTES_FROM(int first, int last) {
  std::string bytes;
  for (int byte = first; byte <= last; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

const BYTE_CASE BYTE_CASES[] = {
    {"a colour code between text",
     "A\x03"
     "6B",
     "AB"},
    {"0x03 as the code character", "\x03\x03\x41", "A"},
    {"three 0x03 then text", "\x03\x03\x03\x41", ""},
    {"a code after a removed byte", "\x01\x03\x36\x41", "A"},
    {"0x03 takes the LF after it", "\x03\n", ""},
    {"0x03 takes the CR, the LF stays", "\x03\r\n", "\r\n"},
    {"CR LF stays CR LF", "a\r\nb", "a\r\nb"},
    {"LF becomes CR LF", "a\nb\n", "a\r\nb\r\n"},
    {"a lone CR is removed", "a\rb", "ab"},
    {"TAB NUL BEL BS VT FF CR removed", "x\t\0\a\b\v\f\ry"s, "xy"},
    {"ESC, Ctrl-Z, 0x10-0x1F, DEL, 0x80-0xFF kept", BYTES_FROM(0x10, 0xFF), BYTES_FROM(0x10, 0xFF)},
    {"Ctrl-Z does not end the input",
     "ab\x1a"
     "c\x03"
     "1d\te\n",
     "ab\x1a"
     "cde\r\n"},
    {"a final 0x03 goes alone", "ab\x03", "ab"},
    {"only removable bytes", BYTES_FROM(0x00, 0x09) + BYTES_FROM(0x0B, 0x0F) + "\x03Z\x03", ""},
};

// The kernel's output with each LF as CR LF, as the output file stores it.
std::string AS_STORED(const std::string& kept) {
  std::string stored;
  for (char byte : kept) stored += byte == '\n' ? "\r\n" : std::string(1, byte);
  return stored;
}

class StripBytes : public StripFixture {};

TEST_F(StripBytes, WholeFilesGiveTheTableOutput) {
  for (const BYTE_CASE& c : BYTE_CASES) {
    EXPECT_EQ(strip(c.input), c.output) << c.what;
    EXPECT_EQ(STRIP_MODEL(c.input), c.output) << c.what << " (the model disagrees)";
  }
}

TEST(StripKernel, AnyCutIntoTwoBlocksGivesTheTableOutput) {
  for (const BYTE_CASE& c : BYTE_CASES) {
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
      std::string block = c.input;
      auto* bytes = reinterpret_cast<unsigned char*>(block.data());
      int advance_delete = 0;
      const int first = STRIP_BLOCK(bytes, static_cast<int>(cut), advance_delete);
      std::string kept = block.substr(0, first);
      const int second =
          STRIP_BLOCK(bytes + cut, static_cast<int>(c.input.size() - cut), advance_delete);
      kept += block.substr(cut, second);
      EXPECT_EQ(AS_STORED(kept), c.output) << c.what << ", cut after byte " << cut;
    }
  }
}

TEST(StripKernel, CarriesOnlyAnUnfinishedCode) {
  struct CARRY_CASE {
    std::string block;
    int advance_delete_in;
    int advance_delete_out;
    std::string kept;
  };
  const CARRY_CASE cases[] = {
      {"ab\x03", 0, 1, "ab"},  // the code character is in the next block
      {"ab\x03"
       "6",
       0, 0, "ab"},            // the whole code is here
      {"\x03\x03", 0, 0, ""},  // the second 0x03 is the first one's code character
      {"\x03"
       "ab",
       1, 0, "ab"},              // a carried 0x03 takes a 0x03 too
      {"\nab\x03", 1, 1, "ab"},  // and an LF, and the block may end a new code
      {"", 1, 1, ""},            // an empty block leaves the carry for the next
      {"x", 1, 0, ""},
  };
  for (const CARRY_CASE& c : cases) {
    std::string block = c.block;
    int advance_delete = c.advance_delete_in;
    const int kept = STRIP_BLOCK(reinterpret_cast<unsigned char*>(block.data()),
                                 static_cast<int>(block.size()), advance_delete);
    EXPECT_EQ(block.substr(0, kept), c.kept) << "block of " << c.block.size();
    EXPECT_EQ(advance_delete, c.advance_delete_out) << "block of " << c.block.size();
  }
}

}  // namespace
