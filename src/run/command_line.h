// The command line's options: the usage request, the version request and "--", read before the
// run, and the output form (--ansi, --html) wherever it stands before a "--"; every other word
// keeps its place as an input, output or staging argument.
#pragma once

#include "strip/block_writer.h"

// What the first argument asks for.
enum class REQUEST {
  RUN,      // strip a file, or no argument at all
  USAGE,    // "/?", "--help" or "-h": the usage screen
  VERSION,  // "--version": one line on standard output, nothing drawn
  MISUSE,   // an option with a value it does not take: a line on standard error, nothing drawn
};

// The request and the arguments the run goes on with. After a leading "--" the words that follow
// it are the arguments, so `argv`[1] is the word after "--" and even "/?" names a file there.
struct COMMAND_LINE {
  REQUEST request;
  int argc;
  char** argv;
  OUTPUT_FORM form = OUTPUT_FORM::PLAIN;  // the last --ansi or --html given
  const char* misused = nullptr;          // the word of a MISUSE
};

// Reads the first argument of `argv`. The form options before any "--" are taken out of `argv`
// first, the words after them moving down; then a leading "--" is dropped by moving the program's
// name one place up in `argv` (its storage is the caller's and stays so).
COMMAND_LINE READ_COMMAND_LINE(int argc, char** argv);

// Writes the line that says what was wrong with a MISUSE's word to standard error. Returns the
// exit status of a misused command line, 2.
int SHOW_MISUSE(const char* misused);

// Writes the version line, "vornstrip 1.00ß" in UTF-8, to standard output. Returns the exit
// status: 0, or 1 when standard output could not take it.
int SHOW_VERSION();
