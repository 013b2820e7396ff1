// Text for standard error: control bytes and stray bytes shown as their glyphs.
#include "screen/safe_text.h"

#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "tables/cp437_glyphs.h"

namespace {

// The length of the UTF-8 character at `at` that a terminal shows as a character, or 0 where
// the bytes make no valid one (overlong, a surrogate, past U+10FFFF, cut short) or make a C1
// control, which some terminals act on as they would on ESC and a letter.
std::size_t PRINTABLE_CHARACTER_LENGTH(const unsigned char* at) {
  const unsigned char lead = at[0];
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, lowest = 0xA0;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, lowest = 0x10000;
  } else {
    return 0;
  }
  // The text's terminating NUL is no continuation byte, so nothing is read past it.
  for (std::size_t i = 1; i < length; ++i) {
    if ((at[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (at[i] & 0x3Fu);
  }
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::size_t SAFE_TEXT_INTO(const char* text, char* out, std::size_t size) {
  if (size == 0) return 0;
  std::size_t used = 0;
  const auto* at = reinterpret_cast<const unsigned char*>(text);
  while (*at != '\0') {
    const char* piece = reinterpret_cast<const char*>(at);
    std::size_t length = 1;
    if (*at < 0x20 || *at == 0x7F) {
      piece = CP437_GLYPH(*at);
      length = std::strlen(piece);
    } else if (*at >= 0x80) {
      length = PRINTABLE_CHARACTER_LENGTH(at);
      if (length == 0) {
        piece = CP437_GLYPH(*at);
        length = std::strlen(piece);
      }
    }
    if (used + length >= size) break;
    std::memcpy(out + used, piece, length);
    used += length;
    // A glyph stands for one byte of the text; a character kept is its own bytes.
    at += piece == reinterpret_cast<const char*>(at) ? length : 1;
  }
  out[used] = '\0';
  return used;
}

std::string SAFE_TEXT(const char* text) {
  std::string shown(std::strlen(text) * SAFE_TEXT_BYTE_MAX + 1, '\0');
  shown.resize(SAFE_TEXT_INTO(text, shown.data(), shown.size()));
  return shown;
}

bool SAY_ON_STANDARD_ERROR(const std::string& line) {
  return FILE_WRITE_STANDARD_ERROR_LINE(SAFE_TEXT(line.c_str()).c_str());
}
