// Escape sequences for the screen model's changes, the terminal state they assume, and the
// output buffer they go through.
#include "console/terminal_renderer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/handler_shared.h"
#include "platform/terminal.h"
#include "tables/attribute_sgr.h"
#include "tables/cp437_glyphs.h"

namespace {

// Read by the interruption and stop handlers, so kept apart from the renderer's own state.
HANDLER_SHARED<int> EMERGENCY_FD = -1;
HANDLER_SHARED<int> EMERGENCY_COLOUR = 0;
// The lowest terminal row drawn on since the screen was cleared (0: none), so that a run ended by
// an interruption leaves the cursor below everything it drew; -1 while rows are only relative.
HANDLER_SHARED<int> EMERGENCY_LAST_ROW = -1;
HANDLER_SHARED<int> EMERGENCY_ROWS = 25;
HANDLER_SHARED<int> EMERGENCY_CURSOR_HIDDEN = 0;
// The renderer the values above describe; only the main flow reads it.
const TERMINAL_RENDERER* EMERGENCY_RENDERER = nullptr;

bool IS_EMERGENCY_RENDERER(const TERMINAL_RENDERER& renderer) {
  return EMERGENCY_RENDERER == &renderer;
}

constexpr char ESC = '\x1b';
// DECTCEM.
constexpr char HIDE_CURSOR[] = "\x1b[?25l";
constexpr char SHOW_CURSOR[] = "\x1b[?25h";

void SET_CURSOR_HIDDEN(TERMINAL_RENDERER& t, bool hidden) {
  t.cursor_hidden = hidden;
  if (IS_EMERGENCY_RENDERER(t)) EMERGENCY_CURSOR_HIDDEN = hidden ? 1 : 0;
}

// The restore's word on the cursor may be "hidden" while it is shown, never the other way: it is
// raised before the hiding is written and lowered only once a showing has gone out, so that a
// stop between a write and the note of it never leaves the cursor hidden at the shell's prompt.
void MAY_BE_HIDDEN(TERMINAL_RENDERER& t) {
  if (IS_EMERGENCY_RENDERER(t)) EMERGENCY_CURSOR_HIDDEN = 1;
}

void SEND_BUFFER(TERMINAL_RENDERER& t) {
  if (t.used == 0 || !t.alive) {
    t.used = 0;
    return;
  }
  // Another job has the terminal: drawing there would spoil its screen. The look at the
  // foreground is made with each write, which lands from the foreground only.
  const auto take = [&t](TERMINAL_OUTCOME outcome) {
    // A closed or broken terminal never stops the run: drop everything from now on.
    if (outcome == TERMINAL_OUTCOME::FAILED) t.alive = false;
    if (outcome == TERMINAL_OUTCOME::IN_BACKGROUND) t.missed = true;
    return outcome == TERMINAL_OUTCOME::WRITTEN;
  };
  bool go_on = true;
  if (t.hide_cursor && !t.cursor_hidden) {
    MAY_BE_HIDDEN(t);
    go_on = take(TERMINAL_WRITE_IN_FOREGROUND(t.fd, HIDE_CURSOR, sizeof HIDE_CURSOR - 1, false));
    if (go_on) t.cursor_hidden = true;
  }
  // A showing in the buffer (RENDERER_SHOW_CURSOR) counts once it is out.
  if (go_on && take(TERMINAL_WRITE_IN_FOREGROUND(t.fd, t.buffer, t.used, false)) &&
      !t.cursor_hidden) {
    SET_CURSOR_HIDDEN(t, false);
  }
  t.used = 0;
}

// Every piece is a glyph or one escape sequence, far shorter than the buffer.
void SEND(TERMINAL_RENDERER& t, const char* data, size_t length) {
  if (!t.alive) return;
  // Pieces stay whole so a write never ends inside an escape sequence.
  if (length > RENDERER_BUFFER_SIZE - t.used) SEND_BUFFER(t);
  std::memcpy(t.buffer + t.used, data, length);
  t.used += length;
}

size_t PUT_NUMBER(char* out, int value) {
  char digits[12];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (size_t i = 0; i < count; i++) out[i] = digits[count - 1 - i];
  return count;
}

// ESC [ n <final>, with n left out when it is 1 (every such sequence here defaults to 1).
void SEND_CSI(TERMINAL_RENDERER& t, int n, char final_byte) {
  char sequence[16] = {ESC, '['};
  size_t length = 2;
  if (n != 1) length += PUT_NUMBER(sequence + length, n);
  sequence[length++] = final_byte;
  SEND(t, sequence, length);
}

void SEND_CUP(TERMINAL_RENDERER& t, int column, int row) {
  char sequence[32] = {ESC, '['};
  size_t length = 2;
  length += PUT_NUMBER(sequence + length, row);
  sequence[length++] = ';';
  length += PUT_NUMBER(sequence + length, column);
  sequence[length++] = 'H';
  SEND(t, sequence, length);
}

// IND: down one row, scrolling at the bottom of the screen; unlike LF it is never turned into
// CR LF by the terminal driver.
void SEND_IND(TERMINAL_RENDERER& t) {
  const char sequence[2] = {ESC, 'D'};
  SEND(t, sequence, sizeof sequence);
}

void SEND_ATTRIBUTE(TERMINAL_RENDERER& t, uint8_t attribute) {
  if (!t.colour) return;
  char sequence[ATTRIBUTE_SGR_MAX];
  SEND(t, sequence, ATTRIBUTE_SGR(attribute, SGR_BRIGHT::HIGH_COLOURS, sequence));
  t.attribute = attribute;
}

void SEND_ATTRIBUTE_IF_CHANGED(TERMINAL_RENDERER& t, uint8_t attribute) {
  if (t.attribute != attribute) SEND_ATTRIBUTE(t, attribute);
}

// Brings the terminal's cursor to the 1-based (column, row) by the shortest means the mode allows.
// Raw CR and LF are never sent: the terminal driver may turn LF into CR LF.
void MOVE_TO(TERMINAL_RENDERER& t, int column, int row) {
  if (t.absolute) {
    if (t.cursor_known && !t.pending_wrap && t.x == column && t.y == row) return;
    SEND_CUP(t, column, row);
  } else {
    // Until the first absolute move the column is not known (the shell may have left the cursor
    // mid-line), so the first horizontal move is absolute. CHA also cancels a deferred wrap, so
    // it goes first whenever one may be pending.
    if (!t.cursor_known || t.pending_wrap || t.x != column) SEND_CSI(t, column, 'G');
    for (int step = t.y; step < row; step++) SEND_IND(t);
    if (row < t.y) SEND_CSI(t, t.y - row, 'A');
  }
  t.x = column;
  t.y = row;
  t.cursor_known = true;
  t.pending_wrap = false;
}

void DRAW_CELL(TERMINAL_RENDERER& t, int column, int row, CELL cell) {
  MOVE_TO(t, column, row);
  SEND_ATTRIBUTE_IF_CHANGED(t, cell.attr);
  const char* glyph = CP437_GLYPH(cell.ch);
  SEND(t, glyph, std::strlen(glyph));
  if (column < t.columns) {
    t.x = column + 1;
  } else {
    t.pending_wrap = true;
  }
}

void ON_DRAW(void* context, int column, int row, CELL cell) {
  TERMINAL_RENDERER& t = *static_cast<TERMINAL_RENDERER*>(context);
  // A cleared row is not below what is shown: rows cleared down to the bottom one (the next file
  // of a run of several) would put the interruption's lines below the window.
  if (t.absolute && IS_EMERGENCY_RENDERER(t) && row > EMERGENCY_LAST_ROW &&
      !SCREEN_CELL_SHOWS_NOTHING(cell)) {
    EMERGENCY_LAST_ROW = row;
  }
  DRAW_CELL(t, column, row, cell);
}

void ON_SCROLL(void* context, uint8_t attribute) {
  TERMINAL_RENDERER& t = *static_cast<TERMINAL_RENDERER*>(context);
  // Any column will do on the bottom row; keep the one the cursor is in when it is known.
  const bool column_known = t.cursor_known && !t.pending_wrap;
  MOVE_TO(t, column_known ? t.x : 1, t.rows);
  // The terminal blanks the new row in the current background, as the model does.
  SEND_ATTRIBUTE_IF_CHANGED(t, attribute);
  SEND_IND(t);
  if (IS_EMERGENCY_RENDERER(t) && EMERGENCY_LAST_ROW > 0) {
    EMERGENCY_LAST_ROW = EMERGENCY_LAST_ROW - 1;
  }
}

void ON_CLEAR(void* context, uint8_t attribute) {
  TERMINAL_RENDERER& t = *static_cast<TERMINAL_RENDERER*>(context);
  // Sent even when unchanged: the erase takes the terminal's current background.
  SEND_ATTRIBUTE(t, attribute);
  const char sequence[] = {ESC, '[', '2', 'J', ESC, '[', 'H'};
  SEND(t, sequence, sizeof sequence);
  t.absolute = true;
  t.cursor_known = true;
  t.pending_wrap = false;
  t.x = 1;
  t.y = 1;
  if (IS_EMERGENCY_RENDERER(t)) EMERGENCY_LAST_ROW = 0;
}

void ON_PLACE(void* context) {
  TERMINAL_RENDERER& t = *static_cast<TERMINAL_RENDERER*>(context);
  // The model's rows now mean the terminal's own rows; where the cursor is in those terms is not
  // known until an absolute move has been sent.
  if (t.absolute) return;
  t.absolute = true;
  t.cursor_known = false;
  // What the terminal showed before is not known: any row may hold something.
  if (IS_EMERGENCY_RENDERER(t)) EMERGENCY_LAST_ROW = t.rows;
}

void ON_BELL(void* context) {
  TERMINAL_RENDERER& t = *static_cast<TERMINAL_RENDERER*>(context);
  const char bell = '\x07';
  SEND(t, &bell, 1);
}

}  // namespace

void RENDERER_START(TERMINAL_RENDERER& renderer, int fd, int columns, int rows, int cursor_x,
                    int cursor_y, bool colour) {
  RENDERER_STOP(renderer);
  TERMINAL_RENDERER& t = renderer;
  t.fd = fd;
  t.alive = fd >= 0;
  t.colour = colour;
  t.columns = columns;
  t.rows = rows;
  t.absolute = false;
  // The row is a guess that relative moves make harmless; the column is not known at all.
  t.cursor_known = false;
  t.pending_wrap = false;
  t.x = cursor_x;
  t.y = cursor_y;
  // A terminal's attribute cannot be read back, so the first glyph always sets one.
  t.attribute = -1;
  t.hide_cursor = false;
  t.cursor_hidden = false;
  t.missed = false;
  t.used = 0;
  EMERGENCY_FD = -1;
  EMERGENCY_CURSOR_HIDDEN = 0;
  EMERGENCY_RENDERER = &renderer;
  EMERGENCY_COLOUR = colour ? 1 : 0;
  EMERGENCY_LAST_ROW = -1;
  EMERGENCY_ROWS = rows;
  EMERGENCY_FD = fd;
}

void RENDERER_STOP(TERMINAL_RENDERER& renderer) {
  // First, so that an interruption from here on no longer writes to a descriptor being closed.
  if (IS_EMERGENCY_RENDERER(renderer)) {
    EMERGENCY_FD = -1;
    EMERGENCY_RENDERER = nullptr;
  }
  renderer.fd = -1;
  renderer.alive = false;
  renderer.used = 0;
}

void RENDERER_HIDE_CURSOR(TERMINAL_RENDERER& renderer) {
  renderer.hide_cursor = true;
}

void RENDERER_SHOW_CURSOR(TERMINAL_RENDERER& renderer) {
  renderer.hide_cursor = false;
  if (!renderer.cursor_hidden) return;
  SEND(renderer, SHOW_CURSOR, sizeof SHOW_CURSOR - 1);
  renderer.cursor_hidden = false;  // the restore's word changes once it is written (SEND_BUFFER)
}

bool RENDERER_MISSED(const TERMINAL_RENDERER& renderer) {
  return renderer.missed;
}

const SCREEN_SINK* RENDERER_SINK(TERMINAL_RENDERER& renderer) {
  renderer.sink = {&renderer, ON_DRAW, ON_SCROLL, ON_CLEAR, ON_PLACE, ON_BELL, nullptr};
  return &renderer.sink;
}

void RENDERER_FLUSH(TERMINAL_RENDERER& renderer, int cursor_x, int cursor_y) {
  if (!renderer.alive) return;
  // A cursor never moved stays where the shell left it: the model's start there is only a guess.
  if (renderer.absolute || renderer.cursor_known) MOVE_TO(renderer, cursor_x, cursor_y);
  SEND_BUFFER(renderer);
}

void RENDERER_REPAINT(TERMINAL_RENDERER& renderer, const SCREEN_MODEL& screen) {
  TERMINAL_RENDERER& t = renderer;
  if (!t.alive) return;
  if (!TERMINAL_IN_FOREGROUND(t.fd)) {
    t.missed = true;
    return;
  }
  // A stop may have shown the cursor meanwhile.
  SET_CURSOR_HIDDEN(t, false);
  if (!t.absolute) return;
  // Output still pending was meant for a screen that is gone, and the model holds all of it.
  t.used = 0;
  t.missed = false;
  // Nothing of what the terminal shows, or of its cursor and attribute, can be trusted.
  t.attribute = -1;
  t.cursor_known = false;
  t.pending_wrap = false;
  // The same cells as before, so the lowest row drawn on stays what it was.
  for (int row = 1; row <= screen.rows && row <= t.rows; ++row) {
    for (int column = 1; column <= screen.columns && column <= t.columns; ++column) {
      DRAW_CELL(t, column, row, SCREEN_CELL(screen, column, row));
    }
  }
}

void RENDERER_RESIZE(TERMINAL_RENDERER& renderer, int columns, int rows, int last_row) {
  TERMINAL_RENDERER& t = renderer;
  t.columns = columns;
  t.rows = rows;
  t.x = std::min(t.x, columns);
  t.y = std::min(t.y, rows);
  // Until the first clear the moves are relative, from the row the cursor is taken to be on.
  if (t.absolute) t.cursor_known = false;
  t.pending_wrap = false;
  if (!IS_EMERGENCY_RENDERER(t)) return;
  EMERGENCY_ROWS = rows;
  if (t.absolute) EMERGENCY_LAST_ROW = std::min(last_row, rows);
}

void RENDERER_RESET_ATTRIBUTE(TERMINAL_RENDERER& renderer) {
  if (!renderer.colour || renderer.attribute < 0) return;
  const char reset[] = {ESC, '[', '0', 'm'};
  SEND(renderer, reset, sizeof reset);
  renderer.attribute = -1;
}

bool RENDERER_ALIVE(const TERMINAL_RENDERER& renderer) {
  return renderer.alive;
}

void RENDERER_EMERGENCY_RESTORE() {
  const int fd = EMERGENCY_FD;
  if (fd < 0) return;
  const int saved_errno = errno;
  // Octal escapes, so that the "D" of IND is not read into the escape as a hex digit.
  char sequence[32];
  size_t length = 0;
  const auto append = [&](const char* text) {
    while (*text != '\0') sequence[length++] = *text++;
  };
  if (EMERGENCY_COLOUR != 0) append("\033[0m");
  const int last_row = EMERGENCY_LAST_ROW;
  const int rows = EMERGENCY_ROWS;
  if (last_row < 0) {
    append("\r\033D");  // rows are not known: the line after the cursor's
  } else {
    // Column 1 of the row below everything drawn; below the bottom row, one scroll makes it.
    append("\033[");
    length += PUT_NUMBER(sequence + length, last_row < rows ? last_row + 1 : rows);
    append(";1H");
    if (last_row >= rows) append("\033D");
  }
  if (EMERGENCY_CURSOR_HIDDEN != 0) append(SHOW_CURSOR);
  TERMINAL_WRITE_IN_FOREGROUND(fd, sequence, length, true);
  errno = saved_errno;
}
