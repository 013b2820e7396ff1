// The console operations and their set-up: one screen model, mirrored live to the console's
// window of cells or to the controlling terminal, or printed as a transcript at the end when there
// is neither to draw on.
#include "console/console.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/console_testing.h"
#include "console/screen_log.h"
#include "console/screen_model.h"
#include "console/terminal_renderer.h"
#include "console/transcript.h"
#include "console/window_renderer.h"
#include "platform/console_window.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/interruptions.h"
#include "platform/terminal.h"

namespace {

enum class CONSOLE_MODE {
  MODEL_ONLY,  // tests, and anything written before start-up or after the finish
  TERMINAL,    // drawn live through the renderer
  WINDOW,      // drawn live through the window renderer
  TRANSCRIPT,  // no terminal: the final screen goes to standard error
};

// The size a PC text screen has, used when the terminal cannot tell us its own.
constexpr int DEFAULT_COLUMNS = 80;
constexpr int DEFAULT_ROWS = 25;
// Bounds the one allocation of cells against a terminal reporting an absurd size.
constexpr int MAX_SIDE = 1024;
// The program's texts are far shorter; a longer result is cut here.
constexpr size_t CPRINTF_BUFFER_SIZE = 1024;

SCREEN_MODEL SCREEN;
// What was drawn since the last clear, while the window is drawn live on a terminal.
SCREEN_LOG LOG;
// How often a run that dropped output in the background looks whether it is back.
constexpr std::int64_t FOREGROUND_LOOK_MS = 250;
std::int64_t LAST_LOOK_MS = 0;

std::int64_t NOW_MS() {
  using std::chrono::steady_clock;
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             steady_clock::now().time_since_epoch())
      .count();
}

TERMINAL_RENDERER RENDERER;
WINDOW_RENDERER CELL_RENDERER;
CONSOLE_MODE MODE = CONSOLE_MODE::MODEL_ONLY;
int OWNED_FD = -1;          // the controlling terminal, when this file opened it
unsigned long CHANGES = 0;  // what CONSOLE_CHANGES gives
// The keys typed on the terminal are not echoed over the window: the run reads none of them.
bool HIDE_TYPING = false;
// What the run reads, which may be the terminal.
TYPED_INPUT READS = TYPED_INPUT::NONE;

SCREEN_MODEL& MODEL() {
  // Output before any start-up lands in a model-only window rather than in unallocated cells.
  if (SCREEN.cells.empty()) {
    SCREEN_RESET(SCREEN, DEFAULT_COLUMNS, DEFAULT_ROWS, 1, 1, nullptr);
    ++CHANGES;
  }
  return SCREEN;
}

// The model, for an operation that may change the window, its cursor or its attribute.
SCREEN_MODEL& MODEL_TO_CHANGE() {
  ++CHANGES;
  return MODEL();
}

bool COLOUR_WANTED() {
  const char* no_color = ENVIRONMENT_SETTING("NO_COLOR");
  return no_color == nullptr || no_color[0] == '\0';
}

bool TERMINAL_IS_DUMB() {
  const char* term = ENVIRONMENT_SETTING("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

bool LOGGING() {
  return MODE == CONSOLE_MODE::TERMINAL;
}

// Every start and reset of the console begins here. A stop's restore, which may run on another
// thread, is held off meanwhile: it must not write to a terminal being closed.
void STOP_TERMINAL() {
  ++CHANGES;
  HOLD_STOPS();
  TERMINAL_SHOW_TYPING();
  TERMINAL_FORGET_TYPING();
  HIDE_TYPING = false;
  SCREEN_LOG_FORGET(LOG);
  RENDERER_STOP(RENDERER);
  WINDOW_RENDERER_STOP(CELL_RENDERER);
  if (MODE == CONSOLE_MODE::WINDOW) TERMINAL_WINDOW_CLOSE();
  SCREEN.sink = nullptr;
  if (OWNED_FD >= 0) {
    TERMINAL_CLOSE(OWNED_FD);
    OWNED_FD = -1;
  }
  MODE = CONSOLE_MODE::MODEL_ONLY;
  LET_STOPS_THROUGH();
}

void START_RENDERING(int fd, int columns, int rows) {
  columns = std::clamp(columns, 1, MAX_SIDE);
  rows = std::clamp(rows, 1, MAX_SIDE);
  // A resize sizes the cells anew within what is reserved here, and so allocates nothing.
  SCREEN.cells.reserve(static_cast<size_t>(MAX_SIDE) * MAX_SIDE);
  // The shell has just left its cursor at the start of a line, most likely the bottom one. The
  // renderer moves relatively from there until the program clears or places, so the first output
  // lands right even when the guess of the row is wrong.
  SCREEN_RESET(SCREEN, columns, rows, 1, rows, RENDERER_SINK(RENDERER));
  RENDERER_START(RENDERER, fd, columns, rows, SCREEN.cursor_x, SCREEN.cursor_y, COLOUR_WANTED());
  MODE = CONSOLE_MODE::TERMINAL;
}

// The lowest row that shows anything but a blank on black, 0 for none.
int LOWEST_ROW_SHOWN() {
  for (int row = SCREEN.rows; row >= 1; --row) {
    for (int column = 1; column <= SCREEN.columns; ++column) {
      const CELL cell = SCREEN_CELL(SCREEN, column, row);
      if (cell.ch != SCREEN_BLANK || (cell.attr & 0x70) != 0) return row;
    }
  }
  return 0;
}

// Takes the terminal's size again; when it has changed, the window is laid out at the new size
// as a run started at that size would have drawn it, and all later output goes there. Without a
// whole log of what was drawn, each cell stays where it was, as far as the window still reaches.
void RESIZE_IF_RESIZED() {
  int columns = SCREEN.columns;
  int rows = SCREEN.rows;
  if (!TERMINAL_SIZE(RENDERER.fd, columns, rows)) return;
  columns = std::clamp(columns, 1, MAX_SIDE);
  rows = std::clamp(rows, 1, MAX_SIDE);
  if (columns == SCREEN.columns && rows == SCREEN.rows) return;
  ++CHANGES;
  if (!SCREEN_LOG_REPLAY(LOG, SCREEN, columns, rows)) SCREEN_RESIZE(SCREEN, columns, rows);
  RENDERER_RESIZE(RENDERER, columns, rows, LOWEST_ROW_SHOWN());
}

// Draws the whole window again when a repaint was requested (after a stop or a resize) or when
// the renderer dropped output while the program ran in the background; the terminal's size is
// taken again first, as it may have changed meanwhile.
void REPAINT_IF_DUE() {
  const bool requested = TAKE_REPAINT_REQUEST();
  if (!requested && !RENDERER_MISSED(RENDERER)) return;
  LAST_LOOK_MS = NOW_MS();
  RESIZE_IF_RESIZED();
  RENDERER_REPAINT(RENDERER, SCREEN);
}

// Sends what is pending, first drawing the whole window again when a repaint is due. A stop gave
// the terminal its echo back; it is turned off again once the program has the terminal again.
void FLUSH_TERMINAL() {
  REPAINT_IF_DUE();
  if (HIDE_TYPING) TERMINAL_HIDE_TYPING(RENDERER.fd);
  RENDERER_FLUSH(RENDERER, SCREEN.cursor_x, SCREEN.cursor_y);
}

// The console's window is the screen: its size, the cursor where it stands, and as the current
// attribute the one of the cell under the cursor.
void START_WINDOW(const TERMINAL_WINDOW& window) {
  const int columns = std::clamp(window.columns, 1, MAX_SIDE);
  const int rows = std::clamp(window.rows, 1, MAX_SIDE);
  SCREEN_RESET(SCREEN, columns, rows, window.cursor_x, window.cursor_y,
               WINDOW_RENDERER_SINK(CELL_RENDERER));
  SCREEN.attribute = window.cursor_cell_attribute & 0x7F;
  WINDOW_RENDERER_START(CELL_RENDERER, columns, rows, SCREEN.cursor_x, SCREEN.cursor_y,
                        COLOUR_WANTED(), window.attribute);
  MODE = CONSOLE_MODE::WINDOW;
}

}  // namespace

void CONSOLE_START() {
  STOP_TERMINAL();
  TERMINAL_WINDOW window;
  if (TERMINAL_WINDOW_OPEN(window)) {
    START_WINDOW(window);
    return;
  }
  // The controlling terminal, not standard output: the screen stays on the terminal when the
  // output is redirected to a log.
  const int fd = TERMINAL_IS_DUMB() ? -1 : TERMINAL_OPEN();
  if (fd < 0) {
    SCREEN_RESET(SCREEN, DEFAULT_COLUMNS, DEFAULT_ROWS, 1, DEFAULT_ROWS, nullptr);
    MODE = CONSOLE_MODE::TRANSCRIPT;
    return;
  }
  OWNED_FD = fd;
  int columns = DEFAULT_COLUMNS;
  int rows = DEFAULT_ROWS;
  TERMINAL_SIZE(fd, columns, rows);
  START_RENDERING(fd, columns, rows);
  RENDERER_HIDE_CURSOR(RENDERER);
  // Keys typed while the window is drawn would be echoed over its cells, unless they are the
  // run's own input.
  HIDE_TYPING = READS == TYPED_INPUT::NONE ||
                (READS == TYPED_INPUT::STANDARD_INPUT && !TERMINAL_IS_STANDARD_INPUT(fd));
  if (HIDE_TYPING) TERMINAL_HIDE_TYPING(fd);
}

void CONSOLE_READS(TYPED_INPUT input) {
  READS = input;
}

void CONSOLE_START_ON_FD(int fd, int columns, int rows) {
  STOP_TERMINAL();
  START_RENDERING(fd, columns, rows);
}

void CONSOLE_FINISH() {
  if (MODE == CONSOLE_MODE::TERMINAL) {
    // The model keeps the attribute last set; the terminal goes back to its own colours, which
    // the shell's text after the run expects.
    REPAINT_IF_DUE();
    RENDERER_RESET_ATTRIBUTE(RENDERER);
    RENDERER_SHOW_CURSOR(RENDERER);
    RENDERER_FLUSH(RENDERER, SCREEN.cursor_x, SCREEN.cursor_y);
    TERMINAL_SHOW_TYPING();
  } else if (MODE == CONSOLE_MODE::WINDOW) {
    WINDOW_RENDERER_FINISH(CELL_RENDERER, SCREEN);
    // A console that refused the very first call showed nothing of the run: the final screen
    // goes to standard error, as when there is no console at all.
    if (WINDOW_RENDERER_SHOWED_NOTHING(CELL_RENDERER))
      WRITE_TRANSCRIPT(SCREEN, STANDARD_ERROR_HANDLE);
  } else if (MODE == CONSOLE_MODE::TRANSCRIPT) {
    // Nothing more can be done when standard error is gone too.
    WRITE_TRANSCRIPT(SCREEN, STANDARD_ERROR_HANDLE);
  }
  STOP_TERMINAL();
}

void CONSOLE_FLUSH() {
  if (MODE == CONSOLE_MODE::TERMINAL) FLUSH_TERMINAL();
  if (MODE == CONSOLE_MODE::WINDOW) WINDOW_RENDERER_FLUSH(CELL_RENDERER, SCREEN);
}

unsigned long CONSOLE_CHANGES() {
  return CHANGES;
}

bool CONSOLE_REPAINT_DUE() {
  if (MODE != CONSOLE_MODE::TERMINAL) return false;
  if (REPAINT_REQUESTED()) return true;
  // Output dropped in the background is drawn again once the program is back in the foreground,
  // which a shell's fg of a running job tells it by no signal at all: a flush looks, a few times a
  // second, even while nothing else is drawn.
  return RENDERER_MISSED(RENDERER) && NOW_MS() - LAST_LOOK_MS >= FOREGROUND_LOOK_MS;
}

void CLRSCR() {
  SCREEN_MODEL& screen = MODEL_TO_CHANGE();
  if (LOGGING()) SCREEN_LOG_CLEAR(LOG, screen.attribute);
  SCREEN_CLEAR(screen);
}

void CLEAR_ROWS(int first_row, int last_row) {
  if (LOGGING()) SCREEN_LOG_CLEAR_ROWS(LOG, first_row, last_row);
  SCREEN_CLEAR_ROWS(MODEL_TO_CHANGE(), first_row, last_row);
}

bool CONSOLE_WRITES_TRANSCRIPT() {
  return MODE == CONSOLE_MODE::TRANSCRIPT;
}

void GOTOXY(int column, int row) {
  if (LOGGING()) SCREEN_LOG_GOTO(LOG, column, row);
  SCREEN_GOTO(MODEL_TO_CHANGE(), column, row);
}

void TEXTATTR(int attribute) {
  if (LOGGING()) SCREEN_LOG_ATTRIBUTE(LOG, static_cast<uint8_t>(attribute));
  MODEL_TO_CHANGE().attribute = static_cast<uint8_t>(attribute);
}

void CPRINTF(const char* format, ...) {
  char text[CPRINTF_BUFFER_SIZE];
  va_list arguments;
  va_start(arguments, format);
  const int result = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (result <= 0) return;
  // The returned length, not strlen: "%c" with 0 yields a real NUL byte, drawn like any other.
  const size_t length = std::min(static_cast<size_t>(result), sizeof text - 1);
  SCREEN_MODEL& screen = MODEL_TO_CHANGE();
  for (size_t i = 0; i < length; i++) {
    if (LOGGING()) SCREEN_LOG_BYTE(LOG, static_cast<uint8_t>(text[i]));
    SCREEN_PUT_BYTE(screen, static_cast<uint8_t>(text[i]));
  }
}

void CONSOLE_PUT_BYTE(uint8_t byte) {
  if (LOGGING()) SCREEN_LOG_BYTE(LOG, byte);
  SCREEN_PUT_BYTE(MODEL_TO_CHANGE(), byte);
}

void CONSOLE_PUT_GLYPH(uint8_t byte) {
  if (LOGGING()) SCREEN_LOG_GLYPH(LOG, byte);
  SCREEN_DRAW_GLYPH(MODEL_TO_CHANGE(), byte);
}

void CONSOLE_EMERGENCY_RESTORE() {
  // Only the renderer that was started does anything.
  RENDERER_EMERGENCY_RESTORE();
  WINDOW_RENDERER_EMERGENCY_RESTORE();
  TERMINAL_SHOW_TYPING();
}

int CONSOLE_COLUMNS() {
  return MODEL().columns;
}

int CONSOLE_ROWS() {
  return MODEL().rows;
}

CELL CONSOLE_CELL(int column, int row) {
  return SCREEN_CELL(MODEL(), column, row);
}

int CONSOLE_CURSOR_X() {
  return MODEL().cursor_x;
}

int CONSOLE_CURSOR_Y() {
  return MODEL().cursor_y;
}

int CONSOLE_ATTRIBUTE() {
  return MODEL().attribute;
}

long CONSOLE_BELLS() {
  return MODEL().bells;
}

void CONSOLE_WRITE_TRANSCRIPT(int fd) {
  WRITE_TRANSCRIPT(MODEL(), fd);
}

void CONSOLE_START_ON_WINDOW(int columns, int rows) {
  STOP_TERMINAL();
  TERMINAL_WINDOW window;
  window.columns = columns;
  window.rows = rows;
  START_WINDOW(window);
}

void CONSOLE_RESET_FOR_TESTS(int columns, int rows) {
  STOP_TERMINAL();
  SCREEN_RESET(SCREEN, columns, rows, 1, 1, nullptr);
}

bool CONSOLE_RENDERER_ALIVE() {
  return RENDERER_ALIVE(RENDERER);
}
