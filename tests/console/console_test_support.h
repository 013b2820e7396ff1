// Test support for the console: a capture file for the renderer's byte stream, a pseudo-terminal
// whose screen libvterm keeps, and the comparison of that screen with the console's model. The
// capture and SCOPED_ENV work on Windows too; the pseudo-terminal and the child runs need POSIX.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/terminal_screen.h"

namespace console_test {

// An unlinked temporary file that collects what the renderer writes. A file never blocks, so a
// faulty renderer that sends too much shows up as a failed expectation, not a hung test.
struct BYTE_CAPTURE {
  BYTE_CAPTURE();
  ~BYTE_CAPTURE();
  BYTE_CAPTURE(const BYTE_CAPTURE&) = delete;
  BYTE_CAPTURE& operator=(const BYTE_CAPTURE&) = delete;

  // The bytes written since the last call.
  std::string take();

  int fd = -1;
  off_t taken = 0;
};

// What a pseudo-terminal's slave side was sent, as libvterm shows it.
struct PTY_SCREEN {
  PTY_SCREEN(int columns, int rows);
  ~PTY_SCREEN();
  PTY_SCREEN(const PTY_SCREEN&) = delete;
  PTY_SCREEN& operator=(const PTY_SCREEN&) = delete;

  // Puts bytes straight into the emulator, e.g. to leave it the way a shell would.
  void feed(const std::string& bytes);
  // Reads everything written to the slave so far and feeds it to the emulator; returns it.
  std::string drain();
  int master = -1;
  int slave = -1;
  int columns;
  int rows;
  TERMINAL_SCREEN shown;
};

// How a child process run by RUN_CHILD ended and what it wrote.
struct CHILD_RESULT {
  std::string terminal;  // what reached the pseudo-terminal, when it had one
  std::string error;     // its standard error
  int exit_code = -1;    // -1 when it did not exit normally
};

// Runs `body` in a forked child in a session of its own. With `terminal`, that pseudo-terminal is
// the child's controlling terminal (and the emulator is fed what reached it); without, the child
// has none. Standard output goes to /dev/null. The child exits with what `body` returns.
CHILD_RESULT RUN_CHILD(PTY_SCREEN* terminal, int (*body)());

// Reads `fd` until `marker` has arrived (waiting up to a few seconds), returning what came before.
std::string READ_UNTIL(int fd, const std::string& marker);

// The first code point of a UTF-8 text.
char32_t FIRST_CODE_POINT(const char* utf8);

// Expects every cell of `screen` to show the console model's glyph in its colours, and the
// terminal's cursor to stand on the model's cursor. With `colour` false only glyphs are compared.
void EXPECT_SCREEN_SHOWS_MODEL(const PTY_SCREEN& screen, bool colour = true);

// Sets or clears an environment variable for one scope, restoring the old value after it.
struct SCOPED_ENV {
  SCOPED_ENV(const char* name, const char* value);  // null value: unset
  ~SCOPED_ENV();
  SCOPED_ENV(const SCOPED_ENV&) = delete;
  SCOPED_ENV& operator=(const SCOPED_ENV&) = delete;

  std::string name;
  std::string old_value;
  bool was_set;
};

}  // namespace console_test
