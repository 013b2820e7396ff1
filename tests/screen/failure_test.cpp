// The reason line below a failure line, read back from the console model.
#include "screen/failure.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_testing.h"
#include "run/run_messages.h"
#include "screen/colour_codes.h"
#include "screen/failure_testing.h"
#include "screen/myputs.h"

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

// The row's last column is never written by a failure line, which would move the cursor down by
// itself: one that would reach it starts on the next row, and one that ends in the column before
// it stays where the file line left the cursor (after the output's name, on the row below it).
TEST_F(FailureReason, AFailureLineMovesOnlyWhenItWouldReachTheRowsLastColumn) {
  const std::string message = "Unable to open output file for stripping";  // 40 cells
  // "Output File  : " and a name of 24 cells leave the cursor at column 40: the line ends at 79.
  MYPUTS_NAME(OUTPUT_LINE, std::string(24, 'n').c_str());
  ASSERT_EQ(CONSOLE_CURSOR_X(), 40);
  SHOW_FAILURE(CC6 "Unable to open output file for stripping" CC0 CRLF CRLF, "OUT", "Bad");
  EXPECT_EQ(CELLS(3), std::string(39, ' ') + message);
  EXPECT_EQ(CONSOLE_CELL(79, 3).ch, 'g');
  EXPECT_EQ(CONSOLE_CELL(80, 3).ch, ' ');
  EXPECT_EQ(CELLS(4), "OUT: Bad");

  // One cell more of name and it would reach column 80.
  CONSOLE_RESET_FOR_TESTS(80, 25);
  MYPUTS_NAME(OUTPUT_LINE, std::string(25, 'n').c_str());
  ASSERT_EQ(CONSOLE_CURSOR_X(), 41);
  SHOW_FAILURE(CC6 "Unable to open output file for stripping" CC0 CRLF CRLF, "OUT", "Bad");
  EXPECT_EQ(CELLS(3), "");
  EXPECT_EQ(CELLS(4), message);
  EXPECT_EQ(CELLS(5), "OUT: Bad");
}

// A reason line that fills the row up to the column before its last is shown whole from column 1;
// one a cell longer has its name shortened to keep to that column.
TEST_F(FailureReason, AReasonLineEndsInTheColumnBeforeTheRowsLast) {
  const std::string name(60, 'n');  // "NAME: Permission denied" is 79 cells
  SHOW_FAILURE(CC6 "Unable to write output file" CC0 CRLF CRLF, name.c_str(), "Permission denied");
  EXPECT_EQ(CELLS(2), name + ": Permission denied");
  EXPECT_EQ(CONSOLE_CELL(1, 2).ch, 'n');
  EXPECT_EQ(CONSOLE_CELL(80, 2).ch, ' ');
  EXPECT_EQ(CELLS(3), "");
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 4);

  CONSOLE_RESET_FOR_TESTS(80, 25);
  const std::string longer = std::string(30, 'a') + std::string(31, 'z');
  SHOW_FAILURE(CC6 "Unable to write output file" CC0 CRLF CRLF, longer.c_str(),
               "Permission denied");
  const std::string shown = CELLS(2);
  EXPECT_EQ(shown.size(), 79u) << shown;
  EXPECT_EQ(shown.substr(0, 5), "aaaaa") << shown;
  EXPECT_EQ(shown.substr(shown.size() - 24), "zzzzz: Permission denied") << shown;
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  EXPECT_EQ(CONSOLE_CELL(80, 2).ch, ' ');
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 4);
}

TEST_F(FailureReason, ANamedRowFitsItsRowInItsThreeColours) {
  // As the end list of a run of several draws a failed file: a name too long for what failed to
  // fit beside it is shortened in the middle, and the row never wraps into the next.
  const std::string name = std::string(100, 'n') + "/x.txt";
  const std::string words = "That file was not able to be opened: No such file or directory";
  SHOW_NAMED_ROW(name.c_str(), words.c_str(), CC2, CC0, CC6);
  const std::string row = CELLS(1);
  EXPECT_EQ(row.size(), 79u) << row;
  EXPECT_TRUE(row.ends_with("...x.txt: " + words)) << row;
  EXPECT_EQ(CELLS(2), "");
  EXPECT_EQ(CONSOLE_CURSOR_X(), 1);
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 2);
  const std::size_t colon = row.size() - words.size() - 2;
  EXPECT_NE(CONSOLE_CELL(1, 1).attr, CONSOLE_CELL(colon + 1, 1).attr) << "name, colon";
  EXPECT_NE(CONSOLE_CELL(colon + 1, 1).attr, CONSOLE_CELL(79, 1).attr) << "colon, words";
  EXPECT_EQ(CONSOLE_CELL(colon, 1).attr, CONSOLE_CELL(1, 1).attr) << "the name in one colour";

  // Started past the first column, it still ends before the last one; the words of a name
  // shown as standard error shows it go back to the name's own cells.
  CONSOLE_RESET_FOR_TESTS(80, 25);
  GOTOXY(11, 1);
  SHOW_NAMED_ROW("a\x1b.txt", "kept in a\u2190.txt", CC2, CC0, CC6);
  EXPECT_EQ(CELLS(1), std::string(10, ' ') + "a\x1b.txt: kept in a\x1b.txt");
}

}  // namespace
