// Signal handling for the three signals that end a run from outside.
#include "run/signals.h"

#include <csignal>
#include <initializer_list>

#include "console/console.h"
#include "strip/staging.h"

namespace {

void END_BY_SIGNAL(int signal_number) {
  // Only async-signal-safe work here; the handler was installed with SA_RESETHAND and SA_NODEFER,
  // so raising the signal again takes its default action at once.
  CONSOLE_EMERGENCY_RESTORE();
  REMOVE_STAGED_FILE_ON_SIGNAL();
  raise(signal_number);
}

}  // namespace

void INSTALL_SIGNAL_HANDLERS() {
  // A pipe whose reader has gone (an output name such as /dev/stdout piped into a pager that quit,
  // or standard error at the transcript) must fail the write with EPIPE, to be reported like any
  // failed write, rather than end the run at once with no message and the terminal unrestored.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = END_BY_SIGNAL;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(signal_number, &action, nullptr);
  }
}
