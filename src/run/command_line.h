// The command line's options: the usage request, the version request and "--", read before the
// run; every other word keeps its place as an input, output or staging argument.
#pragma once

// What the first argument asks for.
enum class REQUEST {
  RUN,      // strip a file, or no argument at all
  USAGE,    // "/?", "--help" or "-h": the usage screen
  VERSION,  // "--version": one line on standard output, nothing drawn
};

// The request and the arguments the run goes on with. After a leading "--" the words that follow
// it are the arguments, so `argv`[1] is the word after "--" and even "/?" names a file there.
struct COMMAND_LINE {
  REQUEST request;
  int argc;
  char** argv;
};

// Reads the first argument of `argv`. A leading "--" is dropped by moving the program's name one
// place up in `argv` (its storage is the caller's and stays so).
COMMAND_LINE READ_COMMAND_LINE(int argc, char** argv);

// Writes the version line, "vornstrip 1.00ß" in UTF-8, to standard output. Returns the exit
// status: 0, or 1 when standard output could not take it.
int SHOW_VERSION();
