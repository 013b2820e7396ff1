// Escape sequences for the screen model's changes, the terminal state they assume, and the
// output buffer they go through.
#include "console/terminal_renderer.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "console/cp437_glyphs.h"
#include "platform/terminal.h"

namespace {

// Large enough that a full 80x25 repaint with colour changes takes a few writes, not hundreds.
constexpr size_t BUFFER_SIZE = 4096;

// What the terminal shows, as far as the renderer knows, in the model's coordinates.
struct TERMINAL_STATE {
  int fd = -1;
  bool alive = false;
  bool colour = true;
  int columns = 80;
  int rows = 25;
  // False until the screen is cleared or the cursor placed: until then the model's rows are only
  // a guess at the terminal's, so the cursor moves by relative steps.
  bool absolute = false;
  bool cursor_known = false;
  // A glyph went into the last column. Terminals defer that wrap in different ways, so the next
  // output starts with an explicit move, never relying on it.
  bool pending_wrap = false;
  int x = 1;
  int y = 1;
  int attribute = -1;  // -1: not known yet
  size_t used = 0;
  char buffer[BUFFER_SIZE];
};

TERMINAL_STATE TERMINAL;

// Read by the interruption handler, so kept apart from the state above in lock-free atomics.
std::atomic<int> EMERGENCY_FD = -1;
std::atomic<int> EMERGENCY_COLOUR = 0;
// The lowest terminal row drawn on since the screen was cleared (0: none), so that a run ended by
// an interruption leaves the cursor below everything it drew; -1 while rows are only relative.
std::atomic<int> EMERGENCY_LAST_ROW = -1;
std::atomic<int> EMERGENCY_ROWS = 25;
static_assert(std::atomic<int>::is_always_lock_free, "read by the interruption handler");

constexpr char ESC = '\x1b';
constexpr uint8_t CGA_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void SEND_BUFFER() {
  if (TERMINAL.used > 0 && TERMINAL.alive &&
      !TERMINAL_WRITE(TERMINAL.fd, TERMINAL.buffer, TERMINAL.used)) {
    // A closed or broken terminal never stops the run: drop everything from now on.
    TERMINAL.alive = false;
  }
  TERMINAL.used = 0;
}

void SEND(const char* data, size_t length) {
  if (!TERMINAL.alive) return;
  // Pieces stay whole so a write never ends inside an escape sequence.
  if (length > BUFFER_SIZE - TERMINAL.used) SEND_BUFFER();
  if (length > BUFFER_SIZE) {
    if (!TERMINAL_WRITE(TERMINAL.fd, data, length)) TERMINAL.alive = false;
    return;
  }
  std::memcpy(TERMINAL.buffer + TERMINAL.used, data, length);
  TERMINAL.used += length;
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
void SEND_CSI(int n, char final_byte) {
  char sequence[16] = {ESC, '['};
  size_t length = 2;
  if (n != 1) length += PUT_NUMBER(sequence + length, n);
  sequence[length++] = final_byte;
  SEND(sequence, length);
}

void SEND_CUP(int column, int row) {
  char sequence[32] = {ESC, '['};
  size_t length = 2;
  length += PUT_NUMBER(sequence + length, row);
  sequence[length++] = ';';
  length += PUT_NUMBER(sequence + length, column);
  sequence[length++] = 'H';
  SEND(sequence, length);
}

// IND: down one row, scrolling at the bottom of the screen; unlike LF it is never turned into
// CR LF by the terminal driver.
void SEND_IND() {
  const char sequence[2] = {ESC, 'D'};
  SEND(sequence, sizeof sequence);
}

void SEND_ATTRIBUTE(uint8_t attribute) {
  if (!TERMINAL.colour) return;
  char sequence[RENDERER_SGR_MAX];
  SEND(sequence, RENDERER_SGR(attribute, sequence));
  TERMINAL.attribute = attribute;
}

void SEND_ATTRIBUTE_IF_CHANGED(uint8_t attribute) {
  if (TERMINAL.attribute != attribute) SEND_ATTRIBUTE(attribute);
}

// Brings the terminal's cursor to the 1-based (column, row) by the shortest means the mode allows.
// Raw CR and LF are never sent: the terminal driver may turn LF into CR LF.
void MOVE_TO(int column, int row) {
  TERMINAL_STATE& t = TERMINAL;
  if (t.absolute) {
    if (t.cursor_known && !t.pending_wrap && t.x == column && t.y == row) return;
    SEND_CUP(column, row);
  } else {
    // CHA also cancels a deferred wrap, so it goes first whenever one may be pending.
    if (t.pending_wrap || t.x != column) SEND_CSI(column, 'G');
    for (int step = t.y; step < row; step++) SEND_IND();
    if (row < t.y) SEND_CSI(t.y - row, 'A');
  }
  t.x = column;
  t.y = row;
  t.cursor_known = true;
  t.pending_wrap = false;
}

void ON_DRAW(int column, int row, CELL cell) {
  if (TERMINAL.absolute && row > EMERGENCY_LAST_ROW) EMERGENCY_LAST_ROW = row;
  MOVE_TO(column, row);
  SEND_ATTRIBUTE_IF_CHANGED(cell.attr);
  const char* glyph = CP437_GLYPH(cell.ch);
  SEND(glyph, std::strlen(glyph));
  if (column < TERMINAL.columns) {
    TERMINAL.x = column + 1;
  } else {
    TERMINAL.pending_wrap = true;
  }
}

void ON_SCROLL(uint8_t attribute) {
  // Any column will do on the bottom row; keep the one the cursor is in when it is known.
  const bool column_known = TERMINAL.cursor_known && !TERMINAL.pending_wrap;
  MOVE_TO(column_known ? TERMINAL.x : 1, TERMINAL.rows);
  // The terminal blanks the new row in the current background, as the model does.
  SEND_ATTRIBUTE_IF_CHANGED(attribute);
  SEND_IND();
  if (EMERGENCY_LAST_ROW > 0) EMERGENCY_LAST_ROW = EMERGENCY_LAST_ROW - 1;
}

void ON_CLEAR(uint8_t attribute) {
  // Sent even when unchanged: the erase takes the terminal's current background.
  SEND_ATTRIBUTE(attribute);
  const char sequence[] = {ESC, '[', '2', 'J', ESC, '[', 'H'};
  SEND(sequence, sizeof sequence);
  TERMINAL.absolute = true;
  TERMINAL.cursor_known = true;
  TERMINAL.pending_wrap = false;
  TERMINAL.x = 1;
  TERMINAL.y = 1;
  EMERGENCY_LAST_ROW = 0;
}

void ON_PLACE() {
  // The model's rows now mean the terminal's own rows; where the cursor is in those terms is not
  // known until an absolute move has been sent.
  if (TERMINAL.absolute) return;
  TERMINAL.absolute = true;
  TERMINAL.cursor_known = false;
  // What the terminal showed before is not known: any row may hold something.
  EMERGENCY_LAST_ROW = TERMINAL.rows;
}

void ON_BELL() {
  const char bell = '\x07';
  SEND(&bell, 1);
}

const SCREEN_SINK SINK = {ON_DRAW, ON_SCROLL, ON_CLEAR, ON_PLACE, ON_BELL};

}  // namespace

size_t RENDERER_SGR(uint8_t attribute, char* out) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  size_t length = 0;
  out[length++] = ESC;
  out[length++] = '[';
  out[length++] = '0';
  out[length++] = ';';
  length += PUT_NUMBER(out + length, (foreground >= 8 ? 90 : 30) + CGA_TO_ANSI[foreground & 7]);
  out[length++] = ';';
  length += PUT_NUMBER(out + length, 40 + CGA_TO_ANSI[background]);
  if ((attribute & 0x80) != 0) {
    out[length++] = ';';
    out[length++] = '5';
  }
  out[length++] = 'm';
  return length;
}

void RENDERER_START(int fd, int columns, int rows, int cursor_x, int cursor_y, bool colour) {
  RENDERER_STOP();
  TERMINAL_STATE& t = TERMINAL;
  t.fd = fd;
  t.alive = fd >= 0;
  t.colour = colour;
  t.columns = columns;
  t.rows = rows;
  t.absolute = false;
  t.cursor_known = true;
  t.pending_wrap = false;
  t.x = cursor_x;
  t.y = cursor_y;
  // A terminal's attribute cannot be read back, so the first glyph always sets one.
  t.attribute = -1;
  t.used = 0;
  EMERGENCY_COLOUR = colour ? 1 : 0;
  EMERGENCY_LAST_ROW = -1;
  EMERGENCY_ROWS = rows;
  EMERGENCY_FD = fd;
}

void RENDERER_STOP() {
  // First, so that a signal arriving from here on no longer writes to a descriptor being closed.
  EMERGENCY_FD = -1;
  TERMINAL.fd = -1;
  TERMINAL.alive = false;
  TERMINAL.used = 0;
}

const SCREEN_SINK* RENDERER_SINK() {
  return &SINK;
}

void RENDERER_FLUSH(int cursor_x, int cursor_y) {
  if (!TERMINAL.alive) return;
  MOVE_TO(cursor_x, cursor_y);
  SEND_BUFFER();
}

bool RENDERER_ALIVE() {
  return TERMINAL.alive;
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
  TERMINAL_WRITE(fd, sequence, length);
  errno = saved_errno;
}
