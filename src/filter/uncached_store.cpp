// Uncached stores: SSE2's non-temporal stores, part of the x86-64 baseline; a copy elsewhere.
#include "filter/uncached_store.h"

#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

void STORE_LINES_UNCACHED(unsigned char* out, const unsigned char* lines, std::size_t size) {
#if defined(__x86_64__)
  for (std::size_t at = 0; at < size; at += CACHE_LINE) {
    const auto* from = reinterpret_cast<const __m128i*>(lines + at);
    auto* to = reinterpret_cast<__m128i*>(out + at);
    // A line's four stores together, so that the processor sends it out whole.
    const __m128i first = _mm_load_si128(from);
    const __m128i second = _mm_load_si128(from + 1);
    const __m128i third = _mm_load_si128(from + 2);
    const __m128i fourth = _mm_load_si128(from + 3);
    _mm_stream_si128(to, first);
    _mm_stream_si128(to + 1, second);
    _mm_stream_si128(to + 2, third);
    _mm_stream_si128(to + 3, fourth);
  }
#else
  std::memcpy(out, lines, size);
#endif
}

void UNCACHED_STORES_DONE() {
#if defined(__x86_64__)
  _mm_sfence();
#endif
}
