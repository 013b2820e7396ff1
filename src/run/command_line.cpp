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

// The output forms and the words that ask for them.
struct FORM_OPTION {
  const char* word;
  OUTPUT_FORM form;
};
constexpr FORM_OPTION FORM_OPTIONS[] = {
    {"--ansi", OUTPUT_FORM::ANSI_UTF8},
    {"--ansi=utf8", OUTPUT_FORM::ANSI_UTF8},
    {"--ansi=cp437", OUTPUT_FORM::ANSI_CP437},
    {"--html", OUTPUT_FORM::HTML},
};
constexpr char ANSI_VALUE_PREFIX[] = "--ansi=";
constexpr int MISUSE_STATUS = 2;

bool IS_USAGE_ARGUMENT(const char* argument) {
  for (const char* usage : USAGE_ARGUMENTS) {
    if (std::strcmp(argument, usage) == 0) return true;
  }
  return false;
}

// Takes the form options before the first "--" out of `argv`, into `line`; a word that starts
// like --ansi= with another value is a misuse.
void TAKE_FORM_OPTIONS(COMMAND_LINE& line) {
  int kept = 1;
  int at = 1;
  for (; at < line.argc && std::strcmp(line.argv[at], END_OF_OPTIONS) != 0; ++at) {
    const char* word = line.argv[at];
    bool taken = false;
    for (const FORM_OPTION& option : FORM_OPTIONS) {
      if (std::strcmp(word, option.word) == 0) {
        line.form = option.form;
        taken = true;
      }
    }
    if (!taken && std::strncmp(word, ANSI_VALUE_PREFIX, sizeof ANSI_VALUE_PREFIX - 1) == 0) {
      line.request = REQUEST::MISUSE;
      line.misused = word;
      taken = true;
    }
    if (!taken) line.argv[kept++] = line.argv[at];
  }
  for (; at < line.argc; ++at) line.argv[kept++] = line.argv[at];
  line.argc = kept;
}

// Reads the first argument: a leading "--", the version request or a usage request.
COMMAND_LINE READ_FIRST_ARGUMENT(int argc, char** argv) {
  if (argc < 2) return {REQUEST::RUN, argc, argv};
  if (std::strcmp(argv[1], END_OF_OPTIONS) == 0) {
    argv[1] = argv[0];
    return {REQUEST::RUN, argc - 1, argv + 1};
  }
  if (std::strcmp(argv[1], VERSION_ARGUMENT) == 0) return {REQUEST::VERSION, argc, argv};
  if (IS_USAGE_ARGUMENT(argv[1])) return {REQUEST::USAGE, argc, argv};
  return {REQUEST::RUN, argc, argv};
}

}  // namespace

COMMAND_LINE READ_COMMAND_LINE(int argc, char** argv) {
  COMMAND_LINE line{REQUEST::RUN, argc, argv};
  TAKE_FORM_OPTIONS(line);
  if (line.request == REQUEST::MISUSE) return line;
  argc = line.argc;
  const OUTPUT_FORM form = line.form;
  line = READ_FIRST_ARGUMENT(argc, argv);
  line.form = form;
  return line;
}

int SHOW_MISUSE(const char* misused) {
  std::string text = "vornstrip: invalid argument '";
  text += misused + sizeof ANSI_VALUE_PREFIX - 1;
  text += "' for '--ansi'; valid arguments are 'utf8' and 'cp437'\n";
  FILE_WRITE_ALL(STANDARD_ERROR_HANDLE, text.data(), text.size());
  return MISUSE_STATUS;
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
