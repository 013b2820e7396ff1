// The copy back's row below the bar: when it shows, what it says, and its clearing. A helper
// thread waits beside the copy and draws the row once the copy has taken long, so that it shows
// also while one write hangs (a stuck disk or server); the main thread draws nothing until the
// copy is over and the helper has ended.
#include "strip/copy_back_row.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/console.h"
#include "platform/threads.h"
#include "screen/myputs.h"
#include "screen/screen_layout.h"
#include "strip/strip_messages.h"

namespace {

constexpr std::chrono::milliseconds COPYING_ROW_AFTER{500};

// The copy back under way, shared by the main thread and the helper under `lock`; it lasts as long
// as the one copy back it stands for.
struct COPY_BACK_ROW {
  std::mutex lock;
  std::condition_variable ended;
  const char* destination = nullptr;
  bool over = false;  // the copy has ended: the helper draws nothing more
  bool shown = false;
  int blank_attribute = 0;  // the row's blanks before it was drawn
};

// The helper: the row, unless the copy ends first. The cursor and the attribute stay as they were.
void SHOW_WHEN_LONG(void* context) {
  COPY_BACK_ROW& row = *static_cast<COPY_BACK_ROW*>(context);
  std::unique_lock<std::mutex> lock(row.lock);
  if (row.ended.wait_for(lock, COPYING_ROW_AFTER, [&row] { return row.over; })) return;
  row.shown = true;
  const int column = CONSOLE_CURSOR_X();
  const int cursor_row = CONSOLE_CURSOR_Y();
  const int attribute = CONSOLE_ATTRIBUTE();
  row.blank_attribute = CONSOLE_CELL(1, BELOW_PROGRESS_ROW).attr;
  GOTOXY(1, BELOW_PROGRESS_ROW);
  MYPUTS_NAME(COPYING_MESSAGE, row.destination);
  TEXTATTR(attribute);
  GOTOXY(column, cursor_row);
  CONSOLE_FLUSH();
}

}  // namespace

COPY_BACK_RESULT COPY_BACK_SHOWING_ROW(const char* output_filename2, const char* output_filename,
                                       const FILE_TIMES* times) {
  COPY_BACK_ROW row;
  row.destination = output_filename;
  // Without a thread the copy goes on all the same, with no row.
  std::thread helper;
  const bool helped = START_THREAD_WITHOUT_SIGNALS(helper, SHOW_WHEN_LONG, &row);
  const COPY_BACK_RESULT result = COPY_BACK_STAGED_FILE(output_filename2, output_filename, times);
  {
    const std::lock_guard<std::mutex> lock(row.lock);
    row.over = true;
  }
  row.ended.notify_one();
  if (helped) helper.join();
  if (row.shown) {
    const int attribute = CONSOLE_ATTRIBUTE();
    TEXTATTR(row.blank_attribute);
    CLEAR_ROWS(BELOW_PROGRESS_ROW, BELOW_PROGRESS_ROW);
    TEXTATTR(attribute);
    CONSOLE_FLUSH();
  }
  return result;
}
