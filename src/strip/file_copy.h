// The copy back of a staged output to its destination.
#pragma once

// What a copy did.
struct COPY_RESULT {
  bool copied;               // every byte reached the destination, and its close went well
  bool destination_removed;  // the copy failed and its cut destination was removed
  int error;                 // the errno of the call that failed, 0 when none did
  bool destination_failed;   // that call was on the destination (else a read of `infile`)
};

// Copies the open file `infile` from its start byte for byte to `output_file` (created as an
// ordinary writable file, or cut to zero length) in 32768-byte blocks. `infile` stays open. When
// the copy fails once the destination has been cut, the incomplete destination is removed (if
// it is a regular file the name still leads to).
COPY_RESULT FILECOPY(int infile, const char* output_file);
