// The reason line below a failure line, read back from the console model.
#include "screen/failure.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_testing.h"
#include "screen/colour_codes.h"
#include "screen/failure_testing.h"

namespace {

class FailureReason : public ::testing::Test {
 protected:
  void SetUp() override {
    CONSOLE_RESET_FOR_TESTS(80, 25);
    RESET_FAILURES();
  }
};

// The cells of a row as code page 437 bytes, trailing blanks trimmed.
std::string CELLS(int row) {
  std::string cells;
  for (int column = 1; column <= 80; column++)
    cells += static_cast<char>(CONSOLE_CELL(column, row).ch);
  return cells.substr(0, cells.find_last_not_of(' ') + 1);
}

TEST_F(FailureReason, SystemWordsBecomeOneLineOfTheirOwnCharacters) {
  // As a system may give them: in UTF-8, over two lines, with a tab and trailing blanks.
  SHOW_FAILURE(CC6 "Unable to write output file" CC0 CRLF CRLF, "OUT.TXT",
               "Espace insuffisant\r\nsur le disque\tpr\xC3\xA9vu.  \r\n");
  EXPECT_TRUE(FAILURE_SHOWN());
  EXPECT_EQ(CELLS(1), "Unable to write output file");
  EXPECT_EQ(CELLS(2), "OUT.TXT: Espace insuffisant sur le disque pr\x82vu.");
  EXPECT_EQ(CONSOLE_CELL(1, 2).attr, CONSOLE_CELL(1, 1).attr) << "in the failure colour";
  EXPECT_EQ(CELLS(3), "");
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 4) << "the message's blank line still follows";
}

TEST_F(FailureReason, AFailureLineThatWouldWrapStartsOnTheNextRow) {
  GOTOXY(60, 1);
  SHOW_FAILURE(CC6 "Unable to open output file for stripping" CC0 CRLF CRLF);
  EXPECT_EQ(CELLS(1), "");
  EXPECT_EQ(CELLS(2), "Unable to open output file for stripping");
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 4);
  // One that fits stays where the cursor is.
  CONSOLE_RESET_FOR_TESTS(80, 25);
  GOTOXY(23, 1);
  SHOW_FAILURE(CC6 "That file was not able to be opened" CC0 "\n\r");
  EXPECT_EQ(CELLS(1), std::string(22, ' ') + "That file was not able to be opened");
}

}  // namespace
