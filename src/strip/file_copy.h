// The copy back of a staged output to its destination.
#pragma once

// Copies the file `input_file` byte for byte to `output_file` (created as an ordinary writable
// file, or cut to zero length) in 32768-byte blocks. True only when every byte reached the
// destination: both opened, every read and write complete, the destination closed without error.
bool FILECOPY(const char* input_file, const char* output_file);
