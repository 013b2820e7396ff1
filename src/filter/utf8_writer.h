// The UTF-8 writer: the plain text, each kept byte but LF written as its code page 437 glyph in
// UTF-8, so that no byte of a bulletin reaches a terminal as a control.
#pragma once

#include <cstddef>

#include "filter/colour_walk.h"
#include "filter/text_slot.h"

// One conversion's state, carried from block to block.
struct UTF8_WRITER {
  COLOUR_WALK walk;
  bool lf_alone = false;  // each line ends in LF alone, not CR LF
};

// Room UTF8_CONVERT may need for `size` input bytes: a glyph of three bytes for each (a line end
// takes two at most), and the scratch of a last text slot.
constexpr std::size_t UTF8_ROOM(std::size_t size) {
  return size * 3 + TEXT_SLOT_SIZE;
}

// Starts a conversion whose lines end in LF alone with `lf_alone`, else in CR LF.
void UTF8_START(UTF8_WRITER& writer, bool lf_alone);

// Converts `size` bytes into `out` (UTF8_ROOM(size) bytes of room) and returns the place after
// the last byte written. The bytes kept and dropped are the plain text's.
unsigned char* UTF8_CONVERT(UTF8_WRITER& writer, const unsigned char* bytes, std::size_t size,
                            unsigned char* out);
