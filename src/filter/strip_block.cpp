// The filter kernel: the plain byte-at-a-time reference, and STRIP_BLOCK, which runs the fastest
// kernel this processor can run.
#include "filter/strip_block.h"

#include "filter/byte_class.h"
#include "filter/kernel_choice.h"
#include "filter/strip_kernels.h"

namespace {

// The byte-at-a-time loop from `read` (a byte to look at, not a pending code character) to the
// end of the block, kept bytes going to `write`.
int STRIP_FROM(unsigned char* buffer, int read, int write, int bytes_read, int& advance_delete) {
  advance_delete = 0;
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

}  // namespace

int STRIP_BLOCK_SCALAR(unsigned char* buffer, int bytes_read, int& advance_delete) {
  if (bytes_read <= 0) return 0;  // nothing to drop from yet: a pending code character waits

  int read = 0;
  int write = 0;
  if (advance_delete != 0) {
    read = 1;  // the code character of a code split across blocks
  } else {
    // Until the first byte to drop, kept bytes are already in place and need no copy.
    while (read < bytes_read && BYTE_CLASS_TABLE[buffer[read]] == BYTE_KEEP) ++read;
    write = read;
  }
  return STRIP_FROM(buffer, read, write, bytes_read, advance_delete);
}

int STRIP_BLOCK_FINISH(unsigned char* buffer, int read, int write, int bytes_read, bool skip_next,
                       int& advance_delete) {
  if (skip_next) {
    if (read == bytes_read) {
      advance_delete = 1;  // the code character is still to come, in the next block
      return write;
    }
    ++read;
  }
  return STRIP_FROM(buffer, read, write, bytes_read, advance_delete);
}

std::span<const STRIP_KERNEL> STRIP_KERNELS() {
#if defined(__x86_64__)
  return VERSIONS_THIS_PROCESSOR_RUNS<STRIP_KERNEL>(
      {"scalar", STRIP_BLOCK_SCALAR}, {"sse2", STRIP_BLOCK_SSE2}, {"avx2", STRIP_BLOCK_AVX2});
#else
  return VERSIONS_THIS_PROCESSOR_RUNS<STRIP_KERNEL>({"scalar", STRIP_BLOCK_SCALAR});
#endif
}

STRIP_BLOCK_FUNCTION STRIP_BLOCK_KERNEL() {
  // Chosen on the first call.
  static const STRIP_BLOCK_FUNCTION chosen = STRIP_KERNELS().back().function;
  return chosen;
}

int STRIP_BLOCK(unsigned char* buffer, int bytes_read, int& advance_delete) {
  return STRIP_BLOCK_KERNEL()(buffer, bytes_read, advance_delete);
}
