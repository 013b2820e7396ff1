// The byte classes of the filter: which input bytes are kept, dropped, or start a colour code.
#pragma once

#include <array>

// What the filter does with one input byte.
enum BYTE_CLASS : unsigned char {
  BYTE_KEEP = 0,       // LF and every byte from 0x10 up
  BYTE_DROP = 1,       // a control byte below 0x10 other than LF
  BYTE_CODE_LEAD = 2,  // 0x03: dropped together with the byte after it
};

// The lead byte of a colour code.
inline constexpr unsigned char COLOUR_CODE_LEAD = 0x03;

// The class of every byte value, indexed by the byte.
inline constexpr std::array<unsigned char, 256> BYTE_CLASS_TABLE = [] {
  std::array<unsigned char, 256> table{};
  for (int byte = 0; byte < 0x10; ++byte) table[byte] = BYTE_DROP;
  table['\n'] = BYTE_KEEP;
  table[COLOUR_CODE_LEAD] = BYTE_CODE_LEAD;
  return table;
}();
