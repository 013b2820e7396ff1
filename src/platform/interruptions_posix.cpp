// Interruptions on POSIX systems: SIGINT, SIGTERM and SIGHUP end the run through one handler;
// SIGTSTP stops it after a hook, SIGCONT asks for a repaint; SIGPIPE is ignored.
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

#include "platform/interruptions.h"

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler, so set before any handler is installed.
volatile INTERRUPTION_HOOK HOOK = nullptr;

volatile INTERRUPTION_HOOK STOP_HOOK = nullptr;
// Set by the handlers, taken by the main flow.
std::atomic<bool> REPAINT = false;
static_assert(std::atomic<bool>::is_always_lock_free, "set by a signal handler");

// The mask before the outermost hold, and how deep the holds are nested.
sigset_t MASK_BEFORE_HOLD;
int HOLD_DEPTH = 0;

// While interruptions are deferred: the first one that came, 0 while none.
volatile sig_atomic_t DEFERRING = 0;
volatile sig_atomic_t DEFERRED_SIGNAL = 0;

void END_BY_SIGNAL(int signal_number);

void INSTALL_ENDING_HANDLER(int signal_number) {
  struct sigaction action {};
  action.sa_handler = END_BY_SIGNAL;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigaction(signal_number, &action, nullptr);
}

void END_BY_SIGNAL(int signal_number) {
  if (DEFERRING && DEFERRED_SIGNAL == 0) {
    // The first one waits for the end of the deferral; the handler, reset on entry, stays ready
    // for a second.
    const int saved_errno = errno;
    DEFERRED_SIGNAL = signal_number;
    INSTALL_ENDING_HANDLER(signal_number);
    errno = saved_errno;
    return;
  }
  // Installed with SA_RESETHAND and SA_NODEFER, so raising the signal again takes its default
  // action at once.
  const INTERRUPTION_HOOK hook = HOOK;
  if (hook != nullptr) hook();
  raise(signal_number);
}

void STOP_BY_SIGNAL(int) {
  const int saved_errno = errno;
  const INTERRUPTION_HOOK hook = STOP_HOOK;
  if (hook != nullptr) hook();
  // Stop the default way: with the default action in place and the signal let through, raising
  // it stops the process here until it is continued.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  // Also when the system dropped the stop (a process group no shell could continue): the hook
  // has changed what the terminal shows all the same.
  REPAINT = true;
  errno = saved_errno;
}

void CONTINUED(int) {
  REPAINT = true;
}

}  // namespace

void INSTALL_INTERRUPTION_HANDLERS(INTERRUPTION_HOOK hook) {
  HOOK = hook;
  for (int signal_number : ENDING_SIGNALS) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_IGN) continue;
    INSTALL_ENDING_HANDLER(signal_number);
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

void DEFER_INTERRUPTIONS() {
  DEFERRED_SIGNAL = 0;
  DEFERRING = 1;
}

void END_DEFERRAL() {
  DEFERRING = 0;
  // One that came meanwhile ends the run now, as it would have then.
  const int deferred = DEFERRED_SIGNAL;
  if (deferred != 0) END_BY_SIGNAL(deferred);
}

void INSTALL_STOP_HANDLERS(INTERRUPTION_HOOK before_stop) {
  STOP_HOOK = before_stop;
  // Reads and writes go on after a handler, rather than fail with EINTR.
  struct sigaction continued {};
  continued.sa_handler = CONTINUED;
  sigemptyset(&continued.sa_mask);
  continued.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &continued, nullptr);

  struct sigaction current {};
  if (sigaction(SIGTSTP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  struct sigaction stop {};
  stop.sa_handler = STOP_BY_SIGNAL;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, nullptr);
}

bool REPAINT_REQUESTED() {
  return REPAINT.load();
}

bool TAKE_REPAINT_REQUEST() {
  return REPAINT.exchange(false);
}
