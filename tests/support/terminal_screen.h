// A real terminal emulator (libvterm) fed with a program's output, read back cell by cell.
#pragma once

#include <memory>
#include <string>

struct VTerm;

// What one cell of the emulated terminal shows, with colours as CGA attribute nibbles so they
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

class TERMINAL_SCREEN {
 public:
  TERMINAL_SCREEN(int columns, int rows);
  ~TERMINAL_SCREEN();
  TERMINAL_SCREEN(const TERMINAL_SCREEN&) = delete;
  TERMINAL_SCREEN& operator=(const TERMINAL_SCREEN&) = delete;
  TERMINAL_SCREEN(TERMINAL_SCREEN&& other) noexcept;
  TERMINAL_SCREEN& operator=(TERMINAL_SCREEN&&) = delete;

  void feed(const std::string& bytes);
  SHOWN_CELL cell(int column, int row) const;  // 1-based
  // The row's glyphs as UTF-8, trailing blanks trimmed.
  std::string row_text(int row) const;
  // The glyphs of columns [first, first + length) of a row, as UTF-8.
  std::string text_at(int column, int row, int length) const;
  int cursor_column() const;  // 1-based
  int cursor_row() const;     // 1-based

 private:
  VTerm* vt_;
  int columns_;
  int rows_;
};

// The UTF-8 encoding of one code point.
std::string UTF8(char32_t code_point);
