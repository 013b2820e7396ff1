// Interruptions on POSIX systems: SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run through one
// handler; SIGTSTP stops it after a hook (run by a thread that watches for it), SIGCONT and
// SIGWINCH ask for a repaint; SIGPIPE and SIGTTOU are ignored.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/handler_shared.h"
#include "platform/interruptions.h"

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Read by the handlers, so set before any handler is installed. The values the handlers share,
// here and elsewhere, and the rules they keep, are platform/handler_shared.h's.
HANDLER_SHARED<INTERRUPTION_HOOK> HOOK = nullptr;
HANDLER_SHARED<INTERRUPTION_HOOK> STOP_HOOK = nullptr;
// Set by the handlers, taken by the main flow.
HANDLER_SHARED<bool> REPAINT = false;

// The mask before the outermost hold, and how deep the holds are nested.
sigset_t MASK_BEFORE_HOLD;
int HOLD_DEPTH = 0;

// While interruptions are deferred: the first one that came, 0 while none.
HANDLER_SHARED<bool> DEFERRING = false;
HANDLER_SHARED<int> DEFERRED_SIGNAL = 0;

void END_BY_SIGNAL(int signal_number);

// Runs the hook once and ends by the signal's default action. The handler, installed with
// SA_RESETHAND, has the default action in place once it runs; called from the main flow (at the
// end of a deferral) it is put back here, so that the raise below ends the program instead of
// running the handler, and the hook, a second time.
void END_NOW(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  const INTERRUPTION_HOOK hook = HOOK;
  if (hook != nullptr) hook();
  raise(signal_number);
}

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
  END_NOW(signal_number);
}

bool PENDING(int signal_number) {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, signal_number) == 1;
}

// Where no watcher can be started. Entered with SIGTSTP and SIGCONT blocked, so that a continue
// (SIGCONT) that comes from here on
// waits, pending, where this handler can see it. Such a continue cancels the stop: it is looked
// for before the stop is sent, and one that comes after discards the pending stop itself. Without
// this a continue sent at once after the stop (a quick Ctrl-Z then fg) is spent on a process that
// is not stopped yet, and the stop that follows lasts for good. The continue is not counted in its
// own handler: the stop sent here would discard it unseen while its handler is still on the way.
void STOP_BY_SIGNAL(int) {
  const int saved_errno = errno;
  const INTERRUPTION_HOOK hook = STOP_HOOK;
  if (hook != nullptr) hook();
  // Stop the default way: with the default action in place, the sent stop waits while SIGTSTP is
  // blocked and stops the process once it is let through, until it is continued.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  // As close to the look as can be: a continue that comes between the two is lost all the same.
  // Not raise(), which blocks every signal around its own sending for a while longer.
  const pid_t self = getpid();
  if (!PENDING(SIGCONT)) kill(self, SIGTSTP);
  // Continued meanwhile, or not: both are let through together, and at most one is pending.
  sigset_t both;
  sigemptyset(&both);
  sigaddset(&both, SIGTSTP);
  sigaddset(&both, SIGCONT);
  pthread_sigmask(SIG_UNBLOCK, &both, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // Also when the stop was cancelled or the system dropped it (a process group no shell could
  // continue): the hook has changed what the terminal shows all the same.
  REPAINT = true;
  errno = saved_errno;
}

void CONTINUED(int) {
  REPAINT = true;
}

// Held by the stop watcher from the hook to the stop, and by HOLD_STOPS.
pthread_mutex_t STOP_LOCK = PTHREAD_MUTEX_INITIALIZER;
// Readable while a stop (SIGTSTP) is pending; -1 without a watcher.
HANDLER_SHARED<int> STOP_SIGNALS = -1;

// The stop is never caught: SIGTSTP stays blocked in every thread and keeps its default action,
// and this thread sees it pending through STOP_SIGNALS, runs the hook, and lets that very signal
// through in itself, where the system stops the process. A continue that comes at any time after
// the stop was sent discards it, pending, by the system's own rule, so the continue is never spent
// on a process that is not stopped yet: no look at pending signals stands between the two.
void* WATCH_STOPS(void*) {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  for (;;) {
    pollfd pending{STOP_SIGNALS, POLLIN, 0};
    if (poll(&pending, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return nullptr;
    }
    pthread_mutex_lock(&STOP_LOCK);
    const INTERRUPTION_HOOK hook = STOP_HOOK;
    if (hook != nullptr) hook();
    // Stopped here, in the unblocking, when the stop is still pending; continued, the thread goes
    // on from here. A process group no shell could continue has its stop dropped by the system.
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // Also when a continue discarded the stop: the hook has changed what the terminal shows.
    REPAINT = true;
    pthread_mutex_unlock(&STOP_LOCK);
  }
}

// Blocks SIGTSTP in the calling thread (every thread started later inherits that) and starts the
// watcher, with every signal blocked. False, with nothing changed, when it cannot.
bool START_STOP_WATCHER() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  const int watched = signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
  if (watched < 0) return false;
  STOP_SIGNALS = watched;
  sigset_t all;
  sigfillset(&all);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &all, &before);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t watcher;
  const bool started = pthread_create(&watcher, &attributes, WATCH_STOPS, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  if (started) sigaddset(&before, SIGTSTP);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) {
    close(watched);
    STOP_SIGNALS = -1;
  }
  return started;
}

void RESIZED(int) {
  REPAINT = true;
}

void INSTALL(int signal_number, void (*handler)(int), int blocked_too) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (blocked_too != 0) sigaddset(&action.sa_mask, blocked_too);
  // Reads and writes go on after the handler, rather than fail with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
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

// The masks are the calling thread's (pthread_sigmask): the file layer's threads have every
// signal blocked for good, and sigprocmask is unspecified once a process has a second thread.
void HOLD_INTERRUPTIONS() {
  if (HOLD_DEPTH++ > 0) return;
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal_number : ENDING_SIGNALS) sigaddset(&ending, signal_number);
  pthread_sigmask(SIG_BLOCK, &ending, &MASK_BEFORE_HOLD);
}

void RELEASE_INTERRUPTIONS() {
  if (HOLD_DEPTH == 0 || --HOLD_DEPTH > 0) return;
  pthread_sigmask(SIG_SETMASK, &MASK_BEFORE_HOLD, nullptr);
}

void DEFER_INTERRUPTIONS() {
  DEFERRED_SIGNAL = 0;
  DEFERRING = true;
}

void END_DEFERRAL() {
  DEFERRING = false;
  // One that came meanwhile ends the run now, as it would have then.
  const int deferred = DEFERRED_SIGNAL;
  if (deferred != 0) END_NOW(deferred);
}

void INSTALL_STOP_HANDLERS(INTERRUPTION_HOOK before_stop) {
  STOP_HOOK = before_stop;
  INSTALL(SIGCONT, CONTINUED, 0);
  INSTALL(SIGWINCH, RESIZED, 0);
  // A write to the terminal from the background never stops the run (under `stty tostop`); the
  // screen draws nothing there anyway.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, nullptr);

  struct sigaction current {};
  if (sigaction(SIGTSTP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  // A stop caught by a handler has to be sent again after the hook, and a continue that comes
  // between the handler's look and that sending is lost: the watcher is the way without a gap.
  if (START_STOP_WATCHER()) return;
  INSTALL(SIGTSTP, STOP_BY_SIGNAL, SIGCONT);
}

void HOLD_STOPS() {
  pthread_mutex_lock(&STOP_LOCK);
}

void LET_STOPS_THROUGH() {
  pthread_mutex_unlock(&STOP_LOCK);
}

bool REPAINT_REQUESTED() {
  return REPAINT.load();
}

bool TAKE_REPAINT_REQUEST() {
  return REPAINT.exchange(false);
}
