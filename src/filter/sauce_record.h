// The record the art tools read after a code page 437 art file: its title, date, length, lines
// and how the DOS screen shows it (80 columns, 9-pixel cells, blinking text).
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes PUT_SAUCE writes: the end-of-file mark 0x1A and the 128-byte record.
inline constexpr std::size_t SAUCE_SIZE = 1 + 128;
// The title's field, and the most bytes of a title PUT_SAUCE keeps.
inline constexpr std::size_t SAUCE_TITLE_SIZE = 35;

// A date of the Gregorian calendar.
struct SAUCE_DATE {
  int year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

// The calendar date, in UTC, of `seconds` since the start of 1970.
SAUCE_DATE SAUCE_DATE_OF(std::int64_t seconds);

// What the record tells of one art file.
struct SAUCE_FIELDS {
  const char* title;  // bytes, cut to SAUCE_TITLE_SIZE; control bytes as blanks
  std::size_t title_length;
  SAUCE_DATE date;
  std::uint64_t text_length;  // the text before the 0x1A (kept to 32 bits' most)
  std::uint64_t lines;        // the text's lines (kept to 16 bits' most)
};

// Writes 0x1A and the record (version 00, a character file of the ANSi type) into `out` and
// returns the place after it.
unsigned char* PUT_SAUCE(const SAUCE_FIELDS& fields, unsigned char* out);

// The part of the base name `name` a title is made of: up to its last '.', when that is not its
// first byte. Returns its length.
std::size_t SAUCE_TITLE_LENGTH(const char* name);
