// The walk over a colour-coded text that the converters share: the stripper's byte rule, but
// keeping what the codes and the bytes mean instead of only dropping the codes.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "filter/byte_class.h"
#include "tables/colour_table.h"

// What the walk carries from one block to the next.
struct COLOUR_WALK {
  std::uint8_t attribute = NORMAL_ATTRIBUTE;  // the attribute in force: text before a code is grey
  bool code_pending = false;                  // the last block ended in a 0x03: its code comes next
};

// The bytes from 0x20 to 0x7E that a writer copies as they are, at the start of the 16 at `bytes`
// (0 to 16). Every other byte is special: below 0x20, DEL and from 0x80 up (their glyphs differ
// from the byte), and with `MARKUP` also &, < and >.
template <bool MARKUP>
inline unsigned PLAIN_PREFIX_16(const unsigned char* bytes) {
#if defined(__SSE2__)
  const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // A signed compare: the bytes from 0x80 up are negative, so below 0x20 too.
  __m128i special = _mm_or_si128(_mm_cmplt_epi8(piece, _mm_set1_epi8(0x20)),
                                 _mm_cmpeq_epi8(piece, _mm_set1_epi8(0x7F)));
  if constexpr (MARKUP) {
    special = _mm_or_si128(special, _mm_cmpeq_epi8(piece, _mm_set1_epi8('&')));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(piece, _mm_set1_epi8('<')));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(piece, _mm_set1_epi8('>')));
  }
  return static_cast<unsigned>(
      __builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(special)) | 0x10000u));
#else
  unsigned plain = 0;
  while (plain < 16 && bytes[plain] >= 0x20 && bytes[plain] < 0x7F &&
         !(MARKUP && (bytes[plain] == '&' || bytes[plain] == '<' || bytes[plain] == '>'))) {
    ++plain;
  }
  return plain;
#endif
}

// Walks `size` bytes: a 0x03 and the byte after it (in this block or the next) set the attribute
// from the colour table; LF calls `on_line_end()`; every other byte below 0x10 is dropped; each
// byte from 0x10 up is a glyph in the attribute in force. Before glyphs `on_run(attribute)` is
// called; then a piece of plain bytes (see PLAIN_PREFIX_16) goes to `on_plain(first, count)`,
// which may read 16 bytes from `first`, and every other glyph to `on_glyph(byte)`. A 0x03 at the
// very end of the input simply leaves `code_pending` set: it goes alone.
template <bool MARKUP, class RUN_FUNCTION, class PLAIN_FUNCTION, class GLYPH_FUNCTION,
          class LINE_END_FUNCTION>
inline void WALK_COLOURS(COLOUR_WALK& walk, const unsigned char* bytes, std::size_t size,
                         RUN_FUNCTION&& on_run, PLAIN_FUNCTION&& on_plain,
                         GLYPH_FUNCTION&& on_glyph, LINE_END_FUNCTION&& on_line_end) {
  const unsigned char* const end = bytes + size;
  // Kept in a register: the writers' byte stores could otherwise alias `walk`.
  std::uint8_t attribute = walk.attribute;
  if (bytes < end && walk.code_pending) {
    attribute = COLOUR_ATTRIBUTE(*bytes++);
    walk.code_pending = false;
  }
  while (bytes < end) {
    // Text is mostly plain bytes between codes: they go a piece at a time, not byte by byte.
    if (end - bytes >= 16) {
      const unsigned plain = PLAIN_PREFIX_16<MARKUP>(bytes);
      if (plain > 0) {
        on_run(attribute);
        on_plain(bytes, plain);
        bytes += plain;
        // A piece shorter than 16 stops at a special byte: that one is taken below at once.
        if (plain == 16 || bytes == end) continue;
      }
    }
    const unsigned char byte = *bytes++;
    if (byte >= 0x10) {
      on_run(attribute);
      on_glyph(byte);
    } else if (byte == '\n') {
      on_line_end();
    } else if (byte == COLOUR_CODE_LEAD) {
      if (bytes == end) {
        walk.code_pending = true;
      } else {
        attribute = COLOUR_ATTRIBUTE(*bytes++);
      }
    }
  }
  walk.attribute = attribute;
}
