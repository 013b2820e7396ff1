// Comparing large byte strings by their first difference.
#include "support/same_bytes.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Bytes shown before the first difference, and in all.
constexpr std::size_t BEFORE = 8;
constexpr std::size_t SHOWN = 24;

// `bytes` from `from` on, at most SHOWN of them, printable ASCII as it is and the rest as \xHH.
std::string EXCERPT(std::string_view bytes, std::size_t from) {
  std::string text = "\"";
  for (std::size_t i = from; i < bytes.size() && i < from + SHOWN; i++) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  text += '"';
  if (from + SHOWN < bytes.size()) text += "...";
  return text;
}

}  // namespace

::testing::AssertionResult SAME_BYTES(std::string_view actual, std::string_view expected) {
  const std::size_t common = std::min(actual.size(), expected.size());
  std::size_t at = 0;
  while (at < common && actual[at] == expected[at]) at++;
  if (at == actual.size() && at == expected.size()) return ::testing::AssertionSuccess();
  const std::size_t from = at > BEFORE ? at - BEFORE : 0;
  return ::testing::AssertionFailure()
         << "the bytes differ from offset " << at << " on (" << actual.size() << " bytes, "
         << expected.size() << " expected); from offset " << from << ":\n  got      "
         << EXCERPT(actual, from) << "\n  expected " << EXCERPT(expected, from);
}
