// The window renderer: mirrors the screen model to a console window of cells (the Windows
// console) through the platform's window calls. Clears and scrolls are passed on at once; drawn
// cells are only marked, and each flush writes the marked run of every row in one call from the
// model, so a line of text costs one call and an unchanged cell none. Until the screen is first
// cleared or the cursor placed, output goes to the console as text instead (see `plain`).
#pragma once

#include <cstdint>

#include "console/screen_model.h"

// Bounds the marks and runs kept; larger windows are drawn in their first rows and columns only.
inline constexpr int WINDOW_RENDERER_MAX_SIDE = 1024;
// Units of plain text held until the next flush; more are written out on the way.
inline constexpr int WINDOW_RENDERER_TEXT_MAX = 256;

struct WINDOW_RENDERER {
  bool alive = false;
  // Set once a console call has succeeded: something of the screen was shown.
  bool shown = false;
  bool colour = true;
  int columns = 80;
  int rows = 25;
  // The console's attribute before the program, given back at the end.
  std::uint8_t start_attribute = 0x07;
  // Per row, the 1-based columns of the first and last cell drawn since the last flush; a row
  // with nothing to write has first > last.
  int first[WINDOW_RENDERER_MAX_SIDE];
  int last[WINDOW_RENDERER_MAX_SIDE];
  // Where the visible cursor was last put (or stood at the start). It is moved only when the
  // model's cursor has moved: text written to the console past the model, such as a line on
  // standard output, leaves it elsewhere, and taking it back would let that text be overwritten.
  int cursor_x = 1;
  int cursor_y = 1;
  // True until the screen is cleared or the cursor placed. Until then the output (a run with no
  // argument writes only its closing line) is written as text at the console's own cursor, as a
  // plain program's is: a console shown in a terminal (Wine's) may place its window's rows
  // elsewhere than the terminal's own lines, and the shell's next prompt must follow the text.
  bool plain = true;
  int text_used = 0;
  char16_t text[WINDOW_RENDERER_TEXT_MAX];
  std::uint8_t text_attributes[WINDOW_RENDERER_TEXT_MAX];
  SCREEN_SINK sink{};
};

// Renders a `columns` x `rows` window whose cursor stands at (`cursor_column`, `cursor_row`). With
// `colour` false every cell is drawn in `start_attribute`. Bit 7 (blink) is never passed on: a
// console would show it as a bright background. The renderer started last is the one the emergency
// restore restores.
void WINDOW_RENDERER_START(WINDOW_RENDERER& renderer, int columns, int rows, int cursor_column,
                           int cursor_row, bool colour, std::uint8_t start_attribute);

// Forgets the window; later changes go nowhere.
void WINDOW_RENDERER_STOP(WINDOW_RENDERER& renderer);

// The sink to attach to the screen model while rendering; it carries the renderer as context.
const SCREEN_SINK* WINDOW_RENDERER_SINK(WINDOW_RENDERER& renderer);

// Writes every cell drawn since the last flush from `screen`, then puts the visible cursor where
// the model's cursor stands, when that has moved.
void WINDOW_RENDERER_FLUSH(WINDOW_RENDERER& renderer, const SCREEN_MODEL& screen);

// True when the console refused the renderer's very first call: nothing of the screen was shown.
bool WINDOW_RENDERER_SHOWED_NOTHING(const WINDOW_RENDERER& renderer);

// Flushes, and gives the console back its attribute from before the program.
void WINDOW_RENDERER_FINISH(WINDOW_RENDERER& renderer, const SCREEN_MODEL& screen);

// Safe from the thread of an interruption handler: gives the console back its attribute and puts
// the cursor in column 1 below every row drawn on.
void WINDOW_RENDERER_EMERGENCY_RESTORE();
