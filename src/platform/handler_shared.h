// The values the interruption handlers share with the rest of the program: the one way each is
// declared (HANDLER_SHARED), and the rules by which they are written and read.
//
// The handlers are: the ending handler (SIGINT, SIGTERM, SIGHUP, SIGQUIT), always run on the main
// thread, since every other thread blocks every signal; the SIGCONT and SIGWINCH handlers; the
// stop watcher thread (or, where none can be started, a SIGTSTP handler); and on Windows the
// console control handler, which the system runs on a thread of its own while the main thread
// goes on. What they run are the hooks: the end of a run (run/signals.cpp) and the restore of
// the terminal or console window (CONSOLE_EMERGENCY_RESTORE). A handler or a hook touches only
// the values listed below, and calls only what is async-signal-safe (the threads may also take
// the locks named at the end); a value it reads that no atomic can hold (a name, the terminal's
// modes) is written only while a value below says that no handler reads it.
//
// Holding. HOLD_INTERRUPTIONS and RELEASE_INTERRUPTIONS surround each change of several values
// the ending hook reads together. On POSIX a hold blocks the four ending signals in the main
// thread, so that one that comes meanwhile waits, pending, until the release; on Windows it is
// HOLD_LOCK, which the control handler takes before it runs the hook and never gives back. A
// value changed alone is written in the order that keeps it safe: a handle is cleared before
// what it stands for changes and set after.
//
// Deferring. DEFER_INTERRUPTIONS and END_DEFERRAL surround the copy back. The first
// interruption meanwhile is only noted (DEFERRED_SIGNAL, or DEFERRAL_STATE moved to DEFERRED)
// and ends the run at END_DEFERRAL, where the hook finds COPY_BACK_ENDED saying what the copy
// came to; a second ends the run at once, and the hook, seeing COPYING, keeps the staged file.
//
// Stops. SIGTSTP stays blocked; the watcher sees it pending, takes STOP_LOCK, runs the restore,
// lets the stop through, and once continued asks for a repaint (REPAINT). HOLD_STOPS takes
// STOP_LOCK too, so that no restore comes between a look at the foreground and its write, nor
// while the terminal is closed. SIGCONT and SIGWINCH only ask for a repaint, which the main
// thread takes when it next draws.
//
// Who writes and who reads each value (main: the main flow, outside any handler):
//   platform/interruptions_posix.cpp
//     HOOK, STOP_HOOK     set by main before any handler or the watcher starts; run by them
//     DEFERRING           main, around a deferral; read by the ending handler
//     DEFERRED_SIGNAL     cleared by main, set by the ending handler, read at END_DEFERRAL
//     REPAINT             set by the SIGCONT, SIGWINCH and stop handlers; taken by main
//     STOP_SIGNALS        set by main before the watcher starts; read by the watcher
//   platform/interruptions_win32.cpp
//     HOOK                set by main before the control handler is installed
//     DEFERRAL_STATE      main, around a deferral; the control handler marks it DEFERRED
//   platform/terminal_posix.cpp
//     REFUSING            whichever terminal write comes first, a restore's too
//     TYPING_HIDDEN_ON    main, as it turns the echo off; cleared by the restore, which reads
//                         MODES_BEFORE and MODES_SET (plain, written only while it is -1)
//   console/terminal_renderer.cpp
//     EMERGENCY_FD, EMERGENCY_COLOUR, EMERGENCY_LAST_ROW, EMERGENCY_ROWS, EMERGENCY_CURSOR_HIDDEN
//                         main, as it draws (EMERGENCY_FD cleared first and set last); read by
//                         the restore
//   console/window_renderer.cpp
//     EMERGENCY_ACTIVE, EMERGENCY_ATTRIBUTE, EMERGENCY_LAST_ROW
//                         main, as it draws; read by the restore
//   strip/staging.cpp
//     STAGED_FILE_ACTIVE, STAGED_HANDLE, COPYING, COPY_BACK_ENDED, COPIED_TO
//                         main, held where several change together; read by the ending
//                         hook, with STAGED_NAME (plain, written held while STAGED_FILE_ACTIVE
//                         is false)
//     FATE_ON_SIGNAL      set by the ending hook, for its own note
//   strip/incomplete_output.cpp
//     WATCHED_HANDLE, WATCHED_NAME
//                         main; read by the ending hook, with WATCHED_REAL_NAME (plain,
//                         written while WATCHED_HANDLE is -1)
//   run/signals.cpp
//     QUIET               set by main before the run draws; read by the ending hook
// Not shared: the last system error behind errno (platform/system_error_win32.cpp) is kept per
// thread, so the control handler's file calls keep their own.
// Locks, for the threads only, never taken in a signal handler: STOP_LOCK (main and the stop
// watcher), HOLD_LOCK (main and the control handler), and console_window_win32.cpp's
// WINDOW_LOCK, which guards the console window's state against the control handler's restore.
#pragma once

#include <atomic>

// Carries the check for HANDLER_SHARED: a handler may use only an atomic that takes no lock, as
// the code it interrupted could be holding that lock.
template <typename T>
struct HANDLER_SHARED_CHECK {
  static_assert(std::atomic<T>::is_always_lock_free, "a value a handler shares takes no lock");
  using TYPE = std::atomic<T>;
};

// A value of type T that a handler and the rest of the program share: a lock-free atomic.
template <typename T>
using HANDLER_SHARED = typename HANDLER_SHARED_CHECK<T>::TYPE;
