// Outputs this run created or cut and could not finish: removed rather than left looking like
// finished files, also when an interruption ends the run while one is being written.
#pragma once

// Removes `name` when it still leads to the regular file `handle` has open; a device, a FIFO or
// a name that now leads elsewhere (or through a link) is left alone. The handle stays open. True
// when the name was removed. Async-signal-safe.
bool REMOVE_INCOMPLETE_OUTPUT(const char* name, int handle);

// Names the output being written from now on, for an interruption that ends the run: `name`,
// which must last until the next call, and a handle open on it. A null name ends the watch.
void WATCH_OUTPUT(const char* name, int handle);

// Async-signal-safe: removes the watched output as REMOVE_INCOMPLETE_OUTPUT does; gives its name
// when it was removed, else null.
const char* REMOVE_WATCHED_OUTPUT_ON_SIGNAL();
