// Reading the usual options off the front of the command line, and the version line.
#include "run/command_line.h"

#include <cstring>
#include <string>

#include "platform/files.h"
#include "run/run_messages.h"
#include "tables/cp437_glyphs.h"

namespace {

// The words that ask for the usage screen; "/?" is the program's own, the others the usual ones.
constexpr const char* USAGE_ARGUMENTS[] = {HELP_ARGUMENT, "--help", "-h"};
constexpr const char* VERSION_ARGUMENT = "--version";
constexpr const char* END_OF_OPTIONS = "--";

constexpr const char* PROGRAM_NAME = "vornstrip ";

bool IS_USAGE_ARGUMENT(const char* argument) {
  for (const char* usage : USAGE_ARGUMENTS) {
    if (std::strcmp(argument, usage) == 0) return true;
  }
  return false;
}

}  // namespace

COMMAND_LINE READ_COMMAND_LINE(int argc, char** argv) {
  if (argc < 2) return {REQUEST::RUN, argc, argv};
  if (std::strcmp(argv[1], END_OF_OPTIONS) == 0) {
    argv[1] = argv[0];
    return {REQUEST::RUN, argc - 1, argv + 1};
  }
  if (std::strcmp(argv[1], VERSION_ARGUMENT) == 0) return {REQUEST::VERSION, argc, argv};
  if (IS_USAGE_ARGUMENT(argv[1])) return {REQUEST::USAGE, argc, argv};
  return {REQUEST::RUN, argc, argv};
}

int SHOW_VERSION() {
  // The version text is code page 437, as the screen shows it; a line for other programs to read
  // is UTF-8, so each byte goes out as its glyph (the sign shaped like a beta as U+00DF).
  std::string line = PROGRAM_NAME;
  for (const char* at = VERSION_TEXT; *at != '\0'; ++at) {
    line += CP437_GLYPH(static_cast<unsigned char>(*at));
  }
  // The line must really have left: a full disk or a closed pipe makes it a failure.
  return FILE_WRITE_STANDARD_OUTPUT_LINE(line.c_str()) ? 0 : 1;
}
