// Staging of the output in a fast directory (a RAM drive) before it is copied to its destination.
#pragma once

#include "platform/files.h"

// The staging directory, used as a plain prefix of the staged name; null when staging is off.
extern const char* TEMP_PATH;

// The staging directory that the third argument or, without one, the value of "TEMP"
// (`temp_value`, null when undefined) calls for: null for "NORAM" in any case or when neither is
// there, and null when the output is standard output ("-"), which has nothing to copy back to;
// the "TEMP" value loses its leading blanks.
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

// Creates the staged file exclusively (never through an existing entry, mode 0600) as TEMP_PATH
// followed by the first free temporary name, whose name it leaves in `output_filename2`.
// Returns its handle, open for writing, or -1 when it cannot be made (the name too long,
// every serial taken, or the directory unusable).
int CREATE_STAGED_FILE(char (&output_filename2)[FILE_NAME_MAX]);

// Copies the staged file to `output_filename` and deletes it. When the copy does not complete,
// the staged file is kept, being then the only whole copy of the stripped text, and false is
// returned. Interruptions that end the run wait until the copy is over.
bool COPY_BACK_STAGED_FILE(const char* output_filename2, const char* output_filename);

// Deletes a staged file that will not be copied (the stripping failed).
void DISCARD_STAGED_FILE(const char* output_filename2);

// Async-signal-safe: removes the staged file, if one is being written at the moment; for the
// interruption that ends the run.
void REMOVE_STAGED_FILE_ON_SIGNAL();
