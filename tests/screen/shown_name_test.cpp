// How a file's name is shown: the cells it takes in a given room, compared as code page 437 bytes.
#include "screen/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string SHOWN(const std::string& name, int room) {
  std::uint8_t cells[SHOWN_NAME_MAX];
  const int shown = SHOWN_NAME(name.c_str(), room, cells);
  return std::string(cells, cells + shown);
}

TEST(ShownName, ShortensInTheMiddleByCharactersNotBytes) {
  const struct {
    const char* what;
    std::string name;
    int room;
    std::string shown;
  } rows[] = {
      {"fits exactly", "abcdefghij", 10, "abcdefghij"},
      {"own name kept whole", "directory/sub/own.txt", 16, "direct...own.txt"},
      {"own name too long: a third of the rest to the start", "d/abcdefghijklmnopqrstuvwxyz", 15,
       "d/ab...stuvwxyz"},
      // Two-byte characters count once each, and the cut never splits one.
      {"UTF-8 cut between characters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9/x", 7,
       "\x82\x82\x82...x"},
      {"too narrow to mark the cut", "abcdefgh", 4, "abcd"},
      {"no room", "abc", 0, ""},
      {"a room past the buffer is the buffer's", std::string(2000, 'a'), 5000,
       std::string(340, 'a') + "..." + std::string(681, 'a')},
      // A sequence cut short makes the whole name not UTF-8: every byte shows as itself.
      {"truncated sequence", "\xC3\xA9\xC3", 10, "\xC3\xA9\xC3"},
      {"surrogate encoded in UTF-8", "\xED\xA0\x80", 10, "\xED\xA0\x80"},
  };
  for (const auto& row : rows) EXPECT_EQ(SHOWN(row.name, row.room), row.shown) << row.what;
}

}  // namespace
