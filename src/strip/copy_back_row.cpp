// The copy back's row below the bar: when it shows, what it says, and its clearing.
#include "strip/copy_back_row.h"

#include <chrono>
#include <cstdint>

#include "console/console.h"
#include "screen/myputs.h"
#include "screen/screen_layout.h"
#include "strip/strip_messages.h"

namespace {

constexpr std::int64_t COPYING_ROW_AFTER_MS = 500;

// The copy back under way: when it started, where it goes, whether its row is on the screen and
// the attribute that row's blanks had before.
struct COPY_BACK_ROW {
  std::int64_t started_ms = 0;
  const char* destination = nullptr;
  bool shown = false;
  int blank_attribute = 0;
};
COPY_BACK_ROW ROW;

std::int64_t NOW_MS() {
  using std::chrono::steady_clock;
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             steady_clock::now().time_since_epoch())
      .count();
}

// After each block copied; the cursor and the attribute stay as they were.
void AFTER_BLOCK() {
  if (!ROW.shown && NOW_MS() - ROW.started_ms >= COPYING_ROW_AFTER_MS) {
    ROW.shown = true;
    const int column = CONSOLE_CURSOR_X();
    const int row = CONSOLE_CURSOR_Y();
    const int attribute = CONSOLE_ATTRIBUTE();
    ROW.blank_attribute = CONSOLE_CELL(1, BELOW_PROGRESS_ROW).attr;
    GOTOXY(1, BELOW_PROGRESS_ROW);
    MYPUTS_NAME(COPYING_MESSAGE, ROW.destination);
    TEXTATTR(attribute);
    GOTOXY(column, row);
    CONSOLE_FLUSH();
  }
  // A stop and continue, or a resize, in a long copy is repainted now, not at its end.
  if (CONSOLE_REPAINT_DUE()) CONSOLE_FLUSH();
}

}  // namespace

COPY_BACK_RESULT COPY_BACK_SHOWING_ROW(const char* output_filename2, const char* output_filename) {
  ROW = {NOW_MS(), output_filename, false, 0};
  const COPY_BACK_RESULT result =
      COPY_BACK_STAGED_FILE(output_filename2, output_filename, AFTER_BLOCK);
  if (ROW.shown) {
    const int attribute = CONSOLE_ATTRIBUTE();
    TEXTATTR(ROW.blank_attribute);
    CLEAR_ROWS(BELOW_PROGRESS_ROW, BELOW_PROGRESS_ROW);
    TEXTATTR(attribute);
    CONSOLE_FLUSH();
  }
  ROW = {};
  return result;
}
