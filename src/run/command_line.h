// The command line: the options in front, read in the usual GNU way, and the names after them;
// the help and version requests; and the refusal of a command line the program cannot take.
#pragma once

#include <string>
#include <vector>

#include "strip/output_form.h"

// What the command line asks for.
enum class REQUEST {
  RUN,      // strip, or no name at all
  USAGE,    // "/?" as the first name: the usage screen
  HELP,     // -h, --help: the usage as text on standard output, nothing drawn
  VERSION,  // -V, --version: one line on standard output, nothing drawn
  REFUSED,  // not a command line the program takes: `refusal` says why
};

struct COMMAND_LINE {
  REQUEST request = REQUEST::RUN;
  bool quiet = false;  // -q: no screen, no transcript, a line on standard error per failure
  // -t: every name is an input, stripped into this directory; null for the form of one input.
  const char* target_directory = nullptr;
  // -i: every name is an input, replaced by its own stripped text.
  bool in_place = false;
  // The options' staging choice, read as a third name is (a directory, or "NORAM" in any case for
  // none); null when they make none. STAGING_ARGUMENT gives the one that counts.
  const char* staging_argument = nullptr;
  // -r: a directory among the inputs is walked, each regular file in it an input.
  bool recursive = false;
  // --include: the shell patterns an input's base name must match one of; none: every input.
  std::vector<std::string> includes;
  // --ansi, --html, --utf8: the form of every output; the last one given counts.
  OUTPUT_FORM form = OUTPUT_FORM::PLAIN;
  // --sauce[=TITLE], --title, --fragment: what the colour-keeping forms add (the generator is
  // the run's to set).
  FORM_EXTRAS extras;
  // --lf: every output's lines end in LF alone, not CR LF.
  bool lf_alone = false;
  // -n: an output already there is left as it is; -u: one not older than its input is too.
  bool no_clobber = false;
  bool update = false;
  // -p: each output gets its input's access and modification times.
  bool preserve = false;
  // Some option was given (a run of no name with options is no DOS run of no argument).
  bool options_given = false;
  // The names after the options; with -t the inputs, patterns expanded where the system's shell
  // leaves that to the program. Without -t at most three: input, output, staging.
  std::vector<std::string> names;
  // REFUSED: the message, without the program's name in front, and whether the pointer to
  // --help follows it (it does for every fault of grammar).
  std::string refusal;
  bool refusal_points_to_help = false;
};

// Reads `argv`[1] onwards; the strings stay the caller's.
COMMAND_LINE READ_COMMAND_LINE(int argc, char** argv);

// A run of no name at all: with standard input that is no terminal (`input_is_terminal` false)
// the filter, standard input to standard output ("- -"); with a terminal the closing line alone,
// or, when options were given, the refusal of a missing input. Any other line is left as it is.
COMMAND_LINE SETTLE_NO_NAME(COMMAND_LINE line, bool input_is_terminal);

// The staging choice the run goes by: the third name, else the options' (null: none made).
const char* STAGING_ARGUMENT(const COMMAND_LINE& line);

// Writes "vornstrip: " and `message` on standard error, and with `points_to_help` the pointer to
// --help below; returns the exit status of a refused command line.
int SHOW_REFUSAL(const std::string& message, bool points_to_help);

// Writes the usage as plain text on standard output. Returns the exit status: 0, or 1 when
// standard output could not take it.
int SHOW_HELP_TEXT();

// The version line, "vornstrip 1.00ß" in UTF-8: what --version writes and a page names as its
// maker.
std::string VERSION_LINE();

// Writes the version line to standard output. Returns the exit
// status: 0, or 1 when standard output could not take it.
int SHOW_VERSION();

// The exit status of a command line that was refused.
inline constexpr int REFUSED_STATUS = 2;
