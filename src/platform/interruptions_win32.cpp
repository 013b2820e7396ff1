// Interruptions on Windows: Ctrl-C, Ctrl-Break and the closing of the console window (or the end
// of the user's session) reach one console control handler, which the system runs on a thread of
// its own while the main thread goes on. A hold is therefore a lock: the handler takes it before
// it runs the hook, so it never sees the staged file half recorded or a copy half done, and it
// keeps it until the process has ended.
#include "platform/interruptions.h"
#include "platform/windows_api_win32.h"

namespace {

INTERRUPTION_HOOK HOOK = nullptr;
SRWLOCK HOLD_LOCK = SRWLOCK_INIT;
// Touched by the main thread only.
int HOLD_DEPTH = 0;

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
  AcquireSRWLockExclusive(&HOLD_LOCK);
  if (HOOK != nullptr) HOOK();
  // Ends every thread at once; the lock is never given back, so the main thread cannot start a
  // new held step meanwhile.
  // The exit status the system's own handler gives a process that Ctrl-C or Ctrl-Break ends.
  ExitProcess(STATUS_CONTROL_C_EXIT);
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

void INSTALL_STOP_HANDLERS(INTERRUPTION_HOOK) {
  // A Windows console has no stop and continue: a program keeps its window while it runs.
}

// The console's control handler runs on a thread of the system's own, whatever threads there are.
void BLOCK_SIGNALS_FOR_NEW_THREAD() {}

void UNBLOCK_SIGNALS_AFTER_NEW_THREAD() {}

bool REPAINT_REQUESTED() {
  return false;
}

bool TAKE_REPAINT_REQUEST() {
  return false;
}
