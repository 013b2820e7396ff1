// The ECMA-48 SGR sequence that shows a text attribute in the CGA palette's colours.
#pragma once

#include <cstddef>
#include <cstdint>

// How a bright foreground (colours 8-15) is asked for.
enum class SGR_BRIGHT {
  HIGH_COLOURS,  // 90-97: what terminals and their emulators read as the bright colours
  BOLD,          // 1 with 30-37: what the art tools that read code page 437 .ANS files expect
};

// Longest sequence ATTRIBUTE_SGR writes: "\x1b[0;1;37;47;5m".
inline constexpr std::size_t ATTRIBUTE_SGR_MAX = 16;

// Writes into `out` the SGR sequence that selects `attribute` from the terminal's default state
// (reset first, then the foreground, the background and, for bit 7, blink) and returns its length.
std::size_t ATTRIBUTE_SGR(std::uint8_t attribute, SGR_BRIGHT bright, char* out);
