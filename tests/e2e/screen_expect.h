// Expectations on what the emulated terminal shows: runs of text in one attribute.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/terminal_screen.h"

// A run of glyphs drawn in one text attribute.
struct SEGMENT {
  std::u32string text;
  int attribute;
};

// Checks that `row` shows the segments one after another from `column` on, glyph by glyph and in
// their attributes (for a blank only its background can be seen, so only that is compared).
inline void EXPECT_SEGMENTS(const TERMINAL_SCREEN& screen, int row, int column,
                            const std::vector<SEGMENT>& segments) {
  int at = column;
  for (const auto& segment : segments) {
    for (char32_t glyph : segment.text) {
      const SHOWN_CELL cell = screen.cell(at, row);
      EXPECT_EQ(UTF8(cell.glyph), UTF8(glyph)) << "row " << row << " column " << at;
      if (glyph == U' ') {
        EXPECT_EQ(cell.background, (segment.attribute >> 4) & 7)
            << "row " << row << " column " << at;
      } else {
        EXPECT_EQ(cell.attribute(), segment.attribute) << "row " << row << " column " << at;
      }
      ++at;
    }
  }
}

inline void EXPECT_EMPTY_ROWS(const TERMINAL_SCREEN& screen, const std::vector<int>& rows) {
  for (int row : rows) EXPECT_EQ(screen.row_text(row), "") << "row " << row;
}

// How many times `needle` occurs in `haystack`, overlapping ones included.
inline size_t COUNT(const std::string& haystack, const std::string& needle) {
  size_t found = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++found;
  }
  return found;
}

// The 80x25 screen that a run's terminal output leaves.
inline TERMINAL_SCREEN SHOW(const PROGRAM_RESULT& result) {
  TERMINAL_SCREEN screen(80, 25);
  screen.feed(result.terminal);
  return screen;
}
