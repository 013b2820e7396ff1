// The code page 437 glyph table: what each byte of the console's character set looks like, as the
// UTF-8 text of its Unicode character.
#pragma once

#include <cstdint>

// The UTF-8 text (one to three bytes, NUL-terminated) of the glyph that `byte` shows. Control
// bytes have their picture glyphs (0x01 is a smiling face); 0x00 is shown as a blank.
const char* CP437_GLYPH(uint8_t byte);

// The same glyph as one UTF-16 unit (every glyph of the table lies in the Basic Multilingual
// Plane), for consoles that take UTF-16 whatever their code page.
char16_t CP437_UTF16(uint8_t byte);
