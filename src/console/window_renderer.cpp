// Marks, runs and the emergency state of the window renderer.
#include "console/window_renderer.h"

#include <algorithm>

#include "platform/console_window.h"
#include "platform/handler_shared.h"
#include "tables/cp437_glyphs.h"

namespace {

// Read by the interruption handler's thread.
HANDLER_SHARED<bool> EMERGENCY_ACTIVE = false;
HANDLER_SHARED<int> EMERGENCY_ATTRIBUTE = 0x07;
// The lowest row drawn on since the last clear (0 after a clear with nothing drawn yet).
HANDLER_SHARED<int> EMERGENCY_LAST_ROW = 0;
// The renderer the values above describe; only the main flow reads it.
const WINDOW_RENDERER* EMERGENCY_RENDERER = nullptr;

void UNMARK_ALL(WINDOW_RENDERER& r) {
  for (int row = 0; row < r.rows; row++) {
    r.first[row] = r.columns + 1;
    r.last[row] = 0;
  }
}

// Takes the outcome of one console call: a console that has gone never stops the run, but
// nothing is drawn from then on.
void TAKE_OUTCOME(WINDOW_RENDERER& r, bool done) {
  if (!done) r.alive = false;
  if (done) r.shown = true;
}

std::uint8_t SHOWN_ATTRIBUTE(const WINDOW_RENDERER& r, std::uint8_t attribute) {
  return r.colour ? attribute & 0x7F : r.start_attribute;
}

// Writes the plain text held so far.
void WRITE_TEXT(WINDOW_RENDERER& r) {
  if (r.alive && r.text_used > 0)
    TAKE_OUTCOME(r, TERMINAL_WINDOW_TEXT(r.text, r.text_attributes, r.text_used));
  r.text_used = 0;
}

void ADD_TEXT(WINDOW_RENDERER& r, char16_t unit, std::uint8_t attribute) {
  if (r.text_used == WINDOW_RENDERER_TEXT_MAX) WRITE_TEXT(r);
  r.text[r.text_used] = unit;
  r.text_attributes[r.text_used] = attribute;
  r.text_used++;
}

// The screen is about to be drawn cell by cell from now on: the text goes out first, and the
// cursor is put where the model has it at the next flush, wherever the text left it.
void END_PLAIN(WINDOW_RENDERER& r) {
  if (!r.plain) return;
  WRITE_TEXT(r);
  r.plain = false;
  r.cursor_x = 0;
  if (&r == EMERGENCY_RENDERER) EMERGENCY_LAST_ROW = 0;
}

void ON_CONTROL(void* context, uint8_t byte) {
  WINDOW_RENDERER& r = *static_cast<WINDOW_RENDERER*>(context);
  if (!r.plain) return;
  // The unit's attribute colours nothing; the one of the unit before spares a change.
  ADD_TEXT(r, byte, r.text_used > 0 ? r.text_attributes[r.text_used - 1] : r.start_attribute);
}

void ON_PLACE(void* context) {
  END_PLAIN(*static_cast<WINDOW_RENDERER*>(context));
}

void ON_DRAW(void* context, int column, int row, CELL cell) {
  WINDOW_RENDERER& r = *static_cast<WINDOW_RENDERER*>(context);
  if (r.plain) {
    ADD_TEXT(r, CP437_UTF16(cell.ch), SHOWN_ATTRIBUTE(r, cell.attr));
    return;
  }
  if (row > r.rows) return;
  r.first[row - 1] = std::min(r.first[row - 1], column);
  r.last[row - 1] = std::max(r.last[row - 1], column);
  // A cleared row is not below what is shown, as for the terminal renderer.
  if (&r == EMERGENCY_RENDERER && row > EMERGENCY_LAST_ROW && !SCREEN_CELL_SHOWS_NOTHING(cell))
    EMERGENCY_LAST_ROW = row;
}

void ON_SCROLL(void* context, uint8_t attribute) {
  WINDOW_RENDERER& r = *static_cast<WINDOW_RENDERER*>(context);
  // Plain text scrolls the console by itself.
  if (!r.alive || r.plain) return;
  TAKE_OUTCOME(r, TERMINAL_WINDOW_SCROLL(SHOWN_ATTRIBUTE(r, attribute)));
  // The marks move with the cells they stand for; the new bottom row is already blank.
  std::copy(r.first + 1, r.first + r.rows, r.first);
  std::copy(r.last + 1, r.last + r.rows, r.last);
  r.first[r.rows - 1] = r.columns + 1;
  r.last[r.rows - 1] = 0;
  if (&r == EMERGENCY_RENDERER && EMERGENCY_LAST_ROW > 0)
    EMERGENCY_LAST_ROW = EMERGENCY_LAST_ROW - 1;
}

void ON_CLEAR(void* context, uint8_t attribute) {
  WINDOW_RENDERER& r = *static_cast<WINDOW_RENDERER*>(context);
  END_PLAIN(r);
  if (!r.alive) return;
  TAKE_OUTCOME(r, TERMINAL_WINDOW_CLEAR(SHOWN_ATTRIBUTE(r, attribute)));
  UNMARK_ALL(r);
  if (&r == EMERGENCY_RENDERER) EMERGENCY_LAST_ROW = 0;
}

void ON_BELL(void* context) {
  WINDOW_RENDERER& r = *static_cast<WINDOW_RENDERER*>(context);
  if (r.plain) {
    ON_CONTROL(context, '\a');  // in its place in the text
  } else if (r.alive) {
    TERMINAL_WINDOW_BELL();
  }
}

}  // namespace

void WINDOW_RENDERER_START(WINDOW_RENDERER& renderer, int columns, int rows, int cursor_column,
                           int cursor_row, bool colour, std::uint8_t start_attribute) {
  renderer.alive = true;
  renderer.shown = false;
  renderer.cursor_x = cursor_column;
  renderer.cursor_y = cursor_row;
  renderer.colour = colour;
  renderer.columns = columns;
  renderer.rows = std::min(rows, WINDOW_RENDERER_MAX_SIDE);
  renderer.start_attribute = start_attribute;
  UNMARK_ALL(renderer);
  renderer.plain = true;
  renderer.text_used = 0;
  renderer.sink = {&renderer, ON_DRAW, ON_SCROLL, ON_CLEAR, ON_PLACE, ON_BELL, ON_CONTROL};
  EMERGENCY_RENDERER = &renderer;
  EMERGENCY_ATTRIBUTE = start_attribute;
  // Plain text leaves the cursor after itself, where the shell's next line belongs (-1: no move).
  EMERGENCY_LAST_ROW = -1;
  EMERGENCY_ACTIVE = true;
}

void WINDOW_RENDERER_STOP(WINDOW_RENDERER& renderer) {
  renderer.alive = false;
  if (EMERGENCY_RENDERER == &renderer) {
    EMERGENCY_ACTIVE = false;
    EMERGENCY_RENDERER = nullptr;
  }
}

const SCREEN_SINK* WINDOW_RENDERER_SINK(WINDOW_RENDERER& renderer) {
  return &renderer.sink;
}

void WINDOW_RENDERER_FLUSH(WINDOW_RENDERER& renderer, const SCREEN_MODEL& screen) {
  WINDOW_RENDERER& r = renderer;
  if (r.plain) {
    WRITE_TEXT(r);  // the console's cursor stands after it, as it should
    return;
  }
  if (!r.alive) return;
  char16_t glyphs[WINDOW_RENDERER_MAX_SIDE];
  std::uint8_t attributes[WINDOW_RENDERER_MAX_SIDE];
  const int width = std::min(r.columns, WINDOW_RENDERER_MAX_SIDE);
  for (int row = 1; row <= r.rows && r.alive; row++) {
    const int first = r.first[row - 1];
    const int last = std::min(r.last[row - 1], width);
    if (first > last) continue;
    for (int column = first; column <= last; column++) {
      const CELL cell = SCREEN_CELL(screen, column, row);
      glyphs[column - first] = CP437_UTF16(cell.ch);
      attributes[column - first] = r.colour ? cell.attr & 0x7F : r.start_attribute;
    }
    TAKE_OUTCOME(r, TERMINAL_WINDOW_DRAW(first, row, glyphs, attributes, last - first + 1));
    r.first[row - 1] = r.columns + 1;
    r.last[row - 1] = 0;
  }
  if (r.alive && (screen.cursor_x != r.cursor_x || screen.cursor_y != r.cursor_y)) {
    TAKE_OUTCOME(r, TERMINAL_WINDOW_CURSOR(screen.cursor_x, screen.cursor_y));
    r.cursor_x = screen.cursor_x;
    r.cursor_y = screen.cursor_y;
  }
}

bool WINDOW_RENDERER_SHOWED_NOTHING(const WINDOW_RENDERER& renderer) {
  return !renderer.alive && !renderer.shown;
}

void WINDOW_RENDERER_FINISH(WINDOW_RENDERER& renderer, const SCREEN_MODEL& screen) {
  WINDOW_RENDERER_FLUSH(renderer, screen);
  if (renderer.alive) TERMINAL_WINDOW_RESTORE(renderer.start_attribute, 0);
}

void WINDOW_RENDERER_EMERGENCY_RESTORE() {
  if (!EMERGENCY_ACTIVE) return;
  TERMINAL_WINDOW_RESTORE(static_cast<std::uint8_t>(EMERGENCY_ATTRIBUTE.load()),
                          EMERGENCY_LAST_ROW + 1);
}
