// How a file's name is shown on the screen: the characters it spells, one code page 437 cell
// each, and shortened in the middle when it does not fit the room it has.
#pragma once

#include <cstdint>

// The most cells a shown name takes, whatever room it is given.
inline constexpr int SHOWN_NAME_MAX = 1024;

// Writes into `cells` the code page 437 bytes that show `name` in at most `room` cells, and
// returns how many. A name in valid UTF-8 shows each character as its code page 437 glyph, or as
// a black square where the code page has none; a name that is not valid UTF-8 shows its bytes.
// Each cell is meant to be drawn as its glyph, a control byte (CR, LF, BEL ...) too: none is
// acted on. A name longer than `room` keeps its start and its end, the file's own name after the
// last '/' or '\' as far as it fits, with "..." between them; in fewer than five cells it is cut
// at the end.
int SHOWN_NAME(const char* name, int room, std::uint8_t (&cells)[SHOWN_NAME_MAX]);
