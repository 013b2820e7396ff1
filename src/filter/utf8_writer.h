// The UTF-8 writer: the plain text's kept bytes, each but LF written as its code page 437 glyph in
// UTF-8, so that no byte of a bulletin reaches a terminal as a control.
#pragma once

#include <cstddef>

#include "filter/text_slot.h"

// Room UTF8_GLYPHS may need for `size` kept bytes: a glyph of three bytes for each, and the
// scratch of a last text slot.
constexpr std::size_t UTF8_ROOM(std::size_t size) {
  return size * 3 + TEXT_SLOT_SIZE;
}

// Writes the `size` bytes at `kept`, the filter kernel's output, into `out` (UTF8_ROOM(size) bytes
// of room): each LF as it is, every other byte as its glyph. Returns the place after the last
// byte written; the bytes after it are scratch.
unsigned char* UTF8_GLYPHS(const unsigned char* kept, std::size_t size, unsigned char* out);
