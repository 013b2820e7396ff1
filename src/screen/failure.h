// Failure messages: shown through the colour-code writer and remembered for the exit status.
#pragma once

// Writes a failure message with MYPUTS and records that the run has failed.
void SHOW_FAILURE(const char* message);

// True once any failure message has been shown in this run.
bool FAILURE_SHOWN();

// Shows `message` as SHOW_FAILURE does, with one more line in the failure colour after the
// message's first line end: `name`, a colon and `reason` ("OUT.TXT: No space left on device"),
// made one line and cut to fit its row, so the rows below move down by that one row only.
void SHOW_FAILURE(const char* message, const char* name, const char* reason);

// The system's words for the errno value `error` of a failed file call, for a reason line. The
// text lasts until the next call.
const char* SYSTEM_REASON(int error);

// Writes a failure message whose one "%s" takes a file's name, shown as MYPUTS_NAME shows it, and
// records that the run has failed.
void SHOW_FAILURE_NAMING(const char* message, const char* name);

// The lowest row a reason line was written on in this run, 0 for none: what follows the failures
// goes below it.
int FAILURE_REASON_ROW();

// Writes "NAME: removed, incomplete" as a reason line (failure colour, cut to fit its row) on the
// row right below the failure message and reason line just shown: an output that could not be
// finished was removed.
void SHOW_REMOVED_INCOMPLETE(const char* name);
