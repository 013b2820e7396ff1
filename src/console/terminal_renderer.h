// The terminal renderer: mirrors each change of the screen model to a terminal. The only code that
// sends escape sequences; it remembers what the terminal shows (cursor, attribute), sends only what
// differs, and collects everything in one fixed output buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/screen_model.h"

// Large enough that a full 80x25 repaint with colour changes takes a few writes, not hundreds.
inline constexpr size_t RENDERER_BUFFER_SIZE = 4096;

// One renderer: what its terminal shows, as far as it knows, in the model's coordinates, and the
// output not yet sent. Build one, start it, and attach its sink to a screen model.
struct TERMINAL_RENDERER {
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
  // The cursor is to be hidden while the program draws, and the terminal was told to hide it.
  bool hide_cursor = false;
  bool cursor_hidden = false;
  // Output was dropped while the terminal belonged to another process group: the window is drawn
  // again once it is the program's.
  bool missed = false;
  size_t used = 0;
  char buffer[RENDERER_BUFFER_SIZE];
  SCREEN_SINK sink{};
};

// Renders a `columns` x `rows` window into `fd`, which stays the caller's to close. Until the
// first clear or absolute placement the terminal's cursor is taken to stand in the model's row
// `cursor_y` and is moved relatively; its column is not known, so the first horizontal move is
// absolute (CHA). With `colour` false no SGR sequence is ever sent.
// The renderer started last is the one RENDERER_EMERGENCY_RESTORE restores.
void RENDERER_START(TERMINAL_RENDERER& renderer, int fd, int columns, int rows, int cursor_x,
                    int cursor_y, bool colour);

// From now on the terminal's cursor is hidden (DECTCEM) before anything is sent, until
// RENDERER_SHOW_CURSOR; an interruption or a stop shows it again.
void RENDERER_HIDE_CURSOR(TERMINAL_RENDERER& renderer);

// Shows the cursor again, buffered, when it was hidden; for the end of the drawing.
void RENDERER_SHOW_CURSOR(TERMINAL_RENDERER& renderer);

// True when output was dropped because the program was in the background: a repaint is due.
bool RENDERER_MISSED(const TERMINAL_RENDERER& renderer);

// Forgets the terminal, discarding output not yet sent; later changes go nowhere.
void RENDERER_STOP(TERMINAL_RENDERER& renderer);

// The sink to attach to the screen model while rendering; it carries the renderer as context.
const SCREEN_SINK* RENDERER_SINK(TERMINAL_RENDERER& renderer);

// Moves the visible cursor to the model's (cursor_x, cursor_y) and sends the buffered output. A
// cursor that nothing has moved yet is left where it stands. While the terminal belongs to another
// process group (the program runs in the background) nothing is sent and the output is dropped.
void RENDERER_FLUSH(TERMINAL_RENDERER& renderer, int cursor_x, int cursor_y);

// Draws the whole window again from `screen`, every cell in its attribute, trusting nothing the
// renderer remembered of the terminal; for a terminal that others have written over (the shell,
// while the program was stopped). Pending output is dropped, the model redraws it. Nothing is
// drawn before the first clear or placement, while the model's rows are not the terminal's, nor
// while the program runs in the background (the repaint stays due).
void RENDERER_REPAINT(TERMINAL_RENDERER& renderer, const SCREEN_MODEL& screen);

// The terminal is `columns` x `rows` now, and the rows down to `last_row` hold what the window
// shows: what the renderer knew of its cursor is forgotten, and a repaint should follow.
void RENDERER_RESIZE(TERMINAL_RENDERER& renderer, int columns, int rows, int last_row);

// Puts the terminal back in its own default colours (SGR 0) once any colour has been sent, as at
// the end of a run, so that the last attribute does not colour the shell's text. Buffered like
// any other output; the screen does not change.
void RENDERER_RESET_ATTRIBUTE(TERMINAL_RENDERER& renderer);

// False once a write to the terminal has failed; from then on output is dropped silently.
bool RENDERER_ALIVE(const TERMINAL_RENDERER& renderer);

// Async-signal-safe: writes an attribute reset, a move to a fresh line and, when it was hidden, the
// cursor shown, straight to the terminal of the renderer started last, bypassing its buffer and
// never waiting for the terminal to take it; nothing while the program runs in the background.
// After a clear the fresh line is column 1 of the row below the lowest one drawn on, so nothing
// drawn is overwritten by what the shell prints next.
void RENDERER_EMERGENCY_RESTORE();
