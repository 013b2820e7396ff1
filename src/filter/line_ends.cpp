// LF to CR LF translation. Lines are tens of bytes long, so a library call per line (memchr,
// memcpy) costs more than the copy, and a branch per LF is mispredicted at every line end: the
// SIMD versions store a whole vector at a time and fold a single LF in it into the store.
#include "filter/line_ends.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "filter/kernel_choice.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The plain version: the run up to each LF in one copy, then CR LF.
unsigned char* STORE_CR_LF_PLAIN(unsigned char* out, const unsigned char* bytes, std::size_t size) {
  const unsigned char* const end = bytes + size;
  while (bytes < end) {
    const auto* lf = static_cast<const unsigned char*>(std::memchr(bytes, '\n', end - bytes));
    const std::size_t run = (lf != nullptr ? lf : end) - bytes;
    std::memcpy(out, bytes, run);
    out += run;
    bytes += run;
    if (lf != nullptr) {
      *out++ = '\r';
      *out++ = '\n';
      ++bytes;
    }
  }
  return out;
}

#if defined(__x86_64__)

// Byte by byte, for pieces with several LFs close together.
inline unsigned char* BYTES_CR_LF(unsigned char* out, const unsigned char* bytes,
                                  std::size_t size) {
  for (const unsigned char* const end = bytes + size; bytes < end; ++bytes) {
    if (*bytes == '\n') *out++ = '\r';
    *out++ = *bytes;
  }
  return out;
}

// The bits set in a 16-bit value, without the POPCNT instruction of later processors.
inline int BITS_SET_16(unsigned value) {
  int count = 0;
  for (; value != 0; value &= value - 1) ++count;
  return count;
}

// 0xFF from place 33 on: the vector loaded from AFTER_PLACE + 32 - at marks the places after
// `at`, for `at` from 0 to 32.
alignas(32) constexpr std::array<unsigned char, 96> AFTER_PLACE = [] {
  std::array<unsigned char, 96> places{};
  for (std::size_t place = 33; place < places.size(); ++place) places[place] = 0xFF;
  return places;
}();

// Translates the 16 bytes at `bytes` to `out` and returns the place after them; reads nothing
// outside the 16 and writes at most 17. With one LF, at place `at`, that LF turns into the CR
// (LF ^ 0x07) and every byte after it is taken from one place lower, a byte shift of the whole
// vector.
inline unsigned char* STEP_16(unsigned char* out, const unsigned char* bytes) {
  const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i is_lf = _mm_cmpeq_epi8(piece, _mm_set1_epi8('\n'));
  const auto line_feeds = static_cast<unsigned>(_mm_movemask_epi8(is_lf));
  if ((line_feeds & (line_feeds - 1)) != 0) return BYTES_CR_LF(out, bytes, 16);
  const int at = __builtin_ctz(line_feeds | 0x10000);  // 16 when there is no LF
  const __m128i with_cr = _mm_xor_si128(piece, _mm_and_si128(is_lf, _mm_set1_epi8('\n' ^ '\r')));
  const __m128i moved = _mm_slli_si128(piece, 1);
  const __m128i after =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(AFTER_PLACE.data() + 32 - at));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_or_si128(_mm_andnot_si128(after, with_cr), _mm_and_si128(after, moved)));
  out[16] = bytes[15];  // pushed out of the vector by the LF; scratch when there is none
  return out + 16 + (line_feeds != 0 ? 1 : 0);
}

unsigned char* STORE_CR_LF_SSE2(unsigned char* out, const unsigned char* bytes, std::size_t size) {
  if (size < 16) return BYTES_CR_LF(out, bytes, size);
  const unsigned char* const end = bytes + size;
  for (; end - bytes >= 16; bytes += 16) out = STEP_16(out, bytes);
  if (bytes == end) return out;
  // The last few bytes: step back to the final 16 and translate them again from the place
  // their first byte went to, so the bytes already stored are only stored once more.
  const unsigned char* const last = end - 16;
  const auto overlap = static_cast<unsigned>(bytes - last);
  const auto line_feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(last)), _mm_set1_epi8('\n'))));
  out -= overlap + BITS_SET_16(line_feeds & ((1u << overlap) - 1));
  return STEP_16(out, last);
}

// STEP_16 for 32 bytes: reads nothing outside the 32 and writes at most 33.
VORNSTRIP_AVX2 inline unsigned char* STEP_32(unsigned char* out, const unsigned char* bytes) {
  const __m256i piece = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i is_lf = _mm256_cmpeq_epi8(piece, _mm256_set1_epi8('\n'));
  const auto line_feeds = static_cast<uint32_t>(_mm256_movemask_epi8(is_lf));
  if ((line_feeds & (line_feeds - 1)) != 0) return BYTES_CR_LF(out, bytes, 32);
  const int at = __builtin_ctzll(uint64_t{line_feeds} | uint64_t{1} << 32);  // 32: no LF
  const __m256i with_cr =
      _mm256_xor_si256(piece, _mm256_and_si256(is_lf, _mm256_set1_epi8('\n' ^ '\r')));
  // One place up across the two lanes: the upper lane takes the last byte of the lower one.
  const __m256i moved =
      _mm256_alignr_epi8(piece, _mm256_permute2x128_si256(piece, piece, 0x08), 15);
  const __m256i after =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(AFTER_PLACE.data() + 32 - at));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(with_cr, moved, after));
  out[32] = bytes[31];  // pushed out of the vector by the LF; scratch when there is none
  return out + 32 + (line_feeds != 0 ? 1 : 0);
}

VORNSTRIP_AVX2 unsigned char* STORE_CR_LF_AVX2(unsigned char* out, const unsigned char* bytes,
                                               std::size_t size) {
  if (size < 32) return STORE_CR_LF_SSE2(out, bytes, size);
  const unsigned char* const end = bytes + size;
  for (; end - bytes >= 32; bytes += 32) out = STEP_32(out, bytes);
  if (bytes == end) return out;
  // As in STORE_CR_LF_SSE2: the last 32 bytes again, from where the first of them went.
  const unsigned char* const last = end - 32;
  const auto overlap = static_cast<unsigned>(bytes - last);
  const auto line_feeds = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(last)), _mm256_set1_epi8('\n'))));
  out -= overlap + __builtin_popcount(line_feeds & ((uint32_t{1} << overlap) - 1));
  return STEP_32(out, last);
}

#endif

}  // namespace

std::span<const LINE_END_VERSION> LINE_END_VERSIONS() {
#if defined(__x86_64__)
  return VERSIONS_THIS_PROCESSOR_RUNS<LINE_END_VERSION>(
      {"plain", STORE_CR_LF_PLAIN}, {"sse2", STORE_CR_LF_SSE2}, {"avx2", STORE_CR_LF_AVX2});
#else
  return VERSIONS_THIS_PROCESSOR_RUNS<LINE_END_VERSION>({"plain", STORE_CR_LF_PLAIN});
#endif
}

unsigned char* STORE_CR_LF(unsigned char* out, const unsigned char* bytes, std::size_t size) {
  // Chosen on the first call; each piece then pays one indirect call.
  static const STORE_CR_LF_FUNCTION chosen = LINE_END_VERSIONS().back().function;
  return chosen(out, bytes, size);
}

std::size_t LF_ALONE(unsigned char* bytes, std::size_t size) {
  // The converters' text has a CR only at each line end, so a search for it skips whole lines.
  const unsigned char* const end = bytes + size;
  unsigned char* kept = bytes;
  const unsigned char* from = bytes;
  while (from < end) {
    const auto* cr = static_cast<const unsigned char*>(std::memchr(from, '\r', end - from));
    const unsigned char* const stop = cr == nullptr ? end : cr + 1;
    const bool line_end = cr != nullptr && stop < end && *stop == '\n';
    const std::size_t run = static_cast<std::size_t>((line_end ? cr : stop) - from);
    std::memmove(kept, from, run);
    kept += run;
    from = stop;
  }
  return static_cast<std::size_t>(kept - bytes);
}
