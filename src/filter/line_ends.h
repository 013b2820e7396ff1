// The LF to CR LF translation of the output layer: a plain version, SIMD versions for x86-64, and
// the choice among them by what the processor offers; and the way back, for LF line ends.
#pragma once

#include <cstddef>
#include <span>

// Copies `size` bytes to `out`, each LF as CR LF, and returns the place after the last byte
// stored. `out` needs room for 2 * size bytes; the faster versions may write scratch bytes past
// the returned place, never past that room. `out` and `bytes` must not overlap.
unsigned char* STORE_CR_LF(unsigned char* out, const unsigned char* bytes, std::size_t size);

// A translation with the contract of STORE_CR_LF.
using STORE_CR_LF_FUNCTION = unsigned char* (*)(unsigned char* out, const unsigned char* bytes,
                                                std::size_t size);

// A translation and the name it goes by in tests and benchmarks.
struct LINE_END_VERSION {
  const char* name;
  STORE_CR_LF_FUNCTION function;
};

// Every version this processor can run, the plain reference first and the one STORE_CR_LF uses
// last.
std::span<const LINE_END_VERSION> LINE_END_VERSIONS();

// Turns each CR LF among the `size` bytes at `bytes` into LF alone, in place, and returns how
// many bytes remain. A CR not followed by LF stays.
std::size_t LF_ALONE(unsigned char* bytes, std::size_t size);
