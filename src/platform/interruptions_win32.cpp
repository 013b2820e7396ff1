// Interruptions on Windows: Ctrl-C, Ctrl-Break and the closing of the console window (or the end
// of the user's session) reach one console control handler, which the system runs on a thread of
// its own while the main thread goes on. A hold is therefore a lock: the handler takes it before
// it runs the hook, so it never sees the staged file half recorded, and it keeps it until the
// process has ended. A deferral is no lock: a second interruption must end the run even while
// the main thread waits in a copy that does not end.
#include "platform/handler_shared.h"
#include "platform/interruptions.h"
#include "platform/windows_api_win32.h"

namespace {

// Run on the handler's thread, so set before the handler is installed. The values the handler
// shares, here and elsewhere, and the rules it keeps, are platform/handler_shared.h's.
HANDLER_SHARED<INTERRUPTION_HOOK> HOOK = nullptr;
SRWLOCK HOLD_LOCK = SRWLOCK_INIT;
// Touched by the main thread only.
int HOLD_DEPTH = 0;
// Where a deferral stands, one word for both threads: set by the main thread around a deferral,
// moved from DEFERRING to DEFERRED by the handler's thread. As one word, the end of a deferral and
// a key press at that moment cannot both miss the press: either the handler puts it off and the
// end finds it, or the handler finds the deferral over and ends the run itself.
enum DEFERRAL : int { NOT_DEFERRING, DEFERRING, DEFERRED };
HANDLER_SHARED<int> DEFERRAL_STATE = NOT_DEFERRING;

// Runs the hook and ends every thread at once; the lock, taken first, is never given back, so the
// main thread cannot start a new held step meanwhile.
[[noreturn]] void END_NOW() {
  const INTERRUPTION_HOOK hook = HOOK;
  if (hook != nullptr) hook();
  // The exit status the system's own handler gives a process that Ctrl-C or Ctrl-Break ends.
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

BOOL WINAPI END_BY_CONTROL_EVENT(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // The first key press while deferred waits for the end of the deferral; a second ends the run
  // now. The closing of the window, a logoff or a shutdown ends the process once the handler
  // returns, so those end the run now as well.
  const bool key = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  int deferring = DEFERRING;
  if (key && DEFERRAL_STATE.compare_exchange_strong(deferring, DEFERRED)) return TRUE;
  AcquireSRWLockExclusive(&HOLD_LOCK);
  END_NOW();
}

}  // namespace

void INSTALL_INTERRUPTION_HANDLERS(INTERRUPTION_HOOK hook) {
  HOOK = hook;
  // A Ctrl-C the parent chose to ignore for its children (as `start /b` can) stays ignored: the
  // system then never calls the handler for it.
  SetConsoleCtrlHandler(END_BY_CONTROL_EVENT, TRUE);
}

void IGNORE_BROKEN_PIPES() {
  // A write to a pipe nobody reads fails on Windows anyway; nothing ends the program for it.
}

void HOLD_INTERRUPTIONS() {
  if (HOLD_DEPTH++ == 0) AcquireSRWLockExclusive(&HOLD_LOCK);
}

void RELEASE_INTERRUPTIONS() {
  if (HOLD_DEPTH == 0 || --HOLD_DEPTH > 0) return;
  ReleaseSRWLockExclusive(&HOLD_LOCK);
}

void DEFER_INTERRUPTIONS() {
  DEFERRAL_STATE = DEFERRING;
}

void END_DEFERRAL() {
  // The hook runs once, here or on the handler's thread: the lock, never given back, keeps out
  // the other.
  if (DEFERRAL_STATE.exchange(NOT_DEFERRING) != DEFERRED) return;
  AcquireSRWLockExclusive(&HOLD_LOCK);
  END_NOW();
}

void INSTALL_STOP_HANDLERS(INTERRUPTION_HOOK) {
  // A Windows console has no stop and continue: a program keeps its window while it runs.
}

// A console has no stops.
void HOLD_STOPS() {}

void LET_STOPS_THROUGH() {}

bool REPAINT_REQUESTED() {
  return false;
}

bool TAKE_REPAINT_REQUEST() {
  return false;
}
