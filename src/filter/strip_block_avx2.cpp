// The AVX2 filter kernel: vector compares find the bytes to drop in 64-byte groups, and byte
// shuffles from a table close the gaps eight bytes at a time.
#include "filter/strip_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "filter/cpu_features.h"
#include "filter/drop_mask.h"

namespace {

// For each pattern of kept bytes among eight, the shuffle that gathers them to the front: the
// kept bytes' indexes in order, `offset` added (8 for the upper half of a 16-byte lane), and the
// unused places 0x80, which a shuffle turns into zero.
constexpr std::array<uint64_t, 256> SHUFFLES_FOR(unsigned offset) {
  std::array<uint64_t, 256> table{};
  for (unsigned keep = 0; keep < 256; ++keep) {
    uint64_t order = 0;
    unsigned place = 0;
    for (unsigned at = 0; at < 8; ++at) {
      if ((keep >> at) & 1) order |= static_cast<uint64_t>(at + offset) << (8 * place++);
    }
    for (; place < 8; ++place) order |= uint64_t{0x80} << (8 * place);
    table[keep] = order;
  }
  return table;
}

alignas(64) constexpr std::array<uint64_t, 256> LOWER_SHUFFLES = SHUFFLES_FOR(0);
alignas(64) constexpr std::array<uint64_t, 256> UPPER_SHUFFLES = SHUFFLES_FOR(8);

// Stores the bytes of `lane` whose bits are set in `keep` (16 bits) at `out`, in order, and
// returns the place after them. It writes up to 16 bytes from `out` on: in place, with `out` at
// or below the lane's own bytes, nothing past them.
VORNSTRIP_AVX2 inline unsigned char* COMPACT_LANE(unsigned char* out, __m128i lane, unsigned keep) {
  const unsigned lower = keep & 0xFF;
  const unsigned upper = (keep >> 8) & 0xFF;
  const __m128i order = _mm_set_epi64x(static_cast<long long>(UPPER_SHUFFLES[upper]),
                                       static_cast<long long>(LOWER_SHUFFLES[lower]));
  const __m128i packed = _mm_shuffle_epi8(lane, order);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
  out += __builtin_popcount(lower);
  _mm_storeh_pi(reinterpret_cast<__m64*>(out), _mm_castsi128_ps(packed));
  return out + __builtin_popcount(upper);
}

// The 32 bits of `mask`'s bytes' top bits.
VORNSTRIP_AVX2 inline uint64_t BITS(__m256i mask) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(mask));
}

// The bytes below 0x10 other than LF, as 0x80 in their places. A saturating add of 0x70 sets
// the top bit of every byte from 0x10 up, which makes the shuffle give 0 for it, and leaves the
// low four bits of the others as the index into a table that marks all but LF.
VORNSTRIP_AVX2 inline __m256i LOW_BYTES(__m256i bytes) {
  const __m256i marks = _mm256_setr_epi8(
      -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 0, -128, -128, -128, -128, -128,
      -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 0, -128, -128, -128, -128, -128);
  return _mm256_shuffle_epi8(marks, _mm256_adds_epu8(bytes, _mm256_set1_epi8(0x70)));
}

}  // namespace

VORNSTRIP_AVX2 int STRIP_BLOCK_AVX2(unsigned char* buffer, int bytes_read, int& advance_delete) {
  if (bytes_read <= 0) return 0;  // nothing to drop from yet: a pending code character waits

  const __m256i code_lead = _mm256_set1_epi8(0x03);
  uint64_t carry = advance_delete != 0 ? 1 : 0;
  int read = 0;
  int write = 0;
  for (; read + 64 <= bytes_read; read += 64) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buffer + read));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buffer + read + 32));
    const uint64_t low = BITS(LOW_BYTES(first)) | BITS(LOW_BYTES(second)) << 32;
    const uint64_t leads = BITS(_mm256_cmpeq_epi8(first, code_lead)) |
                           BITS(_mm256_cmpeq_epi8(second, code_lead)) << 32;
    const DROP_MASK mask = DROP_MASK_OF(low, leads, carry);
    carry = mask.carry;
    if (mask.drop == 0) {
      // All 64 stay; the stores land at or below the group, which is already loaded.
      if (write != read) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(buffer + write), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(buffer + write + 32), second);
      }
      write += 64;
      continue;
    }
    if (mask.drop == ~uint64_t{0}) continue;
    const uint64_t keep = ~mask.drop;
    unsigned char* out = buffer + write;
    out = COMPACT_LANE(out, _mm256_castsi256_si128(first), static_cast<unsigned>(keep));
    out = COMPACT_LANE(out, _mm256_extracti128_si256(first, 1), static_cast<unsigned>(keep >> 16));
    out = COMPACT_LANE(out, _mm256_castsi256_si128(second), static_cast<unsigned>(keep >> 32));
    out = COMPACT_LANE(out, _mm256_extracti128_si256(second, 1), static_cast<unsigned>(keep >> 48));
    write = static_cast<int>(out - buffer);
  }
  return STRIP_BLOCK_FINISH(buffer, read, write, bytes_read, carry != 0, advance_delete);
}

#endif
