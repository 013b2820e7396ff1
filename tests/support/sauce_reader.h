// A reader of the SAUCE record at the end of an art file, field by field, for the tests: what an
// art tool would take from the file's last 129 bytes.
#pragma once

#include <cstdint>
#include <string>

struct SAUCE_READ_RESULT {
  bool found = false;   // the file ends in 0x1A and a record whose ID is "SAUCE"
  std::string text;     // the bytes before the 0x1A
  std::string version;  // 2 bytes
  std::string title;    // 35 bytes, as they are
  std::string author;   // 20
  std::string group;    // 20
  std::string date;     // 8
  std::uint32_t file_size = 0;
  int data_type = -1;
  int file_type = -1;
  int tinfo[4] = {-1, -1, -1, -1};
  int comments = -1;
  int flags = -1;
  std::string font;  // 22 bytes, as they are
};

inline SAUCE_READ_RESULT SAUCE_READ(const std::string& file) {
  SAUCE_READ_RESULT read;
  if (file.size() < 129) return read;
  const std::size_t at = file.size() - 128;
  if (file[at - 1] != '\x1A' || file.compare(at, 5, "SAUCE") != 0) return read;
  read.found = true;
  read.text = file.substr(0, at - 1);
  const auto byte = [&](std::size_t offset) {
    return static_cast<unsigned>(static_cast<unsigned char>(file[at + offset]));
  };
  const auto number = [&](std::size_t offset, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
      value = value << 8 | byte(offset + static_cast<std::size_t>(i));
    return value;
  };
  read.version = file.substr(at + 5, 2);
  read.title = file.substr(at + 7, 35);
  read.author = file.substr(at + 42, 20);
  read.group = file.substr(at + 62, 20);
  read.date = file.substr(at + 82, 8);
  read.file_size = number(90, 4);
  read.data_type = static_cast<int>(byte(94));
  read.file_type = static_cast<int>(byte(95));
  for (int i = 0; i < 4; ++i)
    read.tinfo[i] = static_cast<int>(number(96 + 2 * static_cast<std::size_t>(i), 2));
  read.comments = static_cast<int>(byte(104));
  read.flags = static_cast<int>(byte(105));
  read.font = file.substr(at + 106, 22);
  return read;
}
