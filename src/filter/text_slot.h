// A short text in a fixed slot of 16 bytes, so that a writer copies the whole slot at once and
// moves on by the text's length, with no loop and no branch on the length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr std::size_t TEXT_SLOT_SIZE = 16;

// The text's length lives in the slot's last byte, so that a slot is one aligned 16-byte load.
struct alignas(TEXT_SLOT_SIZE) TEXT_SLOT {
  char text[TEXT_SLOT_SIZE - 1];
  std::uint8_t length;
};
static_assert(sizeof(TEXT_SLOT) == TEXT_SLOT_SIZE);

// Fills `slot` with `length` bytes of `text` (at most TEXT_SLOT_SIZE - 1).
inline void SET_SLOT(TEXT_SLOT& slot, const char* text, std::size_t length) {
  std::memset(slot.text, 0, sizeof slot.text);
  std::memcpy(slot.text, text, length);
  slot.length = static_cast<std::uint8_t>(length);
}

// Writes the slot's text at `out`, which has TEXT_SLOT_SIZE bytes of room, and returns the place
// after the text; the rest of the 16 bytes written is scratch that the next text overwrites.
inline unsigned char* PUT_SLOT(unsigned char* out, const TEXT_SLOT& slot) {
  std::memcpy(out, &slot, TEXT_SLOT_SIZE);
  return out + slot.length;
}

// Writes the first `count` of the 16 bytes at `plain` at `out`, which has TEXT_SLOT_SIZE bytes of
// room, and returns the place after them; the rest is scratch, as for a slot.
inline unsigned char* PUT_PLAIN(unsigned char* out, const unsigned char* plain, unsigned count) {
  std::memcpy(out, plain, TEXT_SLOT_SIZE);
  return out + count;
}
