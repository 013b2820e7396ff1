// The converters' rule in its plainest form, over a whole input at once: what the ANSI and HTML
// writers, cut into any blocks, and the real program's outputs are checked against.
#pragma once

#include <string>
#include <vector>

// One glyph of the text: its code page 437 byte and the attribute it shows in.
struct MODEL_CELL {
  unsigned char byte;
  int attribute;
};

// The text's lines, one for each LF and a last one after the last LF (empty when the input ends
// in LF), each the cells it shows.
using MODEL_LINES = std::vector<std::vector<MODEL_CELL>>;

// The lines `input` shows: a 0x03 and the byte after it set the attribute (0 to 7 from the colour
// table, every other code white on black; a final 0x03 goes alone), LF ends a line, the other
// bytes below 0x10 are dropped and the rest are glyphs; light grey on black until the first code.
MODEL_LINES COLOUR_MODEL(const std::string& input);

// The exact bytes of the ANSI output of `input`, lines ending in CR LF; with `cp437` the glyphs
// as code page 437 bytes (ESC as 0x11, Ctrl-Z as 0x10) and bright foregrounds as bold, else UTF-8
// and 90-97.
std::string ANSI_MODEL(const std::string& input, bool cp437);

// The text of `lines` as UTF-8 glyphs, each line ended by "\n" but the last.
std::string MODEL_TEXT(const MODEL_LINES& lines);

// A fixture of every byte value, in lines of 32, with the codes ^C0 to ^C9, ^CA and ^C followed by
// 0x80 between them (the lead 0x03 itself only as a lead), and each code once more at the end.
std::string EVERY_BYTE_AND_CODE();

// Markup that must stay text (</pre>, <script>, entities, a comment) and every byte value, with
// codes between them, ending in a lone 0x03.
std::string HOSTILE_INPUT();
