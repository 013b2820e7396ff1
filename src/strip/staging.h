// Staging of the output in a fast directory (a RAM drive) before it is copied to its destination.
#pragma once

#include "platform/file_times.h"
#include "platform/files.h"
#include "strip/file_copy.h"

// The staging directory: a prefix of the staged name, or, when it names an existing directory
// without its trailing separator, that directory; null when staging is off.
extern const char* TEMP_PATH;

// The staging directory that the third argument or, without one, the value of "TEMP"
// (`temp_value`, null when undefined) calls for: null for "NORAM" in any case or when neither is
// there, and null when the output is standard output ("-") or names something that is not a
// regular file (a device, a FIFO), which have nothing to copy back to; the "TEMP" value loses
// its leading blanks.
const char* STAGING_DIRECTORY(int argc, char** argv, const char* temp_value);

// The same choice from its parts: `output_filename` the output (null for a run of several files,
// none of which is standard output), `staging_argument` the third argument or its equal given as
// an option (null for none).
const char* STAGING_DIRECTORY_OF(const char* output_filename, const char* staging_argument,
                                 const char* temp_value);

// Settles TEMP_PATH from the command line and the environment variable "TEMP".
void SETUP_STAGING(int argc, char** argv);

// Settles TEMP_PATH from the parts STAGING_DIRECTORY_OF takes and the variable "TEMP".
void SETUP_STAGING_OF(const char* output_filename, const char* staging_argument);

// Creates the staged file exclusively (never through an existing entry, mode 0600) in the
// staging directory under the first free temporary name, whose full name it leaves in
// `output_filename2`. The staging directory is TEMP_PATH as a prefix, or, when TEMP_PATH names
// an existing directory without a trailing separator, that directory. Returns a handle for
// writing it, which the caller closes, or -1 when it cannot be made (the name too long, every
// serial taken, or the directory unusable). The staging keeps a handle of its own, through which
// the copy back reads what was written. Every failure sets errno to its reason.
int CREATE_STAGED_FILE(char (&output_filename2)[FILE_NAME_MAX]);

// What became of the staged file in the copy back.
enum class STAGED_FILE_FATE {
  REMOVED,      // removed, or gone by other hands with no name left anywhere
  LEFT,         // still under its name: kept (a failed copy) or not removable (a good one)
  NOT_AT_NAME,  // its name leads elsewhere now (moved, or replaced), and the file lives on
};

struct COPY_BACK_RESULT {
  COPY_RESULT copy;  // what the copy did; a destination that is the staged file counts as copied
  STAGED_FILE_FATE staged;
};

// Copies the staged file, read through the staging's own handle from its start, to
// `output_filename`, then removes its name (only while that still leads to it) and closes it. A
// destination that might be the staged file, its identity unknown, is not copied to (the copy
// would cut the staged file first): that copy fails, with the errno of the look at it, 0 when no
// call failed. When the copy does not complete, the staged file is kept, being then the only
// whole copy of the stripped text. A first interruption waits until the copy is over; a second
// ends the run at once and keeps the staged file. `times`, when not null, are given to the
// destination after its last byte (to the staged file, when that is the destination); a failure
// to give them leaves the copy whole and is told in `copy.times_error`.
COPY_BACK_RESULT COPY_BACK_STAGED_FILE(const char* output_filename2, const char* output_filename,
                                       const FILE_TIMES* times = nullptr);

// Deletes a staged file that will not be copied (the stripping failed), while its name still
// leads to it, and tells what became of it: LEFT when its removal failed.
STAGED_FILE_FATE DISCARD_STAGED_FILE(const char* output_filename2);

// Async-signal-safe, for the interruption that ends the run: removes the staged file, if one is
// being written at the moment, except during the copy back, when it is kept. Gives the kept
// file's name, or null; also for one put off until the end of a copy back that failed and kept it.
const char* FINISH_STAGING_ON_SIGNAL();

// Async-signal-safe, after FINISH_STAGING_ON_SIGNAL: the name of the staged file its removal
// left behind, or null; `at_name` is true when the file is still there, false when the name no
// longer leads to it (moved or replaced by others) and it lives on elsewhere.
const char* STAGED_FILE_LEFT_ON_SIGNAL(bool& at_name);
// Async-signal-safe, for an interruption put off until the end of a copy back: the destination's
// name when that copy made it whole, else null.
const char* COPIED_OUTPUT_ON_SIGNAL();
