// Expectations on what the emulated terminal shows after a run in a pseudo-terminal.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/screen_table.h"
#include "support/program_run.h"
#include "support/terminal_screen.h"

// How many times `needle` occurs in `haystack`, overlapping ones included.
inline size_t COUNT(const std::string& haystack, const std::string& needle) {
  size_t found = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++found;
  }
  return found;
}

// The 80x25 screen that a run's terminal output leaves.
inline TERMINAL_SCREEN SHOW(const PROGRAM_RESULT& result) {
  TERMINAL_SCREEN screen(80, 25);
  screen.feed(result.terminal);
  return screen;
}
