// Interruptions that end a run from outside (an interrupt key, a hang-up, a request to end), and
// the writes to a pipe nobody reads any more.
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
