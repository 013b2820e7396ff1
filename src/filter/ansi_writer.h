// The ANSI writer: a colour-coded text as text with ECMA-48 SGR colours, for terminals (UTF-8)
// or for the art tools that read code page 437 .ANS files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/colour_walk.h"
#include "filter/text_slot.h"
#include "tables/attribute_sgr.h"

// How the glyphs are written.
enum class ANSI_CHARSET {
  UTF8,   // each glyph as the UTF-8 text of its Unicode character
  CP437,  // each glyph as its code page 437 byte; ESC as 0x11 and Ctrl-Z (0x1A) as 0x10, the
          // nearest glyphs, since the art tools take those two for an escape and the file's end
};

// One conversion's state, carried from block to block.
struct ANSI_WRITER {
  COLOUR_WALK walk;
  ANSI_CHARSET charset = ANSI_CHARSET::UTF8;
  bool line_open = false;  // a glyph of the current line is out, under the SGR of `shown`
  std::uint8_t shown = 0;  // the attribute the last SGR of this line selected
  std::uint64_t lines_ended = 0;  // the LFs converted so far
};

// Room ANSI_CONVERT may need for `size` input bytes: at most an SGR and a glyph of three bytes
// for each, and the scratch of a last text slot.
constexpr std::size_t ANSI_ROOM(std::size_t size) {
  return size * (ATTRIBUTE_SGR_MAX + 3) + TEXT_SLOT_SIZE;
}

// Room ANSI_FINISH may need.
inline constexpr std::size_t ANSI_FINISH_ROOM = TEXT_SLOT_SIZE;

// Starts a conversion.
void ANSI_START(ANSI_WRITER& writer, ANSI_CHARSET charset);

// Converts `size` bytes into `out` (ANSI_ROOM(size) bytes of room) and returns the place after
// the last byte written. Lines end in CR LF, as the plain text's do. A line
// with glyphs starts with the SGR of the attribute in force, has an SGR only where the attribute
// changes, and ends with SGR 0; an empty line is its line end alone.
unsigned char* ANSI_CONVERT(ANSI_WRITER& writer, const unsigned char* bytes, std::size_t size,
                            unsigned char* out);

// The lines converted so far, a last one without its LF counted when it holds a glyph.
std::uint64_t ANSI_LINES(const ANSI_WRITER& writer);

// Ends the conversion: a last line without its LF gets its SGR 0. Returns the place after it.
unsigned char* ANSI_FINISH(ANSI_WRITER& writer, unsigned char* out);
