// Failure messages: shown through the colour-code writer, counted for the exit status, and in a
// run that draws no screen said on standard error instead.
#pragma once

#include <string>

#include "platform/system_error.h"

// Writes a failure message with MYPUTS and records that the run has failed; when failures go to
// standard error, also writes the failure line for the file the run works on.
void SHOW_FAILURE(const char* message);

// True once any failure message has been shown in this run.
bool FAILURE_SHOWN();

// How many failure messages have been shown in this run.
long FAILURES_SHOWN();

// The words of the last failure message shown, without its colour codes and line ends.
const std::string& LAST_FAILURE_TEXT();
// ... and after them, where the system gave one, its reason, after the name of the file it was
// met on when that is not the file the run works on: the words of a failure line.
const std::string& LAST_FAILURE_WORDS();

// The words of a message text: its colour codes, CR and LF left out, and blanks at its end.
std::string FAILURE_TEXT(const char* message);

// From now on each failure is also said on standard error, for a run that draws no screen.
void SAY_FAILURES_ON_STANDARD_ERROR();

// The file the run works on, named by the failure lines; null for none.
void SET_FAILURE_SUBJECT(const char* name);

// Writes "vornstrip: NAME: what failed" on standard error, in the words of `message`.
void WRITE_FAILURE_LINE(const char* name, const char* message);

// Shows `message` as SHOW_FAILURE does, with one more line in the failure colour after the
// message's first line end: `name`, a colon and `reason` ("OUT.TXT: No space left on device"),
// made one line and cut to fit its row, so the rows below move down by that one row only.
void SHOW_FAILURE(const char* message, const char* name, const char* reason);

// The system's words for the error a failed call met, for a reason line. The text lasts until
// the next call.
const char* SYSTEM_REASON(SYSTEM_ERROR error);
// The same for the errno value `error` of this thread's last failed call, or one it set itself.
const char* SYSTEM_REASON(int error);
// The same made one line, as a reason line shows it: for a line of its own on standard error.
std::string SYSTEM_REASON_LINE(int error);

// Writes a failure message whose one "%s" takes a file's name, shown as MYPUTS_NAME shows it, and
// records that the run has failed.
void SHOW_FAILURE_NAMING(const char* message, const char* name);

// Writes a notice whose one "%s" takes a file's name, as SHOW_FAILURE_NAMING writes it, without
// failing the run (a staged file left behind after a good copy back). A run without a screen says
// it on standard error; a run of several lists it at its end from LAST_NOTICE_TEXT.
void SHOW_NOTICE_NAMING(const char* message, const char* name);
long NOTICES_SHOWN();
const std::string& LAST_NOTICE_TEXT();

// The lowest row a reason line was written on in this run, 0 for none: what follows the failures
// goes below it.
int FAILURE_REASON_ROW();
// The rows of the reason lines shown so far were cleared (the next file of a run of several):
// what follows no longer goes below them.
void FORGET_FAILURE_REASON_ROWS();

// Writes at the cursor `name` in `name_colour`, ": " in `colon_colour` and `words` in
// `words_colour` (each a colour code), then a line end: one row that never wraps, fitted as a
// reason line is (the name shortened in the middle, the words made one line and cut only when
// even a short name leaves them no room), every cell drawn as its glyph.
void SHOW_NAMED_ROW(const char* name, const char* words, const char* name_colour,
                    const char* colon_colour, const char* words_colour);

// Writes "NAME: removed, incomplete" as a reason line (failure colour, cut to fit its row) on the
// row right below the failure message and reason line just shown: an output that could not be
// finished was removed. A run without a screen says it on standard error.
void SHOW_REMOVED_INCOMPLETE(const char* name);

// Writes "NAME: WORDS" as SHOW_REMOVED_INCOMPLETE writes its line, for an output that could not
// be finished and is still there ("OUT.TXT: incomplete, could not be removed: ..."); a run of
// several lists it at its end as a notice (LAST_NOTICE_TEXT).
void SHOW_INCOMPLETE_OUTPUT(const char* name, const char* words);

// SHOW_FAILURE_NAMING with a reason line, as SHOW_FAILURE with a reason writes it, after the
// message's first line: `reason_name`, a colon and `reason`.
void SHOW_FAILURE_NAMING(const char* message, const char* name, const char* reason_name,
                         const char* reason);
