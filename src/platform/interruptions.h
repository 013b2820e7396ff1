// Interruptions that end a run from outside (an interrupt key, a hang-up, a request to end or to
// quit), stops and continues (a suspend key, the shell's fg), a resized terminal, and the writes to
// a pipe nobody reads any more.
#pragma once

// Run when an interruption ends the program, before it ends: it must be async-signal-safe.
using INTERRUPTION_HOOK = void (*)();

// From now on an interruption runs `hook` and then ends the program the way that interruption
// ends it by default. An interruption that was ignored at start (as under nohup) stays ignored.
void INSTALL_INTERRUPTION_HANDLERS(INTERRUPTION_HOOK hook);

// Writing to a pipe whose reader has gone fails (EPIPE) instead of ending the program.
void IGNORE_BROKEN_PIPES();

// Holds interruptions back until the matching RELEASE_INTERRUPTIONS; one that arrives meanwhile
// takes effect then. Pairs may nest.
void HOLD_INTERRUPTIONS();
void RELEASE_INTERRUPTIONS();

// Puts off the first interruption until the matching END_DEFERRAL, where it takes effect, for a
// step that may wait long (a copy to a slow or stuck destination); a second one meanwhile ends
// the program at once, through the hook, as an interruption does. Not nested.
void DEFER_INTERRUPTIONS();
void END_DEFERRAL();

// From now on a stop (a suspend key) runs `before_stop` (async-signal-safe; it may run on another
// thread than the one drawing, but never between HOLD_STOPS and LET_STOPS_THROUGH) and then
// stops the program as a stop does by default; a continue that comes while the stop is prepared
// cancels it. A stop that was ignored at start stays ignored. However the program was stopped,
// once it goes on a repaint is requested: the shell has likely written over its window meanwhile;
// a resized terminal requests one too. Writing to the terminal from the background never stops
// the program.
void INSTALL_STOP_HANDLERS(INTERRUPTION_HOOK before_stop);

// Holds a stop back, for a step that must not be cut by one (a look at the foreground and the
// write it allows, which must not wait); a stop that comes meanwhile is prepared at the matching
// LET_STOPS_THROUGH. Not nested, and never from a signal handler.
void HOLD_STOPS();
void LET_STOPS_THROUGH();

// True while a repaint is requested and not yet taken.
bool REPAINT_REQUESTED();

// Takes the request: true when a repaint was requested since the last call.
bool TAKE_REPAINT_REQUEST();
