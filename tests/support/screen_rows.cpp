// The model's rows read through the console's own cell access.
#include "support/screen_rows.h"

#include "console/console.h"

// Columns count from 1 and both ends are included, so first 3 and last 5 give three bytes; a last
// below first gives an empty string.
std::string MODEL_CELLS(int row, int first, int last) {
  std::string glyphs;
  for (int column = first; column <= last; ++column) {
    glyphs += static_cast<char>(CONSOLE_CELL(column, row).ch);
  }
  return glyphs;
}

std::string MODEL_ROW(int row) {
  const std::string text = MODEL_CELLS(row, 1, CONSOLE_COLUMNS());
  // For "AB" followed by blanks the last non-blank is at index 1, so two bytes are kept. On an
  // all-blank row the search returns npos, and npos + 1 wraps to 0, which gives an empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<int> MODEL_ATTRIBUTES(int row, int first, int last) {
  std::vector<int> attributes;
  for (int column = first; column <= last; ++column) {
    attributes.push_back(CONSOLE_CELL(column, row).attr);
  }
  return attributes;
}

int MODEL_FILLED_CELLS(int row) {
  int filled = 0;
  for (int column = 1; column <= CONSOLE_COLUMNS(); ++column) {
    filled += CONSOLE_CELL(column, row).ch == 0xDB ? 1 : 0;
  }
  return filled;
}
