// The SGR sequence of a text attribute.
#include "tables/attribute_sgr.h"

#include "tables/cga_palette.h"

namespace {

// Writes a two-digit SGR parameter.
std::size_t PUT_PARAMETER(char* out, int value) {
  // Two digits hold only 0 to 99; the sums passed in stay within 30 to 97.
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  return 2;
}

}  // namespace

std::size_t ATTRIBUTE_SGR(std::uint8_t attribute, SGR_BRIGHT bright, char* out) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool bright_foreground = foreground >= 8;
  std::size_t length = 0;
  out[length++] = '\x1b';
  out[length++] = '[';
  // The reset clears bold and blink left by an earlier sequence; nothing below turns them off.
  out[length++] = '0';
  out[length++] = ';';
  int foreground_base = 30;
  if (bright_foreground && bright == SGR_BRIGHT::HIGH_COLOURS) {
    foreground_base = 90;
  } else if (bright_foreground) {
    out[length++] = '1';
    out[length++] = ';';
  }
  // For 0x1E, foreground 14 has low bits 6, which map to 3: 93 with HIGH_COLOURS, 1;33 with BOLD.
  // Background 1 maps to 4, giving 44.
  length += PUT_PARAMETER(out + length, foreground_base + CGA_TO_ANSI[foreground & 7]);
  out[length++] = ';';
  length += PUT_PARAMETER(out + length, 40 + CGA_TO_ANSI[background]);
  if ((attribute & 0x80) != 0) {
    out[length++] = ';';
    out[length++] = '5';
  }
  out[length++] = 'm';
  // No NUL is written, so the text ends only where this length says.
  return length;
}
