// The HTML writer: the page around the text, the CGA palette as CSS classes, and the colour walk's
// runs as spans of escaped glyphs.
#include "filter/html_writer.h"

#include <cstdio>
#include <cstring>

#include "tables/cga_palette.h"
#include "tables/cp437_glyphs.h"

namespace {

constexpr char PAGE_TOP[] =
    "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>";

// The screen's look: 80 columns of a fixed-width font on black, lines longer than that going on
// in the next row as on the console, blink as the text's colour going away and coming back, and
// no blinking for readers who ask for less motion.
constexpr char STYLE_TOP[] =
    "</title>\r\n<style>\r\n"
    "body{margin:0;background:#000000}\r\n"
    "pre{margin:0;padding:8px;width:80ch;background:#000000;color:#AAAAAA;"
    "font:16px/20px \"DejaVu Sans Mono\",monospace;white-space:pre-wrap;word-break:break-all}\r\n";
constexpr char STYLE_BOTTOM[] =
    ".k{animation:k 1s step-end infinite}\r\n"
    "@keyframes k{50%{color:transparent}}\r\n"
    "@media (prefers-reduced-motion:reduce){.k{animation:none}}\r\n"
    "</style>\r\n</head>\r\n<body>\r\n"
    // The line end after <pre> is the one a parser drops, so that a first empty line of the text
    // stays.
    "<pre>\r\n";
constexpr char PAGE_BOTTOM[] = "</pre>\r\n</body>\r\n</html>\r\n";
constexpr char SPAN_CLOSE[] = "</span>";

// The CSS rules of the palette: .f0 to .f15 for the foregrounds, .b1 to .b7 for the backgrounds
// (black is the page's own), each on a line.
constexpr std::size_t PALETTE_RULES_MAX = 24 * 32;

// Escaped glyph text for every byte, and the opening tag of every attribute's span.
struct HTML_TABLES {
  TEXT_SLOT glyph[256];
  char span[256][32];
  std::uint8_t span_length[256];
  char palette[PALETTE_RULES_MAX];
  std::size_t palette_length;
};

// The UTF-8 glyph of `byte`, with the three characters that mean something in HTML text escaped.
const char* ESCAPED_GLYPH(std::uint8_t byte) {
  if (byte == '&') return "&amp;";
  if (byte == '<') return "&lt;";
  if (byte == '>') return "&gt;";
  return CP437_GLYPH(byte);
}

HTML_TABLES MAKE_TABLES() {
  HTML_TABLES tables{};
  for (int value = 0; value < 256; ++value) {
    const char* glyph = ESCAPED_GLYPH(static_cast<std::uint8_t>(value));
    SET_SLOT(tables.glyph[value], glyph, std::strlen(glyph));
    const int background = (value >> 4) & 0x07;
    char background_class[4] = "";
    if (background != 0)
      std::snprintf(background_class, sizeof background_class, " b%d", background);
    const int length =
        // A single class needs no quotes, and most runs have one: two bytes less for each.
        (value & 0xF0) == 0 ? std::snprintf(tables.span[value], sizeof tables.span[value],
                                            "<span class=f%d>", value & 0x0F)
                            : std::snprintf(tables.span[value], sizeof tables.span[value],
                                            "<span class=\"f%d%s%s\">", value & 0x0F,
                                            background_class, (value & 0x80) != 0 ? " k" : "");
    tables.span_length[value] = static_cast<std::uint8_t>(length);
  }
  std::size_t used = 0;
  for (int colour = 0; colour < 16; ++colour) {
    used += static_cast<std::size_t>(std::snprintf(tables.palette + used, PALETTE_RULES_MAX - used,
                                                   ".f%d{color:%s}\r\n", colour, CGA_RGB[colour]));
  }
  for (int colour = 1; colour < 8; ++colour) {
    used +=
        static_cast<std::size_t>(std::snprintf(tables.palette + used, PALETTE_RULES_MAX - used,
                                               ".b%d{background:%s}\r\n", colour, CGA_RGB[colour]));
  }
  tables.palette_length = used;
  return tables;
}

const HTML_TABLES& TABLES() {
  static const HTML_TABLES tables = MAKE_TABLES();
  return tables;
}

unsigned char* PUT(unsigned char* out, const char* text, std::size_t length) {
  std::memcpy(out, text, length);
  return out + length;
}

template <std::size_t N>
unsigned char* PUT(unsigned char* out, const char (&text)[N]) {
  return PUT(out, text, N - 1);
}

// The title's bytes: & < > escaped, the control bytes a name may hold shown as their glyphs (as
// the screen shows them; a raw control byte is not allowed in a page), the rest as they are.
unsigned char* PUT_TITLE(unsigned char* out, const char* title) {
  for (const char* at = title; *at != '\0'; ++at) {
    const auto byte = static_cast<std::uint8_t>(*at);
    if (byte < 0x20 || byte == 0x7F || byte == '&' || byte == '<' || byte == '>') {
      const char* text = ESCAPED_GLYPH(byte);
      out = PUT(out, text, std::strlen(text));
    } else {
      *out++ = byte;
    }
  }
  return out;
}

}  // namespace

static_assert(sizeof PAGE_TOP + sizeof STYLE_TOP + PALETTE_RULES_MAX + sizeof STYLE_BOTTOM <=
              HTML_START_ROOM_FIXED);

unsigned char* HTML_START(HTML_WRITER& writer, const char* title, unsigned char* out) {
  writer = HTML_WRITER{};
  const HTML_TABLES& tables = TABLES();
  out = PUT(out, PAGE_TOP);
  out = PUT_TITLE(out, title);
  out = PUT(out, STYLE_TOP);
  out = PUT(out, tables.palette, tables.palette_length);
  return PUT(out, STYLE_BOTTOM);
}

unsigned char* HTML_CONVERT(HTML_WRITER& writer, const unsigned char* bytes, std::size_t size,
                            unsigned char* out) {
  const HTML_TABLES& tables = TABLES();
  bool span_open = writer.span_open;
  std::uint8_t shown = writer.shown;
  WALK_COLOURS<true>(
      writer.walk, bytes, size,
      [&](std::uint8_t attribute) {
        if (!span_open || attribute != shown) {
          if (span_open) out = PUT(out, SPAN_CLOSE);
          // The whole entry is copied, a fixed size, and the place moved by the tag's length.
          std::memcpy(out, tables.span[attribute], sizeof tables.span[attribute]);
          out += tables.span_length[attribute];
          shown = attribute;
          span_open = true;
        }
      },
      [&](const unsigned char* plain, unsigned count) { out = PUT_PLAIN(out, plain, count); },
      [&](unsigned char byte) { out = PUT_SLOT(out, tables.glyph[byte]); },
      [&] {
        *out++ = '\r';
        *out++ = '\n';
      });
  writer.span_open = span_open;
  writer.shown = shown;
  return out;
}

unsigned char* HTML_FINISH(HTML_WRITER& writer, unsigned char* out) {
  if (writer.span_open) out = PUT(out, SPAN_CLOSE);
  writer.span_open = false;
  return PUT(out, PAGE_BOTTOM);
}
