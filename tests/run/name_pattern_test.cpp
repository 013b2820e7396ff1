// The shell patterns of --include over base names: case folded as DOS names are.
#include "run/name_pattern.h"

#include <gtest/gtest.h>

namespace {

struct PATTERN_CASE {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(NamePattern, MatchesAsTheShellDoesWithoutRegardToCase) {
  const PATTERN_CASE cases[] = {
      {"*.TXT", "news.txt", true},
      {"*.txt", "NEWS.TXT", true},
      {"*.txt", "news.txt.bak", false},
      {"*.txt", ".txt", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"?.txt", "\xC3\xA9.txt", true},  // one character of two bytes
      {"[a-c]*", "Bulletin", true},
      {"[!a-c]*", "bulletin", false},
      {"[^a-c]*", "news", true},
      {"[]x]", "]", true},
      {"[x", "[x", true},  // a list never closed is plain
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"*\xC3\xA9", "caf\xC3\xA9", true},
      {"NEWS", "new", false},
  };
  for (const PATTERN_CASE& c : cases) {
    EXPECT_EQ(NAME_MATCHES_PATTERN(c.name, c.pattern), c.matches)
        << "'" << c.pattern << "' on '" << c.name << "'";
  }
}

}  // namespace
