// The UTF-8 writer: runs of bytes from space to '~' and LF copied 16 at a time, every other byte
// through its glyph's slot.
#include "filter/utf8_writer.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tables/cp437_glyphs.h"

namespace {

// Each byte's glyph in a slot of its own; LF stays LF, as the line-end step after it wants.
struct GLYPH_SLOTS {
  TEXT_SLOT glyph[256];
};

const GLYPH_SLOTS& SLOTS() {
  static const GLYPH_SLOTS slots = [] {
    GLYPH_SLOTS made{};
    for (int value = 0; value < 256; ++value) {
      const char* glyph = value == '\n' ? "\n" : CP437_GLYPH(static_cast<std::uint8_t>(value));
      SET_SLOT(made.glyph[value], glyph, std::strlen(glyph));
    }
    return made;
  }();
  return slots;
}

// A byte whose glyph is the byte itself: LF, or from space to '~'.
inline bool IS_ITSELF(unsigned char byte) {
  return byte == '\n' || (byte >= 0x20 && byte < 0x7F);
}

}  // namespace

unsigned char* UTF8_GLYPHS(const unsigned char* kept, std::size_t size, unsigned char* out) {
  const GLYPH_SLOTS& slots = SLOTS();
  const unsigned char* const end = kept + size;
#if defined(__SSE2__)
  // Text is mostly runs of ASCII and line ends: 16 of them go in one store, and a piece stops at
  // its first other byte, which goes through its slot.
  while (end - kept >= 16) {
    const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept));
    // A signed compare: the bytes from 0x80 up are negative, so below 0x20 too.
    const __m128i other = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(piece, _mm_set1_epi8('\n')),
                                                        _mm_cmplt_epi8(piece, _mm_set1_epi8(0x20))),
                                       _mm_cmpeq_epi8(piece, _mm_set1_epi8(0x7F)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(other));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), piece);
    if (mask == 0) {
      out += 16;
      kept += 16;
      continue;
    }
    const auto itself = static_cast<unsigned>(__builtin_ctz(mask));
    out += itself;
    kept += itself;
    out = PUT_SLOT(out, slots.glyph[*kept++]);
  }
#endif
  for (; kept < end; ++kept) {
    if (IS_ITSELF(*kept)) {
      *out++ = *kept;
    } else {
      out = PUT_SLOT(out, slots.glyph[*kept]);
    }
  }
  return out;
}
