// The 16-colour CGA text palette: each colour's place among the ANSI colours of an SGR sequence
// and its RGB value, indexed by the colour's number in a text attribute.
#pragma once

#include <cstdint>

// The ANSI colour (0-7 of SGR 30-37, 40-47, 90-97) of each CGA colour 0-7; a bright CGA colour
// 8-15 is the bright form of the ANSI colour of its low three bits.
inline constexpr std::uint8_t CGA_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The RGB value of each CGA colour, as CSS and SVG write it.
inline constexpr const char* CGA_RGB[16] = {
    "#000000",  // 0 black
    "#0000AA",  // 1 blue
    "#00AA00",  // 2 green
    "#00AAAA",  // 3 cyan
    "#AA0000",  // 4 red
    "#AA00AA",  // 5 magenta
    "#AA5500",  // 6 brown
    "#AAAAAA",  // 7 light grey
    "#555555",  // 8 dark grey
    "#5555FF",  // 9 light blue
    "#55FF55",  // 10 light green
    "#55FFFF",  // 11 light cyan
    "#FF5555",  // 12 light red
    "#FF55FF",  // 13 light magenta
    "#FFFF55",  // 14 yellow
    "#FFFFFF",  // 15 white
};
