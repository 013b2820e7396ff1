// Reading the command line: the option table, the names, the refusals, the help text and the
// version line.
#include "run/command_line.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/file_names.h"
#include "platform/files.h"
#include "run/command_line_messages.h"
#include "run/command_options.h"
#include "run/run_messages.h"
#include "run/say_text.h"
#include "screen/failure.h"
#include "screen/safe_text.h"
#include "strip/staging.h"
#include "strip/standard_stream.h"
#include "tables/cp437_glyphs.h"

namespace {

// The most names the form without -t takes: input, output, staging.
constexpr std::size_t MOST_NAMES = 3;
// The staging choice --no-staging stands for, as a third name would make it.
constexpr const char* NO_STAGING_ARGUMENT = "NORAM";

// One option: how it is written, how the usage shows it, and what it does to the command line.
struct OPTION_ENTRY {
  COMMAND_OPTION option;
  const char* value_name;      // in the usage; null when the option takes no value
  const char* description[2];  // a line of the usage, and perhaps a second one (or null)
  void (*apply)(COMMAND_LINE& line, const char* value);
};

void ASK(COMMAND_LINE& line, REQUEST request) {
  // The first request stands; a later one on the same line is not a second answer.
  if (line.request == REQUEST::RUN) line.request = request;
}

// --ansi's values: none or "utf8" for UTF-8 glyphs, "cp437" for code page 437 bytes. Any other
// is a fault of the line, which refuses it whatever else it asks for.
void CHOOSE_ANSI(COMMAND_LINE& line, const char* value) {
  if (value == nullptr || std::strcmp(value, "utf8") == 0) {
    line.form = OUTPUT_FORM::ANSI_UTF8;
  } else if (std::strcmp(value, "cp437") == 0) {
    line.form = OUTPUT_FORM::ANSI_CP437;
  } else {
    line.request = REQUEST::REFUSED;
    line.refusal = SAY_TEXT(ANSI_VALUE_MESSAGE, value);
    line.refusal_points_to_help = true;
  }
}

constexpr OPTION_ENTRY OPTIONS[] = {
    {{"target-directory", 't', true},
     "DIRECTORY",
     {"strip each INPUT into DIRECTORY, under", "its own base name"},
     [](COMMAND_LINE& line, const char* value) { line.target_directory = value; }},
    {{"recursive", 'r', false},
     nullptr,
     {"with -t, strip every file below each", "directory INPUT, keeping its path"},
     [](COMMAND_LINE& line, const char*) { line.recursive = true; }},
    {{"include", 0, true},
     "PATTERN",
     {"with -t, take only the files whose base", "name matches PATTERN, in any case"},
     [](COMMAND_LINE& line, const char* value) { line.includes.emplace_back(value); }},
    {{"quiet", 'q', false},
     nullptr,
     {"draw no screen and write no transcript;", "one line on standard error per failure"},
     [](COMMAND_LINE& line, const char*) { line.quiet = true; }},
    {{"staging", 0, true},
     "DIR",
     {"build the output in DIR first: a", "directory, or a prefix of the staged name"},
     [](COMMAND_LINE& line, const char* value) { line.staging_argument = value; }},
    {{"no-staging", 0, false},
     nullptr,
     {"write the output directly", nullptr},
     [](COMMAND_LINE& line, const char*) { line.staging_argument = NO_STAGING_ARGUMENT; }},
    {{"ansi", 0, true, true},
     "utf8|cp437",
     {"keep the colours as ANSI text: UTF-8", "glyphs, or with cp437 code page 437 bytes"},
     CHOOSE_ANSI},
    {{"html", 0, false},
     nullptr,
     {"keep the colours as one HTML page", nullptr},
     [](COMMAND_LINE& line, const char*) { line.form = OUTPUT_FORM::HTML; }},
    {{"sauce", 0, true, true},
     "TITLE",
     {"with --ansi=cp437, end the text in a SAUCE", "record (title: the base name, or TITLE)"},
     [](COMMAND_LINE& line, const char* value) {
       line.extras.sauce = true;
       line.extras.sauce_title = value;
     }},
    {{"title", 0, true},
     "TEXT",
     {"with --html, give the page the title TEXT", "(default: the input's base name)"},
     [](COMMAND_LINE& line, const char* value) { line.extras.title = value; }},
    {{"fragment", 0, false},
     nullptr,
     {"with --html, write the <pre> and its", "<style> alone, to go into a page's body"},
     [](COMMAND_LINE& line, const char*) { line.extras.fragment = true; }},
    {{"utf8", 0, false},
     nullptr,
     {"write the plain text's bytes as their", "code page 437 glyphs in UTF-8"},
     [](COMMAND_LINE& line, const char*) { line.form = OUTPUT_FORM::PLAIN_UTF8; }},
    {{"lf", 0, false},
     nullptr,
     {"end each line in LF alone, not CR LF", nullptr},
     [](COMMAND_LINE& line, const char*) { line.lf_alone = true; }},
    {{"no-clobber", 'n', false},
     nullptr,
     {"leave an OUTPUT that is already there as", "it is; the file is listed as skipped"},
     [](COMMAND_LINE& line, const char*) { line.no_clobber = true; }},
    {{"update", 'u', false},
     nullptr,
     {"write an OUTPUT only when it is missing", "or older than its INPUT; skip the others"},
     [](COMMAND_LINE& line, const char*) { line.update = true; }},
    {{"preserve", 'p', false},
     nullptr,
     {"give each OUTPUT its INPUT's access and", "modification times"},
     [](COMMAND_LINE& line, const char*) { line.preserve = true; }},
    {{"in-place", 'i', false},
     nullptr,
     {"replace each FILE by its stripped text,", "whole or not at all, in one step"},
     [](COMMAND_LINE& line, const char*) { line.in_place = true; }},
    {{"help", 'h', false},
     nullptr,
     {"show this help and exit", nullptr},
     [](COMMAND_LINE& line, const char*) { ASK(line, REQUEST::HELP); }},
    {{"version", 'V', false},
     nullptr,
     {"show the version and exit", nullptr},
     [](COMMAND_LINE& line, const char*) { ASK(line, REQUEST::VERSION); }},
};
constexpr int OPTION_COUNT = static_cast<int>(std::size(OPTIONS));

// The option as the user would write it in full: "-t" or "--target-directory".
std::string WRITTEN(const OPTION_SCAN& scan) {
  const COMMAND_OPTION& option = OPTIONS[scan.option].option;
  if (scan.as_long || option.short_name == 0) return std::string("--") + option.long_name;
  return std::string("-") + option.short_name;
}

COMMAND_LINE REFUSE(std::string message, bool points_to_help) {
  COMMAND_LINE line;
  line.request = REQUEST::REFUSED;
  line.refusal = std::move(message);
  line.refusal_points_to_help = points_to_help;
  return line;
}

// The refusal for a step of the scan that found no usable option.
COMMAND_LINE REFUSE_OPTION(OPTION_RESULT result, const OPTION_SCAN& scan) {
  switch (result) {
    case OPTION_RESULT::AMBIGUOUS:
      return REFUSE(SAY_TEXT(AMBIGUOUS_OPTION_MESSAGE, scan.word), true);
    case OPTION_RESULT::MISSING_VALUE:
      return REFUSE(SAY_TEXT(MISSING_VALUE_MESSAGE, WRITTEN(scan).c_str()), true);
    case OPTION_RESULT::UNWANTED_VALUE:
      return REFUSE(SAY_TEXT(UNWANTED_VALUE_MESSAGE, WRITTEN(scan).c_str()), true);
    default:
      return REFUSE(SAY_TEXT(UNKNOWN_OPTION_MESSAGE, scan.word), true);
  }
}

// Puts in place of each pattern among `names`[first..] the names it matches; a pattern that
// matches nothing stays as it is, to fail as a file that cannot be opened.
void EXPAND_PATTERNS(std::vector<std::string>& names, std::size_t first, std::size_t end) {
  std::vector<std::string> expanded(names.begin(), names.begin() + static_cast<long>(first));
  std::vector<std::string> matches;
  for (std::size_t i = first; i < names.size(); i++) {
    if (i < end && FILE_NAMES_MATCHING(names[i].c_str(), matches) && !matches.empty()) {
      for (std::string& match : matches) expanded.push_back(std::move(match));
    } else {
      expanded.push_back(std::move(names[i]));
    }
  }
  names = std::move(expanded);
}

bool WRITE_HELP_LINE(const std::string& line) {
  return FILE_WRITE_STANDARD_OUTPUT_LINE(line.c_str());
}

// The exit status of the help or the version: 0 when every line left, else 1, with the write's
// failure said on standard error ("vornstrip: write error: No space left on device"), so that a
// full disk or a closed stream is never taken for a shown text.
int WRITTEN_STATUS(bool written) {
  if (written) return 0;
  const int error = errno;
  SAY_ON_STANDARD_ERROR(std::string(PROGRAM_NAME) + ": " +
                        SAY_TEXT(WRITE_ERROR_MESSAGE, SYSTEM_REASON_LINE(error).c_str()));
  return 1;
}

// The refusal of an option of a form the line does not ask for, or an empty text.
std::string FORM_EXTRAS_REFUSAL(const COMMAND_LINE& line) {
  if (line.extras.sauce && line.form != OUTPUT_FORM::ANSI_CP437) {
    return SAY_TEXT(ONLY_WITH_FORM_MESSAGE, "--sauce", "--ansi=cp437");
  }
  if (line.form != OUTPUT_FORM::HTML) {
    if (line.extras.title != nullptr) return SAY_TEXT(ONLY_WITH_FORM_MESSAGE, "--title", "--html");
    if (line.extras.fragment) return SAY_TEXT(ONLY_WITH_FORM_MESSAGE, "--fragment", "--html");
  }
  return {};
}

// The refusal of an in-place line, or an empty text: every name is an input and its own output,
// so a target directory, a staging directory and the colour-keeping forms have no place in it.
std::string IN_PLACE_REFUSAL(COMMAND_LINE& line) {
  const char* other = nullptr;
  if (line.target_directory != nullptr) other = "--target-directory";
  if (line.staging_argument != nullptr && line.staging_argument != NO_STAGING_ARGUMENT) {
    other = "--staging";
  }
  // The output is the input itself: it is always there, and never older than its input.
  if (line.no_clobber) other = "--no-clobber";
  if (line.update) other = "--update";
  if (line.form == OUTPUT_FORM::HTML) other = "--html";
  if (line.form == OUTPUT_FORM::ANSI_UTF8 || line.form == OUTPUT_FORM::ANSI_CP437) other = "--ansi";
  if (other != nullptr) return SAY_TEXT(IN_PLACE_WITH_MESSAGE, other);
  EXPAND_PATTERNS(line.names, 0, line.names.size());
  if (line.names.empty()) return IN_PLACE_MISSING_INPUT_MESSAGE;
  for (const std::string& name : line.names) {
    if (NAMES_STANDARD_STREAM(name.c_str())) return IN_PLACE_STANDARD_INPUT_MESSAGE;
  }
  return {};
}

}  // namespace

COMMAND_LINE READ_COMMAND_LINE(int argc, char** argv) {
  COMMAND_OPTION options[OPTION_COUNT];
  for (int i = 0; i < OPTION_COUNT; i++) options[i] = OPTIONS[i].option;
  OPTION_SCAN scan;
  OPTION_SCAN_START(scan, argc, argv, options, OPTION_COUNT);

  COMMAND_LINE line;
  for (;;) {
    const OPTION_RESULT result = OPTION_SCAN_NEXT(scan);
    if (result == OPTION_RESULT::END) break;
    // Every option is read before any acts, so a fault anywhere refuses the whole line.
    if (result != OPTION_RESULT::FOUND) return REFUSE_OPTION(result, scan);
    OPTIONS[scan.option].apply(line, scan.value);
    line.options_given = true;
  }
  if (line.request == REQUEST::REFUSED) return REFUSE(line.refusal, line.refusal_points_to_help);
  if (line.request != REQUEST::RUN) return line;
  for (int i = scan.next; i < argc; i++) line.names.emplace_back(argv[i]);
  if (const std::string refusal = FORM_EXTRAS_REFUSAL(line); !refusal.empty()) {
    return REFUSE(refusal, true);
  }

  if (line.in_place) {
    const std::string refusal = IN_PLACE_REFUSAL(line);
    if (!refusal.empty()) return REFUSE(refusal, true);
    return line;
  }

  if (line.target_directory != nullptr) {
    EXPAND_PATTERNS(line.names, 0, line.names.size());
    if (line.names.empty())
      return REFUSE(SAY_TEXT(MISSING_INPUT_MESSAGE, line.target_directory), true);
    return line;
  }
  // A tree has no one output to go to, nor a choice of inputs without a directory to take them.
  if (line.recursive) return REFUSE(SAY_TEXT(WITHOUT_TARGET_MESSAGE, "--recursive"), true);
  if (!line.includes.empty()) return REFUSE(SAY_TEXT(WITHOUT_TARGET_MESSAGE, "--include"), true);
  // "/?" first asks for the usage screen whatever follows, unless "--" made it a name.
  if (!line.names.empty() && line.names[0] == HELP_ARGUMENT && !scan.ended_by_marker) {
    line.request = REQUEST::USAGE;
    return line;
  }
  // The input's pattern may stand for one file only: more would take the places of the output
  // and the staging directory, and the first file's text would be written over the second.
  const std::size_t named = line.names.size();
  EXPAND_PATTERNS(line.names, 0, 1);
  if (line.names.size() > named || line.names.size() > MOST_NAMES) {
    return REFUSE(TOO_MANY_ARGUMENTS_MESSAGE, true);
  }
  // A staging prefix is a directory's path and perhaps the start of a name, never an existing
  // file: one there is a slip, as `*.txt` over three files makes, whose text would be lost.
  if (line.names.size() == MOST_NAMES) {
    const char* third = line.names[2].c_str();
    if (STAGING_DIRECTORY_OF(nullptr, third, nullptr) != nullptr && FILE_NAME_EXISTS(third) &&
        !FILE_NAME_IS_DIRECTORY(third)) {
      return REFUSE(SAY_TEXT(THIRD_NAME_IS_A_FILE_MESSAGE, third), true);
    }
  }
  return line;
}

COMMAND_LINE SETTLE_NO_NAME(COMMAND_LINE line, bool input_is_terminal) {
  if (line.request != REQUEST::RUN || !line.names.empty() || line.target_directory != nullptr) {
    return line;
  }
  if (!input_is_terminal) {
    line.names = {STANDARD_STREAM_NAME, STANDARD_STREAM_NAME};
  } else if (line.options_given) {
    return REFUSE(NO_INPUT_MESSAGE, true);
  }
  return line;
}

const char* STAGING_ARGUMENT(const COMMAND_LINE& line) {
  // A third name comes after every option, so it is the last word on staging.
  return line.names.size() == MOST_NAMES ? line.names[2].c_str() : line.staging_argument;
}

int SHOW_REFUSAL(const std::string& message, bool points_to_help) {
  // Nothing more can be said when standard error is gone; the status still tells.
  SAY_ON_STANDARD_ERROR(std::string(PROGRAM_NAME) + ": " + message);
  if (points_to_help) SAY_ON_STANDARD_ERROR(HELP_POINTER);
  return REFUSED_STATUS;
}

int SHOW_HELP_TEXT() {
  bool written = true;
  for (const char* text : HELP_HEAD) written = written && WRITE_HELP_LINE(text);
  for (const OPTION_ENTRY& entry : OPTIONS) {
    const COMMAND_OPTION& option = entry.option;
    std::string line = option.short_name != 0 ? std::string("  -") + option.short_name + ", "
                                              : std::string("      ");
    line += std::string("--") + option.long_name;
    if (entry.value_name != nullptr && option.value_optional) {
      line += std::string("[=") + entry.value_name + "]";
    } else if (entry.value_name != nullptr) {
      line += std::string("=") + entry.value_name;
    }
    line.resize(HELP_DESCRIPTION_COLUMN, ' ');
    written = written && WRITE_HELP_LINE(line + entry.description[0]);
    if (entry.description[1] != nullptr) {
      written = written &&
                WRITE_HELP_LINE(std::string(HELP_DESCRIPTION_COLUMN, ' ') + entry.description[1]);
    }
  }
  for (const char* text : HELP_TAIL) written = written && WRITE_HELP_LINE(text);
  return WRITTEN_STATUS(written);
}

std::string VERSION_LINE() {
  // The version text is code page 437, as the screen shows it; a line for other programs to read
  // is UTF-8, so each byte goes out as its glyph (the sign shaped like a beta as U+00DF).
  std::string line = std::string(PROGRAM_NAME) + " ";
  for (const char* at = VERSION_TEXT; *at != '\0'; ++at) {
    line += CP437_GLYPH(static_cast<unsigned char>(*at));
  }
  return line;
}

int SHOW_VERSION() {
  // The line must really have left: a full disk or a closed pipe makes it a failure.
  return WRITTEN_STATUS(FILE_WRITE_STANDARD_OUTPUT_LINE(VERSION_LINE().c_str()));
}
