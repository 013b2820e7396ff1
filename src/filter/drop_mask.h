// The bit arithmetic shared by the SIMD kernels: from the positions of the bytes below 0x10 and
// of the 0x03 bytes in 64 input bytes, which of the 64 bytes the filter drops.
#pragma once

#include <cstdint>

// Bit i of each mask stands for byte i of a 64-byte group.
struct DROP_MASK {
  uint64_t drop;   // the bytes the filter removes
  uint64_t carry;  // 1 when byte 63 starts a colour code, so the next group's byte 0 goes too
};

// `low` marks the bytes below 0x10 other than LF, `lead` the 0x03 bytes among them, and `carry`
// (0 or 1) a byte 0 that is the code character of a 0x03 before the group.
//
// A 0x03 starts a colour code unless it is itself the code character of the 0x03 just before
// it. So in a run of 0x03 bytes the first, third, fifth... start codes: the ones at the same
// parity as the run's first byte. Adding the even run starts to the run bits clears exactly the
// runs that start at an even place (the carry runs through each of them and out past its end),
// which tells the two kinds of run apart without a loop.
inline DROP_MASK DROP_MASK_OF(uint64_t low, uint64_t lead, uint64_t carry) {
  // The common case: no 0x03 comes right after another or after a carried lead, so every 0x03
  // starts a code. Text hardly ever has a 0x03 for a code character.
  const uint64_t code_characters = lead << 1 | carry;
  if ((lead & code_characters) == 0) return {low | code_characters, lead >> 63};

  constexpr uint64_t even = 0x5555555555555555ull;
  const uint64_t runs = lead & ~carry;  // a code character never starts a code
  const uint64_t starts = runs & ~(runs << 1);
  const uint64_t even_runs = runs & ~(runs + (starts & even));
  const uint64_t starting = (even_runs & even) | (runs & ~even_runs & ~even);
  return {low | (starting << 1) | carry, starting >> 63};
}
