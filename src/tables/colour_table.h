// The colour table: the text attribute that each colour code selects, and the attribute text has
// before any code. Shared by the colour-code writer and the converters that keep the colours.
#pragma once

#include <array>

// The attribute of each code character '0' to '7'.
inline constexpr unsigned char COLOUR_TABLE[8] = {
    0x0F,  // ^C0 white on black
    0x0B,  // ^C1 light cyan on black
    0x0E,  // ^C2 yellow on black
    0x0D,  // ^C3 light magenta on black
    0x1F,  // ^C4 white on blue
    0x02,  // ^C5 green on black
    0x84,  // ^C6 red on black, blinking
    0x01,  // ^C7 blue on black
};

// The attribute of every other code byte: the digits 8 and 9, letters, controls, 0x80 up.
inline constexpr unsigned char OTHER_CODE_ATTRIBUTE = 0x0F;

// The console's normal attribute, light grey on black: what text before the first code shows in.
inline constexpr unsigned char NORMAL_ATTRIBUTE = 0x07;

// The attribute of every code byte, so that the converters look each code up with no branch.
inline constexpr std::array<unsigned char, 256> COLOUR_ATTRIBUTES = [] {
  std::array<unsigned char, 256> table{};
  for (unsigned code = 0; code < table.size(); ++code) {
    table[code] = code >= '0' && code <= '7' ? COLOUR_TABLE[code - '0'] : OTHER_CODE_ATTRIBUTE;
  }
  return table;
}();

// The attribute that the code character after a 0x03 selects.
constexpr unsigned char COLOUR_ATTRIBUTE(unsigned char code) {
  return COLOUR_ATTRIBUTES[code];
}
