// Rendering the screen model as plain text lines.
#include "console/transcript.h"

#include <cstring>

#include "platform/files.h"
#include "tables/cp437_glyphs.h"

namespace {

constexpr size_t BUFFER_SIZE = 4096;
// The longest glyph plus the line end.
constexpr size_t LONGEST_PIECE = 8;

bool IS_BLANK(CELL cell) {
  const char* glyph = CP437_GLYPH(cell.ch);
  return glyph[0] == ' ' && glyph[1] == '\0';
}

// The last column of `row` holding a visible glyph, 0 for a blank row.
int LAST_USED_COLUMN(const SCREEN_MODEL& screen, int row) {
  for (int column = screen.columns; column >= 1; column--) {
    if (!IS_BLANK(SCREEN_CELL(screen, column, row))) return column;
  }
  return 0;
}

}  // namespace

bool WRITE_TRANSCRIPT(const SCREEN_MODEL& screen, int fd) {
  int first_row = 0;
  int last_row = 0;
  for (int row = 1; row <= screen.rows; row++) {
    if (LAST_USED_COLUMN(screen, row) == 0) continue;
    if (first_row == 0) first_row = row;
    last_row = row;
  }
  if (first_row == 0) return true;

  char buffer[BUFFER_SIZE];
  size_t used = 0;
  for (int row = first_row; row <= last_row; row++) {
    const int end = LAST_USED_COLUMN(screen, row);
    for (int column = 1; column <= end + 1; column++) {
      const char* piece = column <= end ? CP437_GLYPH(SCREEN_CELL(screen, column, row).ch) : "\n";
      if (used + LONGEST_PIECE > sizeof buffer) {
        if (!FILE_WRITE_ALL(fd, buffer, used)) return false;
        used = 0;
      }
      const size_t length = std::strlen(piece);
      std::memcpy(buffer + used, piece, length);
      used += length;
    }
  }
  return FILE_WRITE_ALL(fd, buffer, used);
}
