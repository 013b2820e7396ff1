// Matching a file's base name against a shell pattern (--include), without regard to case, as
// DOS names are matched.
#pragma once

// True when `name` matches `pattern`: "*" stands for any run of characters, "?" for one
// character (a UTF-8 sequence counts as one), "[...]" for one of the characters listed or in a
// range ("[a-c]"; "[!...]" or "[^...]" for one not listed; "]" first is a character of the list),
// "\" makes the next character plain, and every other character stands for itself. Letters A to Z
// match without regard to case. A "[" that starts no whole list is a plain character.
bool NAME_MATCHES_PATTERN(const char* name, const char* pattern);
