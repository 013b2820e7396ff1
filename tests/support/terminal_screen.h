// A real terminal emulator (libvterm) fed with a program's output, read back cell by cell.
#pragma once

#include <memory>
#include <string>

#include "support/shown_screen.h"

struct VTerm;

class TERMINAL_SCREEN {
 public:
  TERMINAL_SCREEN(int columns, int rows);
  ~TERMINAL_SCREEN();
  TERMINAL_SCREEN(const TERMINAL_SCREEN&) = delete;
  TERMINAL_SCREEN& operator=(const TERMINAL_SCREEN&) = delete;
  TERMINAL_SCREEN(TERMINAL_SCREEN&& other) noexcept;
  TERMINAL_SCREEN& operator=(TERMINAL_SCREEN&&) = delete;

  void feed(const std::string& bytes);
  // The terminal's window is `columns` x `rows` from now on, as a terminal window dragged to
  // that size; what it showed is cut or padded, never reflowed.
  void resize(int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  SHOWN_CELL cell(int column, int row) const;  // 1-based
  // The row's glyphs as UTF-8, trailing blanks trimmed.
  std::string row_text(int row) const;
  // The glyphs of columns [first, first + length) of a row, as UTF-8.
  std::string text_at(int column, int row, int length) const;
  int cursor_column() const;  // 1-based
  int cursor_row() const;     // 1-based
  // False while the terminal was told to hide its cursor (DECTCEM).
  bool cursor_visible() const { return cursor_visible_; }

 private:
  void watch_properties();

  VTerm* vt_;
  int columns_;
  int rows_;
  bool cursor_visible_ = true;
};
