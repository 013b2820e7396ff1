// The filter kernel: one linear pass over a block that compacts the kept bytes to its front.
#include "strip/strip_block.h"

#include "strip/byte_class.h"

int STRIP_BLOCK_SCALAR(unsigned char* buffer, int bytes_read, int& advance_delete) {
  if (bytes_read <= 0) return 0;  // nothing to drop from yet: a pending code character waits

  int read = 0;
  int write = 0;
  if (advance_delete != 0) {
    read = 1;  // the code character of a code split across blocks
    advance_delete = 0;
  } else {
    // Until the first byte to drop, kept bytes are already in place and need no copy.
    while (read < bytes_read && BYTE_CLASS_TABLE[buffer[read]] == BYTE_KEEP) ++read;
    write = read;
  }

  while (read < bytes_read) {
    const unsigned char byte = buffer[read];
    switch (BYTE_CLASS_TABLE[byte]) {
      case BYTE_KEEP:
        buffer[write++] = byte;
        ++read;
        break;
      case BYTE_DROP:
        ++read;
        break;
      case BYTE_CODE_LEAD:
        if (read + 1 < bytes_read) {
          read += 2;  // whatever follows is the code character, a 0x03 or an LF included
        } else {
          advance_delete = 1;  // the code character is the first byte of the next block
          ++read;
        }
        break;
    }
  }
  return write;
}

int STRIP_BLOCK(unsigned char* buffer, int bytes_read, int& advance_delete) {
  return STRIP_BLOCK_SCALAR(buffer, bytes_read, advance_delete);
}
