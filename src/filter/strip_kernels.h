// The filter kernels behind STRIP_BLOCK: the plain reference, the SIMD ones for x86-64, and the
// choice among them by what the processor offers.
#pragma once

#include <span>

// A kernel: the contract of STRIP_BLOCK.
using STRIP_KERNEL_FUNCTION = int (*)(unsigned char* buffer, int bytes_read, int& advance_delete);

// A kernel and the name it goes by in tests and benchmarks.
struct STRIP_KERNEL {
  const char* name;
  STRIP_KERNEL_FUNCTION function;
};

// Every kernel this processor can run, the plain reference first and the one STRIP_BLOCK uses
// last.
std::span<const STRIP_KERNEL> STRIP_KERNELS();

// Finishes a block the plain way from the middle: `read` is the next byte to look at, `write`
// where the next kept byte goes (write <= read), and `skip_next` tells that the byte at `read`
// is the code character of a 0x03 just before it. Returns the bytes kept in the whole block and
// sets `advance_delete` as STRIP_BLOCK does.
int STRIP_BLOCK_FINISH(unsigned char* buffer, int read, int write, int bytes_read, bool skip_next,
                       int& advance_delete);

#if defined(__x86_64__)
// The kernel for every x86-64 processor: SSE2 finds the bytes to drop, 64 at a time.
int STRIP_BLOCK_SSE2(unsigned char* buffer, int bytes_read, int& advance_delete);

// The kernel for processors with AVX2 (see CPU_HAS_AVX2): 64 bytes at a time, compacted with
// byte shuffles. Must not be called elsewhere.
int STRIP_BLOCK_AVX2(unsigned char* buffer, int bytes_read, int& advance_delete);
#endif
