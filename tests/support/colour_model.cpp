// The converters' rule, written from its description with no part of the program's code but the
// glyph table, which the screen and the converters are meant to share.
#include "support/colour_model.h"

#include "tables/cp437_glyphs.h"

namespace {

// ^C0 to ^C7 as the bulletin boards defined them; any other code is white on black.
constexpr int CODE_ATTRIBUTES[8] = {0x0F, 0x0B, 0x0E, 0x0D, 0x1F, 0x02, 0x84, 0x01};
constexpr int OTHER_CODE = 0x0F;
constexpr int BEFORE_ANY_CODE = 0x07;
// CGA's colour order (black, blue, green, cyan, red, magenta, brown, grey) in ANSI's.
constexpr int ANSI_OF_CGA[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Builds one complete colour sequence. Attribute 0x84 has foreground 4, background 0 and the blink
// bit, so it gives ESC[0;31;40;5m. Attribute 0x0B gives 1;36 for the foreground with cp437 and 96
// without. The leading 0 clears any bold or blink left by the sequence before it.
std::string SGR(int attribute, bool cp437) {
  const int foreground = attribute & 0x0F;
  std::string sgr = "\x1b[0;";
  if (foreground >= 8 && cp437) {
    sgr += "1;3";
  } else {
    sgr += foreground >= 8 ? "9" : "3";
  }
  sgr += std::to_string(ANSI_OF_CGA[foreground & 7]);
  // The mask keeps the blink bit 0x80 out of the background: 0x84 gives 0, and 0x1F gives 1, which
  // is ANSI 4.
  sgr += ";4" + std::to_string(ANSI_OF_CGA[(attribute >> 4) & 7]);
  if ((attribute & 0x80) != 0) sgr += ";5";
  return sgr + "m";
}

}  // namespace

MODEL_LINES COLOUR_MODEL(const std::string& input) {
  // Starting with one line keeps lines.back() valid before the first LF, and makes empty input one
  // empty line.
  MODEL_LINES lines(1);
  int attribute = BEFORE_ANY_CODE;
  for (std::size_t at = 0; at < input.size(); ++at) {
    const auto byte = static_cast<unsigned char>(input[at]);
    if (byte == 0x03) {
      if (at + 1 == input.size()) break;
      const auto code = static_cast<unsigned char>(input[++at]);
      attribute = code >= '0' && code <= '7' ? CODE_ATTRIBUTES[code - '0'] : OTHER_CODE;
    } else if (byte == '\n') {
      // The attribute is not reset here, so a colour runs on into the following lines until the
      // next code.
      lines.emplace_back();
    } else if (byte >= 0x10) {
      lines.back().push_back({byte, attribute});
    }
  }
  return lines;
}

std::string ANSI_MODEL(const std::string& input, bool cp437) {
  const MODEL_LINES lines = COLOUR_MODEL(input);
  std::string out;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    int shown = -1;
    for (const MODEL_CELL& cell : lines[row]) {
      if (cell.attribute != shown) out += SGR(cell.attribute, cp437);
      shown = cell.attribute;
      if (cp437) {
        // ESC and Ctrl-Z, where the art tools would read an escape and the file's end, as the
        // glyphs beside theirs.
        out += static_cast<char>(cell.byte == 0x1B ? 0x11 : cell.byte == 0x1A ? 0x10 : cell.byte);
      } else {
        out += CP437_GLYPH(cell.byte);
      }
    }
    if (!lines[row].empty()) out += "\x1b[0m";
    if (row + 1 < lines.size()) out += "\r\n";
  }
  return out;
}

std::string MODEL_TEXT(const MODEL_LINES& lines) {
  std::string text;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    for (const MODEL_CELL& cell : lines[row]) text += CP437_GLYPH(cell.byte);
    if (row + 1 < lines.size()) text += "\n";
  }
  return text;
}

std::string EVERY_BYTE_AND_CODE() {
  std::string text;
  const std::string codes = std::string("0123456789A") + '\x80';
  for (int byte = 0; byte < 256; ++byte) {
    // byte / 32 runs from 0 to 7, so this loop uses codes '0' to '7' only; the loop at the end
    // brings in the others.
    if (byte % 32 == 0) text += std::string("\x03") + codes[(byte / 32) % codes.size()];
    // A 0x03 here would take the 0x04 after it as its code, and that byte would go untested as
    // text.
    if (byte != 0x03) text += static_cast<char>(byte);
    if (byte % 32 == 31) text += '\n';
  }
  for (const char code : codes) text += std::string("\x03") + code + "X";
  return text;
}

std::string HOSTILE_INPUT() {
  // The literal is split after \x03 because a hex escape would otherwise take in the digit 1.
  std::string input =
      "</pre><script>alert(1)</script><b>&amp;&\x03"
      "1<!-- x -->\n";
  const std::string codes = std::string("0123456789A") + '\x80';
  for (int byte = 0; byte < 256; ++byte) {
    if (byte % 32 == 0) input += std::string("\x03") + codes[(byte / 32) % codes.size()];
    // Here 0x03 is kept, so it takes the following 0x04 as its code.
    input += static_cast<char>(byte);
    if (byte % 32 == 31) input += '\n';
  }
  return input + "\x03";
}
