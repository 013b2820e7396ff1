// The Unicode-to-code-page-437 lookup, read off the glyph table itself so the two never disagree.
#include "tables/cp437_from_unicode.h"

#include "tables/cp437_glyphs.h"

int CP437_FROM_UNICODE(char32_t character) {
  if (character < 0x80) return static_cast<int>(character);
  // Every glyph lies in the Basic Multilingual Plane.
  if (character > 0xFFFF) return -1;
  // The upper half and the picture glyphs of the control bytes (a heart, a house) are what show
  // characters beyond ASCII. A name holds few such characters: a search of the table costs less
  // than keeping a sorted copy of it.
  for (int byte = 0x01; byte <= 0xFF; ++byte) {
    if (byte == 0x20) byte = 0x7F;  // the printable ASCII bytes show themselves
    if (CP437_UTF16(static_cast<uint8_t>(byte)) == character) return byte;
  }
  return -1;
}
