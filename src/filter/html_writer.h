// The HTML writer: a colour-coded text as one self-contained HTML5 page, the text in a <pre> on
// black in the CGA palette's colours, one <span> for each run of one attribute.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/colour_walk.h"
#include "filter/text_slot.h"

// One conversion's state, carried from block to block.
struct HTML_WRITER {
  COLOUR_WALK walk;
  bool span_open = false;  // a <span> of attribute `shown` is open
  std::uint8_t shown = 0;
  bool fragment = false;  // the <pre> alone, not a page
};

// Room HTML_START needs besides its title, and the most room one byte of a title takes.
inline constexpr std::size_t HTML_START_ROOM_FIXED = 2048;
inline constexpr std::size_t HTML_TITLE_BYTE_MAX = 6;

// Room HTML_CONVERT may need for `size` input bytes: for each, a span closed and one opened (its
// whole table entry of 32 bytes copied) and an escaped glyph, and the scratch of a last text slot.
constexpr std::size_t HTML_ROOM(std::size_t size) {
  return size * 48 + TEXT_SLOT_SIZE;
}

// Room HTML_FINISH may need.
inline constexpr std::size_t HTML_FINISH_ROOM = 64;

// Starts a conversion and writes the page up to the opening of its <pre> into `out` (room:
// HTML_START_ROOM_FIXED and HTML_TITLE_BYTE_MAX for each byte of `title` and `generator`). The
// title is `title` (UTF-8; &, <, > and " escaped, control bytes as their glyphs), the
// <meta name="generator"> `generator` (none when null). With `fragment`, only a <style> whose
// rules hold inside the <pre> of class "vornstrip" and that <pre>, to go into a page's <body>.
// Returns the place after it.
unsigned char* HTML_START(HTML_WRITER& writer, const char* title, unsigned char* out,
                          const char* generator = nullptr, bool fragment = false);

// Converts `size` bytes into `out` (HTML_ROOM(size) bytes of room) and returns the place after
// the last byte written. Lines end in CR LF, as the plain text's and the page's own lines do.
unsigned char* HTML_CONVERT(HTML_WRITER& writer, const unsigned char* bytes, std::size_t size,
                            unsigned char* out);

// Closes the last span and the page (or the fragment's <pre>). Returns the place after it.
unsigned char* HTML_FINISH(HTML_WRITER& writer, unsigned char* out);
