// What an interruption does before it ends the run.
#include "run/signals.h"

#include "console/console.h"
#include "platform/interruptions.h"
#include "strip/staging.h"

namespace {

// Only async-signal-safe work here. The staged file goes first: the terminal may take nothing
// (its output paused), and a second interruption would end the run before anything after it.
void END_OF_RUN() {
  REMOVE_STAGED_FILE_ON_SIGNAL();
  CONSOLE_EMERGENCY_RESTORE();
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
