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
// from the colour table; LF calls `on_line_end()`; every other byte below 0x10 is dropped; each
// run of bytes from 0x10 up calls `on_glyphs(first, count, attribute)`, so that a writer looks at
// the attribute once a run. A 0x03 at the very end of the input simply leaves `code_pending` set:
// it goes alone.
template <class GLYPHS_FUNCTION, class LINE_END_FUNCTION>
inline void WALK_COLOURS(COLOUR_WALK& walk, const unsigned char* bytes, std::size_t size,
                         GLYPHS_FUNCTION&& on_glyphs, LINE_END_FUNCTION&& on_line_end) {
  const unsigned char* const end = bytes + size;
  if (bytes < end && walk.code_pending) {
    walk.attribute = COLOUR_ATTRIBUTE(*bytes++);
    walk.code_pending = false;
  }
  while (bytes < end) {
    if (*bytes >= 0x10) {
      const unsigned char* const run = bytes;
      while (++bytes < end && *bytes >= 0x10) {
      }
      on_glyphs(run, static_cast<std::size_t>(bytes - run), walk.attribute);
      continue;
    }
    const unsigned char byte = *bytes++;
    if (byte == '\n') {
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
