// The SAUCE record as an art tool reads it, field by field; the calendar dates of file times
// across leap days, centuries and 1970; and the title's cut, blanks and control bytes.
#include "filter/sauce_record.h"

#include <gtest/gtest.h>

#include <string>

#include "support/sauce_reader.h"

namespace {

std::string RECORD_OF(const SAUCE_FIELDS& fields) {
  unsigned char out[SAUCE_SIZE + 1] = {};
  const unsigned char* end = PUT_SAUCE(fields, out);
  return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(end - out));
}

TEST(SauceRecord, EveryFieldReadsBackAsWritten) {
  const std::string title = "NEWS03";
  const std::string record = RECORD_OF({title.c_str(), title.size(), {2003, 4, 5}, 70000, 300});
  ASSERT_EQ(record.size(), SAUCE_SIZE);
  const SAUCE_READ_RESULT read = SAUCE_READ(record);
  ASSERT_TRUE(read.found);
  EXPECT_EQ(read.text, "");
  EXPECT_EQ(read.version, "00");
  EXPECT_EQ(read.title, title + std::string(35 - title.size(), ' '));
  EXPECT_EQ(read.author, std::string(20, ' '));
  EXPECT_EQ(read.group, std::string(20, ' '));
  EXPECT_EQ(read.date, "20030405");
  EXPECT_EQ(read.file_size, 70000u);
  EXPECT_EQ(read.data_type, 1);
  EXPECT_EQ(read.file_type, 1);
  EXPECT_EQ(read.tinfo[0], 80);
  EXPECT_EQ(read.tinfo[1], 300);
  EXPECT_EQ(read.tinfo[2], 0);
  EXPECT_EQ(read.tinfo[3], 0);
  EXPECT_EQ(read.comments, 0);
  // Blink kept (bit 0 clear), letters 9 pixels wide (bits 1-2: 10), no aspect ratio given.
  EXPECT_EQ(read.flags, 0x04);
  EXPECT_EQ(read.font, std::string("IBM VGA") + std::string(15, '\0'));
}

TEST(SauceRecord, TitleIsCutPaddedAndFreeOfControlBytes) {
  const std::string long_title(50, 'T');
  EXPECT_EQ(
      SAUCE_READ(RECORD_OF({long_title.c_str(), long_title.size(), {2000, 1, 1}, 0, 0})).title,
      std::string(35, 'T'));
  const std::string hostile =
      "a\x1b[2J\x07\x7F\x1A"
      "b";
  EXPECT_EQ(SAUCE_READ(RECORD_OF({hostile.c_str(), hostile.size(), {2000, 1, 1}, 0, 0})).title,
            "a [2J   b" + std::string(26, ' '));
  EXPECT_EQ(SAUCE_READ(RECORD_OF({"", 0, {2000, 1, 1}, 0, 0})).title, std::string(35, ' '));
}

TEST(SauceRecord, NumbersTooBigForTheirFieldsAreKeptToTheMost) {
  const SAUCE_READ_RESULT read =
      SAUCE_READ(RECORD_OF({"x", 1, {12000, 12, 31}, 1ull << 40, 70000}));
  EXPECT_EQ(read.file_size, 0xFFFFFFFFu);
  EXPECT_EQ(read.tinfo[1], 0xFFFF);
  EXPECT_EQ(read.date, "99991231");
}

TEST(SauceRecord, DatesOfFileTimesAreTheCalendarsInUtc) {
  const struct {
    std::int64_t seconds;
    SAUCE_DATE date;
  } cases[] = {
      {0, {1970, 1, 1}},
      {86399, {1970, 1, 1}},
      {-1, {1969, 12, 31}},
      {951782400, {2000, 2, 29}},  // a leap day of a year divisible by 400
      {951868800, {2000, 3, 1}},
      {4107542400, {2100, 3, 1}},  // 2100 is no leap year: 28 February is followed by March
      {4107542399, {2100, 2, 28}},
      {1049544000, {2003, 4, 5}},
      {1735689599, {2024, 12, 31}},  // the last second of a leap year
      {253402300799, {9999, 12, 31}},
  };
  for (const auto& [seconds, date] : cases) {
    const SAUCE_DATE shown = SAUCE_DATE_OF(seconds);
    EXPECT_EQ(shown.year, date.year) << seconds;
    EXPECT_EQ(shown.month, date.month) << seconds;
    EXPECT_EQ(shown.day, date.day) << seconds;
  }
}

TEST(SauceRecord, TitleOfANameIsItUpToItsLastDot) {
  for (const auto& [name, length] : std::initializer_list<std::pair<const char*, std::size_t>>{
           {"NEWS03.TXT", 6}, {"two.dots.txt", 8}, {"NEWS", 4}, {".plan", 5}, {"", 0}}) {
    EXPECT_EQ(SAUCE_TITLE_LENGTH(name), length) << name;
  }
}

}  // namespace
