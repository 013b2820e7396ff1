// The rows of the screen every platform's build draws, checked on any screen read back cell by
// cell (a terminal emulator, a console window): runs of text in one attribute, the banner, the
// file lines, the progress bar and the closing rows of a run.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/shown_screen.h"

// A run of glyphs drawn in one text attribute.
struct SEGMENT {
  std::u32string text;
  int attribute;
};

// Checks that `row` shows the segments one after another from `column` on, glyph by glyph and in
// their attributes (for a blank only its background can be seen, so only that is compared).
template <class SCREEN>
void EXPECT_SEGMENTS(const SCREEN& screen, int row, int column,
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

template <class SCREEN>
void EXPECT_EMPTY_ROWS(const SCREEN& screen, const std::vector<int>& rows) {
  for (int row : rows) EXPECT_EQ(screen.row_text(row), "") << "row " << row;
}

inline constexpr int WHITE = 0x0F, CYAN = 0x0B, YELLOW = 0x0E, MAGENTA = 0x0D, GREEN = 0x02;
inline constexpr int BLINKING_RED = 0x84;
inline constexpr int SCALE_YELLOW = 0x0E, TRACK_CYAN = 0x03, FILLED_BLUE = 0x01;

// The scale line above and below the track: 0, eighteen dashes, one half, eighteen dashes, 100.
template <class SCREEN>
void EXPECT_SCALE(const SCREEN& screen, int row) {
  EXPECT_SEGMENTS(screen, row, 10,
                  {{U"0", SCALE_YELLOW},
                   {std::u32string(18, U'─'), TRACK_CYAN},
                   {U"½", SCALE_YELLOW},
                   {std::u32string(18, U'─'), TRACK_CYAN},
                   {U"100", SCALE_YELLOW}});
  EXPECT_EQ(screen.text_at(1, row, 9), std::string(9, ' '));
  EXPECT_EQ(screen.text_at(51, row, 30), std::string(30, ' '));
}

// A finished bar: both scales, and 40 blue full blocks over the whole track.
template <class SCREEN>
void EXPECT_FULL_BAR(const SCREEN& screen) {
  EXPECT_SCALE(screen, 10);
  EXPECT_SEGMENTS(screen, 11, 10, {{std::u32string(40, U'█'), FILLED_BLUE}});
  EXPECT_EQ(screen.text_at(1, 11, 9), std::string(9, ' '));
  EXPECT_EQ(screen.text_at(50, 11, 31), std::string(31, ' '));
  EXPECT_SCALE(screen, 12);
}

template <class SCREEN>
void EXPECT_BANNER(const SCREEN& screen) {
  EXPECT_SEGMENTS(screen, 2, 1,
                  {{U"The VORN Project ", CYAN},
                   {U"Presents ", YELLOW},
                   {U"The VORN File Stripper.", CYAN},
                   {U" ", YELLOW},
                   {U"Version ", WHITE},
                   {U"1.00ß.", MAGENTA}});
  EXPECT_EQ(screen.row_text(2), "The VORN Project Presents The VORN File Stripper. Version 1.00ß.");
  EXPECT_SEGMENTS(screen, 3, 1, {{U"Written by the VORN File Stripper contributors", MAGENTA}});
}

template <class SCREEN>
void EXPECT_FILE_LINES(const SCREEN& screen, const std::u32string& input,
                       const std::u32string& output) {
  EXPECT_SEGMENTS(screen, 5, 1, {{U"Striping File", CYAN}, {U":", WHITE}, {U" " + input, YELLOW}});
  EXPECT_SEGMENTS(screen, 7, 1, {{U"Output File  ", YELLOW}, {U":", WHITE}, {U" " + output, CYAN}});
}

// The whole screen a run that stripped `input` into `output` ends with.
template <class SCREEN>
void EXPECT_STRIP_RUN_SCREEN(const SCREEN& screen, const std::u32string& input,
                             const std::u32string& output) {
  EXPECT_BANNER(screen);
  EXPECT_FILE_LINES(screen, input, output);
  EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
  EXPECT_SEGMENTS(screen, 16, 1, {{U"Total Time was", CYAN}, {U":", WHITE}});
  EXPECT_TRUE(
      std::regex_match(screen.row_text(16), std::regex("Total Time was: [01]\\.00 Seconds")))
      << screen.row_text(16);
  EXPECT_SEGMENTS(screen, 16, 21, {{U" Seconds", CYAN}});
  EXPECT_SEGMENTS(screen, 18, 1, {{U"Run Complete", MAGENTA}});
  EXPECT_FULL_BAR(screen);
  EXPECT_EMPTY_ROWS(screen, {1, 4, 6, 8, 9, 13, 14, 17, 19, 20, 21, 22, 23, 24, 25});
  EXPECT_EQ(screen.cursor_row(), 19);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// The whole screen of the usage text ("/?" and the usual help words).
template <class SCREEN>
void EXPECT_USAGE_SCREEN(const SCREEN& screen) {
  EXPECT_BANNER(screen);
  EXPECT_SEGMENTS(screen, 5, 1,
                  {{U"Format of command is", CYAN},
                   {U": ", WHITE},
                   {U"<input> ", YELLOW},
                   {U"<output> ", MAGENTA},
                   {U"<option>", GREEN}});
  EXPECT_SEGMENTS(screen, 7, 1, {{U"Where:", WHITE}});
  EXPECT_SEGMENTS(screen, 9, 1,
                  {{U"<input>   ", YELLOW}, {U"The name of the file to be stripped.", WHITE}});
  EXPECT_SEGMENTS(screen, 10, 1,
                  {{U"<output>  ", MAGENTA},
                   {U"The name of the file to be created.  If no filename is specified,", WHITE}});
  EXPECT_SEGMENTS(screen, 11, 1,
                  {{U"            \"", WHITE}, {U"1.OUT", CYAN}, {U"\" is the default", WHITE}});
  EXPECT_SEGMENTS(screen, 12, 1,
                  {{U"<option>  ", GREEN},
                   {U"Either the path to a RAM drive or NORAM to specify not to use", WHITE}});
  EXPECT_SEGMENTS(
      screen, 13, 1,
      {{U"            the DOS Environment file TEMP to specify the path to the RAM drive", WHITE}});
  EXPECT_SEGMENTS(screen, 15, 1, {{U"Run Complete", MAGENTA}});
  EXPECT_EMPTY_ROWS(screen, {1, 4, 6, 8, 14, 16, 17});
  EXPECT_EQ(screen.cursor_row(), 16);
  EXPECT_EQ(screen.cursor_column(), 1);
}
