// The one rule for text that reaches standard error: a file's name, or a line that holds names,
// shown so that none of its bytes can act on a terminal.
#pragma once

#include <cstddef>
#include <string>

// The most bytes SAFE_TEXT_INTO writes for one byte of its text.
inline constexpr std::size_t SAFE_TEXT_BYTE_MAX = 3;

// Writes `text` into `out` as it may reach standard error, NUL-terminated in at most `size`
// bytes, and returns its length. Each control byte (below 0x20, and 0x7F) and each byte that is
// not part of a valid UTF-8 character (a C1 control, U+0080 to U+009F, counts as none) is shown
// as its code page 437 glyph in UTF-8, as the screen shows it (ESC as U+2190, LF as U+25D9); the
// rest stays as it is, so a plain name, a blank, a quote and a UTF-8 character are unchanged.
// What does not fit is left out, a glyph whole or not at all. Async-signal-safe: no allocation.
std::size_t SAFE_TEXT_INTO(const char* text, char* out, std::size_t size);

// The same as a string.
std::string SAFE_TEXT(const char* text);

// Writes `line`, through SAFE_TEXT, and a line end on standard error: every line the program
// writes there goes through this. False when it could not be written.
bool SAY_ON_STANDARD_ERROR(const std::string& line);
