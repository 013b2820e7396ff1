// What a screen shows, cell by cell, however it was read back (a terminal emulator fed with the
// program's output, or a console window): glyphs and CGA attributes, and the text of its rows.
#pragma once

#include <string>

// What one cell of the screen shows, with colours as CGA attribute nibbles so they
// compare directly with the program's attributes.
struct SHOWN_CELL {
  char32_t glyph;  // the character, a blank for an erased cell
  int foreground;  // 0-15 in CGA order
  int background;  // 0-7 in CGA order
  bool blink;
  bool erased;          // never drawn since it was erased: it keeps only colours
  bool default_colour;  // the terminal's default foreground or background, not a palette colour
  int attribute() const { return foreground | (background << 4) | (blink ? 0x80 : 0); }
};

// The UTF-8 encoding of one code point.
std::string UTF8(char32_t code_point);

// The glyphs of `length` cells of `row` from `column` (1-based), cut at the screen's right edge
// `columns`, of any screen that gives its cells by `cell(column, row)`.
template <typename SCREEN>
std::string SHOWN_TEXT_AT(const SCREEN& screen, int columns, int column, int row, int length) {
  std::string text;
  for (int c = column; c < column + length && c <= columns; ++c) {
    text += UTF8(screen.cell(c, row).glyph);
  }
  return text;
}

// The glyphs of `row` without its trailing blanks.
template <typename SCREEN>
std::string SHOWN_ROW_TEXT(const SCREEN& screen, int columns, int row) {
  int last = columns;
  while (last > 0 && screen.cell(last, row).glyph == U' ') --last;
  return SHOWN_TEXT_AT(screen, columns, 1, row, last);
}
