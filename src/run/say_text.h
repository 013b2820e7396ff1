// Filling a printf-style text for a message, at any length.
#pragma once

#include <cstdio>
#include <string>

// `format` with `words` put in, as printf would write it.
template <typename... WORDS>
std::string SAY_TEXT(const char* format, WORDS... words) {
  const int length = std::snprintf(nullptr, 0, format, words...);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  std::snprintf(text.data(), text.size() + 1, format, words...);
  return text;
}
