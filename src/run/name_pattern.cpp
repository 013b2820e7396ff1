// Shell patterns over base names, case folded as DOS names are.
#include "run/name_pattern.h"

#include <cstddef>

namespace {

unsigned char FOLDED(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The length of the UTF-8 character that starts at `at`: its continuation bytes go with it, a
// stray byte is one character of its own.
std::size_t CHARACTER_LENGTH(const unsigned char* at) {
  std::size_t length = 1;
  if (*at >= 0xC0) {
    while (length < 4 && (at[length] & 0xC0) == 0x80) length++;
  }
  return length;
}

// The code of the UTF-8 character at `at` of `length` bytes, or its one byte: for ranges.
unsigned long CODE_OF(const unsigned char* at, std::size_t length) {
  if (length == 1) return FOLDED(*at);
  unsigned long code = *at & (0x7F >> length);
  for (std::size_t i = 1; i < length; i++) code = (code << 6) | (at[i] & 0x3F);
  return code;
}

// Matches the character `c` (of `length` bytes) against the list that starts at `list`, just
// after its "[". Sets `end` past the closing "]" and returns whether it matched; returns false
// with `end` null when the list is not closed.
bool IN_LIST(const unsigned char* c, std::size_t length, const unsigned char* list,
             const unsigned char*& end) {
  const unsigned long code = CODE_OF(c, length);
  const bool negated = *list == '!' || *list == '^';
  if (negated) list++;
  bool matched = false;
  bool first = true;
  for (;;) {
    if (*list == '\0') {
      end = nullptr;
      return false;
    }
    if (*list == ']' && !first) break;
    first = false;
    if (*list == '\\' && list[1] != '\0') list++;
    const std::size_t low_length = CHARACTER_LENGTH(list);
    const unsigned long low = CODE_OF(list, low_length);
    list += low_length;
    unsigned long high = low;
    if (*list == '-' && list[1] != ']' && list[1] != '\0') {
      list++;
      if (*list == '\\' && list[1] != '\0') list++;
      const std::size_t high_length = CHARACTER_LENGTH(list);
      high = CODE_OF(list, high_length);
      list += high_length;
    }
    if (code >= low && code <= high) matched = true;
  }
  end = list + 1;
  return matched != negated;
}

}  // namespace

bool NAME_MATCHES_PATTERN(const char* name_text, const char* pattern_text) {
  const auto* name = reinterpret_cast<const unsigned char*>(name_text);
  const auto* pattern = reinterpret_cast<const unsigned char*>(pattern_text);
  // Where to go on after the last "*" when what follows it fails: one character further.
  const unsigned char* star_pattern = nullptr;
  const unsigned char* star_name = nullptr;
  for (;;) {
    if (*pattern == '*') {
      while (*pattern == '*') pattern++;
      star_pattern = pattern;
      star_name = name;
      continue;
    }
    if (*name == '\0' && *pattern == '\0') return true;
    bool step = false;
    if (*name != '\0') {
      const std::size_t length = CHARACTER_LENGTH(name);
      const unsigned char* end = nullptr;
      if (*pattern == '?') {
        step = true;
        pattern++;
      } else if (*pattern == '[' && (step = IN_LIST(name, length, pattern + 1, end), end)) {
        pattern = end;
      } else if (*pattern != '\0') {
        // A plain character, or one made plain by "\", or a "[" that starts no whole list.
        if (*pattern == '\\' && pattern[1] != '\0') pattern++;
        const std::size_t plain = CHARACTER_LENGTH(pattern);
        step = plain == length;
        for (std::size_t i = 0; step && i < length; i++) {
          step = FOLDED(pattern[i]) == FOLDED(name[i]);
        }
        if (step) pattern += plain;
      }
      if (step) name += length;
    }
    if (step) continue;
    if (star_pattern == nullptr || *star_name == '\0') return false;
    star_name += CHARACTER_LENGTH(star_name);
    name = star_name;
    pattern = star_pattern;
  }
}
