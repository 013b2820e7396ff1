// The filter kernel: removes colour codes and low control bytes from one block in place.
#pragma once

// Filters the first `bytes_read` bytes of `buffer` in place and returns how many remain. Drops a
// 0x03 with the byte after it, and every byte below 0x10 except LF. `advance_delete` carries a
// colour code split across blocks: on entry 1 means the first byte is the code character of a 0x03
// that ended the block before; on return it is 1 when this block ended in such a 0x03.
int STRIP_BLOCK(unsigned char* buffer, int bytes_read, int& advance_delete);

// A function with the contract of STRIP_BLOCK.
using STRIP_BLOCK_FUNCTION = int (*)(unsigned char* buffer, int bytes_read, int& advance_delete);

// The kernel STRIP_BLOCK runs on this processor, for a loop that calls it for every block and
// would rather not pass through STRIP_BLOCK each time.
STRIP_BLOCK_FUNCTION STRIP_BLOCK_KERNEL();

// The plain byte-at-a-time kernel with the same contract as STRIP_BLOCK: the reference that any
// faster kernel must agree with, byte for byte and in `advance_delete`.
int STRIP_BLOCK_SCALAR(unsigned char* buffer, int bytes_read, int& advance_delete);
