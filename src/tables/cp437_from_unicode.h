// The reverse of the code page 437 glyph table: the byte whose glyph is a given Unicode character.
#pragma once

#include <cstdint>

// The code page 437 byte that shows `character`, or -1 when the code page has no glyph for it.
// Characters below 0x80 are their own bytes (control characters included, which then show as the
// picture glyphs of those bytes); above, the glyph table is searched.
int CP437_FROM_UNICODE(char32_t character);
