// What an interruption does before it ends the run.
#include "run/signals.h"

#include <cstring>

#include "console/console.h"
#include "platform/files.h"
#include "platform/interruptions.h"
#include "strip/incomplete_output.h"
#include "strip/staging.h"

namespace {

// A plain line on standard error, below what the restore left: `first` then `second`.
void NOTE(const char* first, const char* second) {
  FILE_WRITE_ALL(STANDARD_ERROR_HANDLE, first, std::strlen(first));
  FILE_WRITE_ALL(STANDARD_ERROR_HANDLE, second, std::strlen(second));
  FILE_WRITE_ALL(STANDARD_ERROR_HANDLE, "\r\n", 2);
}

// Only async-signal-safe work here.
void END_OF_RUN() {
  CONSOLE_EMERGENCY_RESTORE();
  // An output cut short is no finished file; a staged file in its copy back is the one whole
  // copy, and stays.
  if (const char* removed = REMOVE_WATCHED_OUTPUT_ON_SIGNAL()) {
    NOTE(removed, ": removed, incomplete");
  }
  if (const char* kept = FINISH_STAGING_ON_SIGNAL()) {
    NOTE("Interrupted in the copy back; the stripped text is kept in ", kept);
  }
}

}  // namespace

void INSTALL_SIGNAL_HANDLERS() {
  // A pipe whose reader has gone (an output name such as /dev/stdout piped into a pager that quit,
  // or standard error at the transcript) must fail the write with EPIPE, to be reported like any
  // failed write, rather than end the run at once with no message and the terminal unrestored.
  IGNORE_BROKEN_PIPES();
  INSTALL_INTERRUPTION_HANDLERS(END_OF_RUN);
  // A stop hands the terminal to the shell in its own colours, on a fresh line below the lowest row
  // drawn on; the staged file, if any, stays as it is and is finished once the run goes on. After
  // the continue the window is drawn again from the screen model.
  INSTALL_STOP_HANDLERS(CONSOLE_EMERGENCY_RESTORE);
}
