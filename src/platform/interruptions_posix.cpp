// Interruptions on POSIX systems: SIGINT, SIGTERM and SIGHUP end the run through one handler;
// SIGPIPE is ignored.
#include <signal.h>

#include <initializer_list>

#include "platform/interruptions.h"

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler, so set before any handler is installed.
volatile INTERRUPTION_HOOK HOOK = nullptr;

// The mask before the outermost hold, and how deep the holds are nested.
sigset_t MASK_BEFORE_HOLD;
int HOLD_DEPTH = 0;

void END_BY_SIGNAL(int signal_number) {
  // Installed with SA_RESETHAND and SA_NODEFER, so raising the signal again takes its default
  // action at once.
  const INTERRUPTION_HOOK hook = HOOK;
  if (hook != nullptr) hook();
  raise(signal_number);
}

}  // namespace

void INSTALL_INTERRUPTION_HANDLERS(INTERRUPTION_HOOK hook) {
  HOOK = hook;
  for (int signal_number : ENDING_SIGNALS) {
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

void IGNORE_BROKEN_PIPES() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void HOLD_INTERRUPTIONS() {
  if (HOLD_DEPTH++ > 0) return;
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal_number : ENDING_SIGNALS) sigaddset(&ending, signal_number);
  sigprocmask(SIG_BLOCK, &ending, &MASK_BEFORE_HOLD);
}

void RELEASE_INTERRUPTIONS() {
  if (HOLD_DEPTH == 0 || --HOLD_DEPTH > 0) return;
  sigprocmask(SIG_SETMASK, &MASK_BEFORE_HOLD, nullptr);
}
