// The walk over a colour-coded text that the converters share: the stripper's byte rule, but
// keeping what the codes and the bytes mean instead of only dropping the codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/byte_class.h"
#include "tables/colour_table.h"

// What the walk carries from one block to the next.
struct COLOUR_WALK {
  std::uint8_t attribute = NORMAL_ATTRIBUTE;  // the attribute in force: text before a code is grey
  bool code_pending = false;                  // the last block ended in a 0x03: its code comes next
};

// Walks `size` bytes: a 0x03 and the byte after it (in this block or the next) set the attribute
// from the colour table; LF calls `on_line_end()`; every other byte below 0x10 is dropped; every
// byte from 0x10 up calls `on_glyph(byte, attribute)`. A 0x03 at the very end of the input simply
// leaves `code_pending` set: it goes alone.
template <class GLYPH_FUNCTION, class LINE_END_FUNCTION>
inline void WALK_COLOURS(COLOUR_WALK& walk, const unsigned char* bytes, std::size_t size,
                         GLYPH_FUNCTION&& on_glyph, LINE_END_FUNCTION&& on_line_end) {
  const unsigned char* const end = bytes + size;
  if (bytes < end && walk.code_pending) {
    walk.attribute = COLOUR_ATTRIBUTE(*bytes++);
    walk.code_pending = false;
  }
  while (bytes < end) {
    const unsigned char byte = *bytes++;
    if (byte >= 0x10) {
      on_glyph(byte, walk.attribute);
    } else if (byte == '\n') {
      on_line_end();
    } else if (byte == COLOUR_CODE_LEAD) {
      if (bytes == end) {
        walk.code_pending = true;
      } else {
        walk.attribute = COLOUR_ATTRIBUTE(*bytes++);
      }
    }
  }
}
