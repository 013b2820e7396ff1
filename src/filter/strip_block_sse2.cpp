// The SSE2 filter kernel: vector compares find the bytes to drop in 64-byte groups, groups without
// any are moved whole, and the others are compacted byte by byte without branches.
#include "filter/strip_kernels.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstdint>

#include "filter/drop_mask.h"

int STRIP_BLOCK_SSE2(unsigned char* buffer, int bytes_read, int& advance_delete) {
  if (bytes_read <= 0) return 0;  // nothing to drop from yet: a pending code character waits

  const __m128i fifteen = _mm_set1_epi8(0x0F);
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i code_lead = _mm_set1_epi8(0x03);
  uint64_t carry = advance_delete != 0 ? 1 : 0;
  int read = 0;
  int write = 0;
  for (; read + 64 <= bytes_read; read += 64) {
    __m128i bytes[4];
    uint64_t low = 0;
    uint64_t leads = 0;
    for (int part = 0; part < 4; ++part) {
      bytes[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + read + 16 * part));
      // Unsigned "at most 0x0F": the maximum with 0x0F is 0x0F itself.
      const __m128i below_16 = _mm_cmpeq_epi8(_mm_max_epu8(bytes[part], fifteen), fifteen);
      const __m128i dropped = _mm_andnot_si128(_mm_cmpeq_epi8(bytes[part], line_feed), below_16);
      low |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(dropped)))
             << (16 * part);
      leads |= static_cast<uint64_t>(
                   static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[part], code_lead))))
               << (16 * part);
    }
    const DROP_MASK mask = DROP_MASK_OF(low, leads, carry);
    carry = mask.carry;
    if (mask.drop == 0) {
      // All 64 stay; the stores land at or below the group, which is already loaded.
      if (write != read) {
        for (int part = 0; part < 4; ++part) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + write + 16 * part), bytes[part]);
        }
      }
      write += 64;
      continue;
    }
    if (mask.drop == ~uint64_t{0}) continue;
    alignas(16) unsigned char group[64];
    for (int part = 0; part < 4; ++part) {
      _mm_store_si128(reinterpret_cast<__m128i*>(group + 16 * part), bytes[part]);
    }
    // Every byte is stored where the next kept byte goes and the place advances only past kept
    // ones; a dropped byte is overwritten by the next. The place never passes the byte's own.
    const uint64_t keep = ~mask.drop;
    unsigned char* out = buffer + write;
    for (int at = 0; at < 64; ++at) {
      *out = group[at];
      out += (keep >> at) & 1;
    }
    write = static_cast<int>(out - buffer);
  }
  return STRIP_BLOCK_FINISH(buffer, read, write, bytes_read, carry != 0, advance_delete);
}

#endif
