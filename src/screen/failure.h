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
