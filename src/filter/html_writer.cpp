// The HTML writer: the page around the text, the CGA palette as CSS classes, and the colour walk's
// runs as spans of escaped glyphs.
#include "filter/html_writer.h"

#include <cstdio>
#include <cstring>

#include "tables/cga_palette.h"
#include "tables/cp437_glyphs.h"

namespace {

constexpr char PAGE_TOP[] = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n";
constexpr char GENERATOR_TOP[] = "<meta name=\"generator\" content=\"";
constexpr char GENERATOR_BOTTOM[] = "\">\r\n";
constexpr char TITLE_TOP[] = "<title>";
constexpr char TITLE_BOTTOM[] = "</title>\r\n";
constexpr char STYLE_OPEN[] = "<style>\r\n";
constexpr char PAGE_BODY_RULE[] = "body{margin:0;background:#000000}\r\n";

// The screen's look: 80 columns of a fixed-width font on black, lines longer than that going on
// in the next row as on the console, blink as the text's colour going away and coming back, and
// no blinking for readers who ask for less motion. The rows are as tall as the font's cells
// (line-height normal): a taller line box would leave a gap below each row's backgrounds, and a
// panel of one colour would show black lines between its rows.
constexpr char PRE_RULE[] =
    "{margin:0;padding:8px;width:80ch;background:#000000;color:#AAAAAA;"
    "font:16px/normal \"DejaVu Sans Mono\",monospace;white-space:pre-wrap;word-break:break-all}"
    "\r\n";
constexpr char BLINK_RULE[] = ".k{animation:vornstrip-k 1s step-end infinite}\r\n";
constexpr char KEYFRAMES_RULE[] = "@keyframes vornstrip-k{50%{color:transparent}}\r\n";
constexpr char STILL_TOP[] = "@media (prefers-reduced-motion:reduce){";
constexpr char STILL_BOTTOM[] = ".k{animation:none}}\r\n";
constexpr char STYLE_CLOSE[] = "</style>\r\n";
constexpr char BODY_TOP[] = "</head>\r\n<body>\r\n";
// The line end after <pre> is the one a parser drops, so that a first empty line of the text
// stays.
constexpr char PRE_OPEN[] = "<pre>\r\n";
constexpr char FRAGMENT_PRE_OPEN[] = "<pre class=vornstrip>\r\n";
// A fragment's rules hold only inside its <pre>: the class scopes them.
constexpr char FRAGMENT_SCOPE[] = ".vornstrip ";
constexpr char FRAGMENT_PRE[] = "pre.vornstrip";
constexpr char PAGE_BOTTOM[] = "</pre>\r\n</body>\r\n</html>\r\n";
constexpr char FRAGMENT_BOTTOM[] = "</pre>\r\n";
constexpr char SPAN_CLOSE[] = "</span>";

// The CSS rules of the palette: .f0 to .f15 for the foregrounds, .b1 to .b7 for the backgrounds
// (black is the page's own), each on a line, for a page and scoped for a fragment.
constexpr std::size_t PALETTE_RULES_MAX = 24 * 48;

// Escaped glyph text for every byte, and the opening tag of every attribute's span.
struct HTML_TABLES {
  TEXT_SLOT glyph[256];
  char span[256][32];
  std::uint8_t span_length[256];
  char palette[2][PALETTE_RULES_MAX];  // a page's, a fragment's
  std::size_t palette_length[2];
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
  for (int fragment = 0; fragment < 2; ++fragment) {
    const char* scope = fragment != 0 ? FRAGMENT_SCOPE : "";
    char* const palette = tables.palette[fragment];
    std::size_t used = 0;
    for (int colour = 0; colour < 16; ++colour) {
      used += static_cast<std::size_t>(std::snprintf(palette + used, PALETTE_RULES_MAX - used,
                                                     "%s.f%d{color:%s}\r\n", scope, colour,
                                                     CGA_RGB[colour]));
    }
    for (int colour = 1; colour < 8; ++colour) {
      used += static_cast<std::size_t>(std::snprintf(palette + used, PALETTE_RULES_MAX - used,
                                                     "%s.b%d{background:%s}\r\n", scope, colour,
                                                     CGA_RGB[colour]));
    }
    tables.palette_length[fragment] = used;
  }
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

// The title's bytes: & < > (and " for an attribute) escaped, the control bytes a name may hold
// shown as their glyphs (as the screen shows them; a raw control byte is not allowed in a page),
// the rest as they are.
unsigned char* PUT_TITLE(unsigned char* out, const char* title) {
  for (const char* at = title; *at != '\0'; ++at) {
    const auto byte = static_cast<std::uint8_t>(*at);
    if (byte == '"') {
      out = PUT(out, "&quot;");
    } else if (byte < 0x20 || byte == 0x7F || byte == '&' || byte == '<' || byte == '>') {
      const char* text = ESCAPED_GLYPH(byte);
      out = PUT(out, text, std::strlen(text));
    } else {
      *out++ = byte;
    }
  }
  return out;
}

}  // namespace

static_assert(sizeof PAGE_TOP + sizeof GENERATOR_TOP + sizeof GENERATOR_BOTTOM + sizeof TITLE_TOP +
                  sizeof TITLE_BOTTOM + sizeof STYLE_OPEN + sizeof PAGE_BODY_RULE +
                  sizeof FRAGMENT_PRE + sizeof PRE_RULE + PALETTE_RULES_MAX +
                  2 * sizeof FRAGMENT_SCOPE + sizeof BLINK_RULE + sizeof KEYFRAMES_RULE +
                  sizeof STILL_TOP + sizeof STILL_BOTTOM + sizeof STYLE_CLOSE + sizeof BODY_TOP +
                  sizeof FRAGMENT_PRE_OPEN <=
              HTML_START_ROOM_FIXED);

unsigned char* HTML_START(HTML_WRITER& writer, const char* title, unsigned char* out,
                          const char* generator, bool fragment) {
  writer = HTML_WRITER{};
  writer.fragment = fragment;
  const HTML_TABLES& tables = TABLES();
  if (!fragment) {
    out = PUT(out, PAGE_TOP);
    if (generator != nullptr) {
      out = PUT(out, GENERATOR_TOP);
      out = PUT_TITLE(out, generator);
      out = PUT(out, GENERATOR_BOTTOM);
    }
    out = PUT(out, TITLE_TOP);
    out = PUT_TITLE(out, title);
    out = PUT(out, TITLE_BOTTOM);
  }
  out = PUT(out, STYLE_OPEN);
  if (fragment) {
    out = PUT(out, FRAGMENT_PRE);
  } else {
    out = PUT(out, PAGE_BODY_RULE);
    out = PUT(out, "pre");
  }
  out = PUT(out, PRE_RULE);
  out = PUT(out, tables.palette[fragment ? 1 : 0], tables.palette_length[fragment ? 1 : 0]);
  if (fragment) out = PUT(out, FRAGMENT_SCOPE);
  out = PUT(out, BLINK_RULE);
  out = PUT(out, KEYFRAMES_RULE);
  out = PUT(out, STILL_TOP);
  if (fragment) out = PUT(out, FRAGMENT_SCOPE);
  out = PUT(out, STILL_BOTTOM);
  out = PUT(out, STYLE_CLOSE);
  if (fragment) return PUT(out, FRAGMENT_PRE_OPEN);
  out = PUT(out, BODY_TOP);
  return PUT(out, PRE_OPEN);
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
  return writer.fragment ? PUT(out, FRAGMENT_BOTTOM) : PUT(out, PAGE_BOTTOM);
}
