// The console operations and their set-up: one screen model, mirrored live to the console's
// window of cells or to the controlling terminal, or printed as a transcript at the end when there
// is neither to draw on.
#include "console/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console_testing.h"
#include "console/screen_model.h"
#include "console/terminal_renderer.h"
#include "console/transcript.h"
#include "console/window_renderer.h"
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
TERMINAL_RENDERER RENDERER;
WINDOW_RENDERER CELL_RENDERER;
CONSOLE_MODE MODE = CONSOLE_MODE::MODEL_ONLY;
int OWNED_FD = -1;  // the controlling terminal, when this file opened it

SCREEN_MODEL& MODEL() {
  // Output before any start-up lands in a model-only window rather than in unallocated cells.
  if (SCREEN.cells.empty()) SCREEN_RESET(SCREEN, DEFAULT_COLUMNS, DEFAULT_ROWS, 1, 1, nullptr);
  return SCREEN;
}

bool COLOUR_WANTED() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color == nullptr || no_color[0] == '\0';
}

bool TERMINAL_IS_DUMB() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

void STOP_TERMINAL() {
  RENDERER_STOP(RENDERER);
  WINDOW_RENDERER_STOP(CELL_RENDERER);
  if (MODE == CONSOLE_MODE::WINDOW) TERMINAL_WINDOW_CLOSE();
  SCREEN.sink = nullptr;
  if (OWNED_FD >= 0) {
    TERMINAL_CLOSE(OWNED_FD);
    OWNED_FD = -1;
  }
  MODE = CONSOLE_MODE::MODEL_ONLY;
}

void START_RENDERING(int fd, int columns, int rows) {
  columns = std::clamp(columns, 1, MAX_SIDE);
  rows = std::clamp(rows, 1, MAX_SIDE);
  // The shell has just left its cursor at the start of a line, most likely the bottom one. The
  // renderer moves relatively from there until the program clears or places, so the first output
  // lands right even when the guess of the row is wrong.
  SCREEN_RESET(SCREEN, columns, rows, 1, rows, RENDERER_SINK(RENDERER));
  RENDERER_START(RENDERER, fd, columns, rows, SCREEN.cursor_x, SCREEN.cursor_y, COLOUR_WANTED());
  MODE = CONSOLE_MODE::TERMINAL;
}

// Draws the whole window again when a repaint was requested (after a stop or a resize) or when
// the renderer dropped output while the program ran in the background.
void REPAINT_IF_DUE() {
  const bool requested = TAKE_REPAINT_REQUEST();
  if (requested || RENDERER_MISSED(RENDERER)) RENDERER_REPAINT(RENDERER, SCREEN);
}

// Sends what is pending, first drawing the whole window again when a repaint is due.
void FLUSH_TERMINAL() {
  REPAINT_IF_DUE();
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

bool CONSOLE_REPAINT_DUE() {
  return MODE == CONSOLE_MODE::TERMINAL && REPAINT_REQUESTED();
}

void CLRSCR() {
  SCREEN_CLEAR(MODEL());
}

void CLEAR_ROWS(int first_row, int last_row) {
  SCREEN_CLEAR_ROWS(MODEL(), first_row, last_row);
}

bool CONSOLE_WRITES_TRANSCRIPT() {
  return MODE == CONSOLE_MODE::TRANSCRIPT;
}

void GOTOXY(int column, int row) {
  SCREEN_GOTO(MODEL(), column, row);
}

void TEXTATTR(int attribute) {
  MODEL().attribute = static_cast<uint8_t>(attribute);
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
  SCREEN_MODEL& screen = MODEL();
  for (size_t i = 0; i < length; i++) SCREEN_PUT_BYTE(screen, static_cast<uint8_t>(text[i]));
}

void CONSOLE_PUT_BYTE(uint8_t byte) {
  SCREEN_PUT_BYTE(MODEL(), byte);
}

void CONSOLE_PUT_GLYPH(uint8_t byte) {
  SCREEN_DRAW_GLYPH(MODEL(), byte);
}

void CONSOLE_EMERGENCY_RESTORE() {
  // Only the renderer that was started does anything.
  RENDERER_EMERGENCY_RESTORE();
  WINDOW_RENDERER_EMERGENCY_RESTORE();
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
