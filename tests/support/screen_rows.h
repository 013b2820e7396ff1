// Reading the console model back: the glyph bytes and attributes of a row's cells, and the cells
// the progress bar has filled. The emulated terminal's rows are read by TERMINAL_SCREEN.
#pragma once

#include <string>
#include <vector>

// The glyphs of columns `first` to `last` of a model row, one byte a cell, blanks kept.
std::string MODEL_CELLS(int row, int first, int last);

// A whole model row as text, trailing blanks trimmed.
std::string MODEL_ROW(int row);

// The attributes of columns `first` to `last` of a model row.
std::vector<int> MODEL_ATTRIBUTES(int row, int first, int last);

// The number of full-block cells (0xDB) on a model row.
int MODEL_FILLED_CELLS(int row);
