// The colour-code writer and the formatter, read back through the console model.
#include "screen/myputs.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_testing.h"
#include "screen/colour_codes.h"
#include "support/screen_rows.h"

namespace {

class Myputs : public ::testing::Test {
 protected:
  void SetUp() override { CONSOLE_RESET_FOR_TESTS(80, 25); }
};

TEST_F(Myputs, ColourTableSetsTheAttributeOfWhatFollows) {
  const struct {
    std::string code;
    int attribute;
  } rows[] =
      {
          {"0", 0x0F}, {"1", 0x0B},    {"2", 0x0E},  {"3", 0x0D}, {"4", 0x1F},
          {"5", 0x02}, {"6", 0x84},    {"7", 0x01},  {"8", 0x0F}, {"9", 0x0F},
          {"A", 0x0F}, {"\x80", 0x0F}, {"\r", 0x0F},  // the byte after 0x03 is always the code
                                                      // character, never a line break
      };
  for (const auto& row : rows) {
    CONSOLE_RESET_FOR_TESTS(80, 25);
    TEXTATTR(0x70);
    MYPUTS(("\x03" + row.code + "x").c_str(), 0);
    EXPECT_EQ(CONSOLE_ATTRIBUTE(), row.attribute) << "code " << row.code;
    EXPECT_EQ(CONSOLE_CELL(1, 1).ch, 'x') << "code " << row.code;
    EXPECT_EQ(CONSOLE_CELL(1, 1).attr, row.attribute) << "code " << row.code;
    EXPECT_EQ(CONSOLE_CURSOR_Y(), 1) << "code " << row.code;
  }
}

TEST_F(Myputs, TabIsFiveBlanksWhateverTheColumn) {
  MYPUTS("A\tB", 0);
  EXPECT_EQ(MODEL_CELLS(1, 1, 8), "A     B ");
  GOTOXY(78, 3);
  MYPUTS("\t", 0);
  EXPECT_EQ(CONSOLE_CURSOR_X(), 3);  // no tab stops: 78, 79, 80 then 1, 2 of the next row
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 4);
}

TEST_F(Myputs, TextEndingInCodeLeadSetsWhiteAndStops) {
  TEXTATTR(0x02);
  MYPUTS("ab\x03", 0);
  EXPECT_EQ(MODEL_CELLS(1, 1, 3), "ab ");
  EXPECT_EQ(CONSOLE_ATTRIBUTE(), 0x0F);
  EXPECT_EQ(CONSOLE_CURSOR_X(), 3);
}

TEST_F(Myputs, EmptyTextWritesNothingAndKeepsTheAttribute) {
  TEXTATTR(0x0D);
  MYPUTS("", 0);
  EXPECT_EQ(CONSOLE_ATTRIBUTE(), 0x0D);
  EXPECT_EQ(CONSOLE_CURSOR_X(), 1);
}

TEST_F(Myputs, CountLimitStopsOnlyOnceMoreThanCountUnitsAreOut) {
  const struct {
    const char* text;
    int count;
    const char* shown;
    int attribute;
  } rows[] = {
      {"ABCDEF", 3, "ABCD  ", 0x07},
      {"ABCDEF", 0, "ABCDEF", 0x07},
      {"ABCDEF", -4, "ABCDEF", 0x07},
      {"A\tB", 3, "A     ", 0x07},        // the TAB goes out whole, then the limit holds
      {"\tBC", 4, "      ", 0x07},        // a TAB counts five toward the limit: 5 > 4 stops
      {"\tBC", 5, "     B", 0x07},        // ... and no more than five: 5 > 5 does not
      {"AB" CC2 "C", 1, "AB    ", 0x07},  // the colour code after the limit is not applied
      {"A" CC2 "BC", 1, "AB    ", 0x0E},  // a code inside the limit costs nothing
  };
  for (const auto& row : rows) {
    CONSOLE_RESET_FOR_TESTS(80, 25);
    MYPUTS(row.text, row.count);
    EXPECT_EQ(MODEL_CELLS(1, 1, 6), row.shown) << row.text << " count " << row.count;
    EXPECT_EQ(CONSOLE_ATTRIBUTE(), row.attribute) << row.text << " count " << row.count;
  }
}

TEST_F(Myputs, ControlBytesActOnTheConsole) {
  MYPUTS(
      "ab\rc\nd\x08"
      "e%",
      0);
  EXPECT_EQ(MODEL_CELLS(1, 1, 2), "cb");
  EXPECT_EQ(CONSOLE_CELL(2, 2).ch, 'e');  // LF keeps the column, BS steps back without erasing
  EXPECT_EQ(CONSOLE_CELL(3, 2).ch, '%');  // a percent sign written straight is itself
}

TEST_F(Myputs, AttributeCarriesFromCallToCall) {
  MYPUTS(CC1 "x" CC2, 0);
  MYPUTS("plain", 0);
  EXPECT_EQ(CONSOLE_CELL(2, 1).attr, 0x0E);
  EXPECT_EQ(CONSOLE_ATTRIBUTE(), 0x0E);
}

TEST(Format, SharesOneBufferAndCutsLongResults) {
  char* first = FORMAT("%s-%d", "a", 1);
  EXPECT_STREQ(first, "a-1");
  char* second = FORMAT("%3.2f", 7.0);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "7.00");

  const std::string long_name(600, 'n');
  const std::string result = FORMAT(" %s", long_name.c_str());
  EXPECT_EQ(result.size(), 511u);
  EXPECT_EQ(result.substr(1), long_name.substr(0, 510));
  EXPECT_EQ(result[0], ' ');
}

TEST_F(Myputs, ValueFilledInByFormatIsReadLikeTheLine) {
  MYPUTS(FORMAT("[%s]",
                "a\x03"
                "2b\tc"),
         0);
  EXPECT_EQ(MODEL_CELLS(1, 1, 10), "[ab     c]");
  EXPECT_EQ(CONSOLE_CELL(3, 1).attr, 0x0E);
}

}  // namespace
