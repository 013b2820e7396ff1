// The UTF-8 writer: the colour walk's glyphs as UTF-8 text, its colours left out.
#include "filter/utf8_writer.h"

#include <cstdint>
#include <cstring>

#include "tables/cp437_glyphs.h"

namespace {

// Each byte's glyph in a slot of its own.
struct GLYPH_SLOTS {
  TEXT_SLOT glyph[256];
};

const GLYPH_SLOTS& SLOTS() {
  static const GLYPH_SLOTS slots = [] {
    GLYPH_SLOTS made{};
    for (int value = 0; value < 256; ++value) {
      const char* glyph = CP437_GLYPH(static_cast<std::uint8_t>(value));
      SET_SLOT(made.glyph[value], glyph, std::strlen(glyph));
    }
    return made;
  }();
  return slots;
}

}  // namespace

void UTF8_START(UTF8_WRITER& writer, bool lf_alone) {
  writer = UTF8_WRITER{};
  writer.lf_alone = lf_alone;
}

unsigned char* UTF8_CONVERT(UTF8_WRITER& writer, const unsigned char* bytes, std::size_t size,
                            unsigned char* out) {
  const GLYPH_SLOTS& slots = SLOTS();
  const bool lf_alone = writer.lf_alone;
  WALK_COLOURS<false>(
      writer.walk, bytes, size, [](std::uint8_t) {},
      [&](const unsigned char* plain, unsigned count) { out = PUT_PLAIN(out, plain, count); },
      [&](unsigned char byte) { out = PUT_SLOT(out, slots.glyph[byte]); },
      [&] {
        if (!lf_alone) *out++ = '\r';
        *out++ = '\n';
      });
  return out;
}
