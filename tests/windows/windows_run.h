// Runs the real vornstrip.exe for the end-to-end tests on Windows: detached from any console (the
// screen then comes as a transcript on standard error), or in a console of its own whose window
// is read back cell by cell afterwards.
#pragma once

#include <string>
#include <vector>

#include "support/shown_screen.h"

// What a standard stream of a run leads to. CLOSED: the program starts without that handle (for
// standard input NONE is the same).
enum class STREAM_END { NONE, FILE, PIPE, CLOSED };

struct WINDOWS_RUN_OPTIONS {
  std::vector<std::string> arguments;  // after the program's name, UTF-8
  std::string directory;               // working directory
  // Environment changes: "NAME=value" sets a variable, "NAME" removes it.
  std::vector<std::string> environment;
  // Console runs: a Ctrl-C is sent as soon as the window shows this text; empty for none.
  std::u16string interrupt_when_shown;
  // Standard input: none (the console's own in a console run), the file `input_name`, or (for
  // detached runs) a pipe that carries `input_bytes` and then ends.
  STREAM_END input = STREAM_END::NONE;
  std::string input_name;
  std::string input_bytes;
  // Detached runs: standard output and error, each to a file or a pipe of its own, read back
  // whole. An output of NONE shares the error's file; with `output_name` it is that file instead,
  // opened to append.
  STREAM_END output = STREAM_END::NONE;
  STREAM_END error = STREAM_END::FILE;
  std::string output_name;
};

// The options of a run of `arguments` in `directory` with staging off: TEMP, which Windows always
// sets, is removed.
inline WINDOWS_RUN_OPTIONS UNSTAGED_RUN(const std::string& directory,
                                        std::vector<std::string> arguments) {
  WINDOWS_RUN_OPTIONS options;
  options.arguments = std::move(arguments);
  options.directory = directory;
  options.environment = {"TEMP"};
  return options;
}

struct WINDOWS_RUN {
  bool finished = false;  // ended by itself within the time limit
  unsigned long exit_code = 0;
  std::string error;   // standard error (the transcript)
  std::string output;  // standard output, when it was apart from standard error
};

// The full name of `name` in the directory the tests run from.
std::string BESIDE_TESTS(const char* name);

// Runs the program with no console at all: the screen can only go to standard error.
WINDOWS_RUN RUN_DETACHED(const WINDOWS_RUN_OPTIONS& options);

// The window of a console after a run in it.
struct CONSOLE_SHOT {
  bool taken = false;
  bool interrupted = false;  // the Ctrl-C was sent while the program ran
  unsigned long exit_code = 0;
  int columns = 0;
  int rows = 0;
  int top = 0;       // the window's first row in the taller screen buffer
  int cursor_x = 0;  // 1-based, in the window
  int cursor_y = 0;
  int attribute = 0;  // the console's attribute for later output
  // The console's cursor after the run (its size was set to CONSOLE_CURSOR_SIZE, visible, before),
  // and whether it was visible when the Ctrl-C text was seen (-1: never seen).
  int cursor_size = 0;
  int cursor_visible = 0;
  int cursor_visible_mid_run = -1;
  std::vector<SHOWN_CELL> cells;
  SHOWN_CELL cell(int column, int row) const { return cells[(row - 1) * columns + column - 1]; }
  std::string row_text(int row) const;
  std::string text_at(int column, int row, int length) const;
  int cursor_column() const { return cursor_x; }
  int cursor_row() const { return cursor_y; }
};

// The buffer row the console window starts at in a console run: far enough down that the window
// is not the buffer's top, as after earlier output.
inline constexpr int CONSOLE_WINDOW_TOP = 40;

// The size the console's cursor has before a console run: one no default gives.
inline constexpr int CONSOLE_CURSOR_SIZE = 37;

// Runs the program in a fresh console whose 80x25 window shows a prompt on its first row, and
// reads the window back when the program has ended.
CONSOLE_SHOT RUN_IN_CONSOLE(const WINDOWS_RUN_OPTIONS& options);
