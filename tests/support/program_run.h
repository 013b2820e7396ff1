// Runs the real vornstrip binary for end-to-end tests: in a pseudo-terminal of a given size, or
// detached from any terminal, and collects what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

struct PROGRAM_RESULT {
  std::string terminal;  // every byte the program sent to its terminal
  std::string error;     // standard error, when run without a terminal
  int exit_status = -1;  // the exit code, or -1 when ended by a signal
  int signal = 0;        // the signal that ended it, or 0
};

struct PROGRAM_OPTIONS {
  std::vector<std::string> arguments;    // after the program's name
  std::vector<std::string> environment;  // NAME=value entries added to a small base
  std::string directory;                 // working directory; empty for the current one
  bool output_to_null = false;           // stdout and stderr to /dev/null (terminal runs only)
  int columns = 80;
  int rows = 25;
};

// The path of the program under test.
const char* PROGRAM_PATH();

// Runs the program with a pseudo-terminal as its controlling terminal; stdout and stderr go there
// too, so the stream is exactly what a user's terminal would receive.
PROGRAM_RESULT RUN_IN_TERMINAL(const PROGRAM_OPTIONS& options);

// Runs the program in a new session with no controlling terminal; stdout is discarded and stderr
// is collected.
PROGRAM_RESULT RUN_WITHOUT_TERMINAL(const PROGRAM_OPTIONS& options);
