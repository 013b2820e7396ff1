// The copy back of a staged output to its destination.
#pragma once

#include "platform/file_times.h"
#include "platform/files.h"
#include "strip/incomplete_output.h"

// What a copy did.
struct COPY_RESULT {
  bool copied;               // every byte reached the destination, and its close went well
  bool destination_removed;  // the copy failed and its cut destination was removed
  SYSTEM_ERROR error;        // the error of the call that failed; 0 when none did
  bool destination_failed;   // that call was on the destination (else a read of `infile`)
  // What became of the cut destination of a failed copy, and where (the name lasts until the
  // next WATCH_OUTPUT).
  INCOMPLETE_OUTPUT destination{INCOMPLETE_FATE::LEFT_ALONE, nullptr, {}};
  // A whole copy whose times could not be set: the error of that call; 0 when none failed.
  SYSTEM_ERROR times_error{};
};

// Copies the open file `infile` from its start byte for byte to `output_file` (created as an
// ordinary writable file, or cut to zero length) in 32768-byte blocks. `infile` stays open. When
// the copy fails once the destination has been cut, the incomplete destination is removed (if
// it is a regular file the name, or where it led through its links, still leads to). `times`,
// when not null, are given to the destination after its last byte and before its close.
COPY_RESULT FILECOPY(int infile, const char* output_file, const FILE_TIMES* times = nullptr);
