// The ANSI writer: the colour walk's glyphs and attributes as SGR sequences and glyph text.
#include "filter/ansi_writer.h"

#include "tables/cp437_glyphs.h"

namespace {

constexpr char SGR_RESET[] = "\x1b[0m";
constexpr unsigned char ESC = 0x1b;
// Written in place of ESC in code page 437 text, where the byte itself would start an escape
// sequence: the black left-pointing pointer, the nearest glyph to ESC's arrow.
constexpr unsigned char ESC_STAND_IN = 0x11;
// Written in place of Ctrl-Z (0x1A), where the art tools stop reading, as at the end of a DOS
// file: the black right-pointing pointer, the nearest glyph to Ctrl-Z's arrow.
constexpr unsigned char END_OF_FILE = 0x1A;
constexpr unsigned char END_OF_FILE_STAND_IN = 0x10;

// The byte code page 437 text holds for `byte`.
unsigned char CP437_BYTE(unsigned char byte) {
  if (byte == ESC) return ESC_STAND_IN;
  if (byte == END_OF_FILE) return END_OF_FILE_STAND_IN;
  return byte;
}

// The slots of one character set: each attribute's SGR and each byte's glyph.
struct ANSI_TABLES {
  TEXT_SLOT sgr[256];
  TEXT_SLOT glyph[256];
};

ANSI_TABLES MAKE_TABLES(ANSI_CHARSET charset) {
  ANSI_TABLES tables{};
  const SGR_BRIGHT bright =
      charset == ANSI_CHARSET::UTF8 ? SGR_BRIGHT::HIGH_COLOURS : SGR_BRIGHT::BOLD;
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    char sgr[ATTRIBUTE_SGR_MAX];
    SET_SLOT(tables.sgr[value], sgr, ATTRIBUTE_SGR(byte, bright, sgr));
    if (charset == ANSI_CHARSET::UTF8) {
      const char* glyph = CP437_GLYPH(byte);
      SET_SLOT(tables.glyph[value], glyph, std::strlen(glyph));
    } else {
      const char raw = static_cast<char>(CP437_BYTE(byte));
      SET_SLOT(tables.glyph[value], &raw, 1);
    }
  }
  return tables;
}

const ANSI_TABLES& TABLES(ANSI_CHARSET charset) {
  static const ANSI_TABLES utf8 = MAKE_TABLES(ANSI_CHARSET::UTF8);
  static const ANSI_TABLES cp437 = MAKE_TABLES(ANSI_CHARSET::CP437);
  return charset == ANSI_CHARSET::UTF8 ? utf8 : cp437;
}

unsigned char* PUT_RESET(unsigned char* out) {
  std::memcpy(out, SGR_RESET, sizeof SGR_RESET - 1);
  return out + sizeof SGR_RESET - 1;
}

}  // namespace

void ANSI_START(ANSI_WRITER& writer, ANSI_CHARSET charset) {
  writer = ANSI_WRITER{};
  writer.charset = charset;
}

unsigned char* ANSI_CONVERT(ANSI_WRITER& writer, const unsigned char* bytes, std::size_t size,
                            unsigned char* out) {
  const ANSI_TABLES& tables = TABLES(writer.charset);
  bool line_open = writer.line_open;
  std::uint8_t shown = writer.shown;
  std::uint64_t lines = writer.lines_ended;
  WALK_COLOURS<false>(
      writer.walk, bytes, size,
      [&](std::uint8_t attribute) {
        if (!line_open || attribute != shown) {
          out = PUT_SLOT(out, tables.sgr[attribute]);
          shown = attribute;
          line_open = true;
        }
      },
      [&](const unsigned char* plain, unsigned count) { out = PUT_PLAIN(out, plain, count); },
      [&](unsigned char byte) { out = PUT_SLOT(out, tables.glyph[byte]); },
      [&] {
        if (line_open) out = PUT_RESET(out);
        line_open = false;
        *out++ = '\r';
        *out++ = '\n';
        ++lines;
      });
  writer.line_open = line_open;
  writer.shown = shown;
  writer.lines_ended = lines;
  return out;
}

std::uint64_t ANSI_LINES(const ANSI_WRITER& writer) {
  return writer.lines_ended + (writer.line_open ? 1 : 0);
}

unsigned char* ANSI_FINISH(ANSI_WRITER& writer, unsigned char* out) {
  if (writer.line_open) out = PUT_RESET(out);
  writer.line_open = false;
  return out;
}
