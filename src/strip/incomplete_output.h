// Outputs this run created or cut and could not finish: removed rather than left looking like
// finished files, also when an interruption ends the run while one is being written.
#pragma once

#include "platform/system_error.h"

// What became of an output that could not be finished.
enum class INCOMPLETE_FATE {
  LEFT_ALONE,   // not a regular file (a device, a FIFO), or none watched: nothing to say
  REMOVED,      // removed, at `name`
  LEFT,         // still at `name`: its removal failed with `error`
  NOT_AT_NAME,  // neither `name` nor where it led leads to it now, and it lives on elsewhere
  GONE,         // removed by others: no name of it is left
};

struct INCOMPLETE_OUTPUT {
  INCOMPLETE_FATE fate;
  const char* name;  // the name it was removed at or is left at: the watched one, or where that
                     // led through its links; null for LEFT_ALONE and GONE
  SYSTEM_ERROR error;  // for LEFT: the removal's error
};

// Names the output being written from now on: `name`, which must last until the next call, and
// a handle open on it; where the name leads, its links followed, is noted now, before anything
// is written; a call for the name watched now (another handle of the same file) keeps what was
// noted. A null name ends the watch. Interruptions are held meanwhile, so once it returns the
// handle and the name watched before are no longer read: the caller may close or drop them.
void WATCH_OUTPUT(const char* name, int handle);

// WATCH_OUTPUT for a file this run has just created exclusively, never through a link: its name
// is its own entry, so there is nowhere else to note.
void WATCH_NEW_OUTPUT(const char* name, int handle);

// Removes the watched output while it is the regular file the handle has open: at its name when
// that entry is the file itself, else where the name led when the watch began (the file a link
// leads to). A device, a FIFO or an entry that now leads elsewhere is left alone. The handle
// stays open and the watch goes on. Async-signal-safe.
INCOMPLETE_OUTPUT REMOVE_WATCHED_OUTPUT();
