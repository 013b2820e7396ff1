// Failure messages: the one place that shows them and remembers that the run failed.
#include "screen/failure.h"

#include "console/console.h"
#include "screen/colour_codes.h"
#include "screen/failure_testing.h"
#include "screen/myputs.h"

namespace {

bool FAILED = false;

// Shown through FORMAT with the output's name.
constexpr char REMOVED_INCOMPLETE_LINE[] = CC6 "%s: removed, incomplete" CC0 CRLF;

bool ROW_IS_BLANK(int row) {
  for (int column = 1; column <= CONSOLE_COLUMNS(); ++column) {
    if (CONSOLE_CELL(column, row).ch != ' ') return false;
  }
  return true;
}

}  // namespace

void SHOW_FAILURE(const char* message) {
  MYPUTS(message, 0);
  FAILED = true;
}

bool FAILURE_SHOWN() {
  return FAILED;
}

void RESET_FAILURES() {
  FAILED = false;
}

void SHOW_REMOVED_INCOMPLETE(const char* name) {
  // A failure line that ends in a blank line leaves the cursor below that: this line belongs to
  // the failure, so it takes the blank row.
  const int row = CONSOLE_CURSOR_Y();
  if (CONSOLE_CURSOR_X() == 1 && row > 1 && ROW_IS_BLANK(row - 1)) GOTOXY(1, row - 1);
  MYPUTS(FORMAT(REMOVED_INCOMPLETE_LINE, name), 0);
}
