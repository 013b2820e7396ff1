// The run flow: the command line, then the banner, usage or file lines, the stripping, the timing
// and the closing line, for one file or for several into a directory.
#include "run/run_flow.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "platform/file_names.h"
#include "platform/file_times.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "run/command_line.h"
#include "run/command_line_messages.h"
#include "run/run_messages.h"
#include "run/say_text.h"
#include "run/signals.h"
#include "run/target_outputs.h"
#include "run/tree_inputs.h"
#include "screen/failure.h"
#include "screen/myputs.h"
#include "screen/safe_text.h"
#include "screen/screen_layout.h"
#include "screen/shown_name.h"
#include "strip/block_writer.h"
#include "strip/check_exist.h"
#include "strip/in_place.h"
#include "strip/staging.h"
#include "strip/standard_stream.h"
#include "strip/strip_file.h"
#include "strip/strip_messages.h"
#include "strip/strip_report.h"

namespace {

// The row the file lines of a run start from: the one below the credit line.
constexpr int FILE_LINES_ROW = 4;

enum class OUTCOME {
  STRIPPED,    // the output is whole
  SKIPPED,     // -n, -u: the output was left as it is
  NOT_OPENED,  // the input could not be opened or is empty: nothing was written
  FAILED,      // the stripper showed a failure
  SAME_AGAIN,  // in place: a file stripped already by an earlier name, not stripped again
};

// The extension of the outputs of a run into a directory: the plain text keeps the input's name.
const char* OUTPUT_EXTENSION(OUTPUT_FORM form) {
  switch (form) {
    case OUTPUT_FORM::ANSI_UTF8:
    case OUTPUT_FORM::ANSI_CP437:
      return ".ans";
    case OUTPUT_FORM::HTML:
      return ".html";
    default:
      return nullptr;
  }
}

// The times of the input: of standard input's handle, or of the file the name leads to.
bool INPUT_TIMES(const char* input_name, FILE_TIMES& times) {
  if (!NAMES_STANDARD_STREAM(input_name)) return FILE_TIMES_OF_NAME(input_name, times);
  const int handle = FILE_STANDARD_INPUT();
  return handle >= 0 && FILE_TIMES_OF(handle, times);
}

// Whether -n or -u leave the output as it is: the line that says so, or null when it is to be
// written. Standard output is always written. A time that cannot be read is a failure, shown
// here (`failed` set): neither file can then be taken for the newer.
const char* SKIPPED_LINE(const COMMAND_LINE& line, const char* input_name, const char* output_name,
                         bool& failed) {
  failed = false;
  if (NAMES_STANDARD_STREAM(output_name) || (!line.no_clobber && !line.update)) return nullptr;
  // Any entry of the name counts, a link to nowhere too: the link is the user's, as a file is.
  if (line.no_clobber) return FILE_NAME_EXISTS(output_name) ? SKIPPED_EXISTING_LINE : nullptr;
  FILE_TIMES output_times{};
  FILE_TIMES input_times{};
  if (!FILE_TIMES_OF_NAME(output_name, output_times)) {
    if (errno == ENOENT) return nullptr;  // missing: written
    SHOW_FAILURE(DATES_FAILED_MESSAGE, output_name, SYSTEM_REASON(errno));
    failed = true;
    return nullptr;
  }
  if (!INPUT_TIMES(input_name, input_times)) {
    SHOW_FAILURE(DATES_FAILED_MESSAGE,
                 NAMES_STANDARD_STREAM(input_name) ? STANDARD_INPUT_NAME : input_name,
                 SYSTEM_REASON(errno));
    failed = true;
    return nullptr;
  }
  return FILE_TIME_EARLIER(output_times.modified, input_times.modified) ? nullptr
                                                                        : SKIPPED_UP_TO_DATE_LINE;
}

// The file lines and the stripping of one input, as a run of one file shows them; with -n or -u
// perhaps a skip instead, whose words are left in `skipped`; with -i the output is the input
// itself, replaced by its stripped text (`stripped_as` then names the earlier name of a file
// stripped already). `unseen`: a quiet run of several, whose file lines no one sees (the screen
// stays in the model, and is cleared for the next file): they are left out, a tenth of the time
// of a small file. `output_seen_missing`: the planning found no entry of the output's name.
// `replacing`: with -i, the run's record of the files it replaces.
OUTCOME STRIP_ONE(const char* input_name, const char* output_name, const COMMAND_LINE& line,
                  std::string& skipped, const char** stripped_as = nullptr, bool unseen = false,
                  bool output_seen_missing = false, IN_PLACE_RUN* replacing = nullptr) {
  SET_FAILURE_SUBJECT(input_name);
  const long failures_before = FAILURES_SHOWN();
  if (!unseen) {
    MYPUTS_NAME(INPUT_LINE, input_name);
    MYPUTS_NAME(OUTPUT_LINE, output_name);
  }
  // Standard input is not tested: it may be a pipe, and an empty one is an empty input.
  int why_not = 0;
  std::int64_t length = 0;
  const bool in_place = line.in_place;  // a run of several: `replacing` is given
  // In place, the file is opened once and looked at through its handle, and stripped at once.
  STRIP_OUTCOME stripped;
  const int in_place_result =
      in_place ? STRIP_IN_PLACE(*replacing, input_name, why_not, *stripped_as, stripped, line.form)
               : 0;
  if (in_place_result == 2) return OUTCOME::SAME_AGAIN;
  if (in_place && in_place_result == 0) REPORT_STRIP_OUTCOME(stripped);
  if (in_place ? in_place_result != 0
               : !NAMES_STANDARD_STREAM(input_name) &&
                     (length = CHECK_EXIST(input_name, why_not)) == 0) {
    SHOW_FAILURE(OPEN_FAILURE_LINE, input_name,
                 why_not == 0 ? EMPTY_FILE_REASON : SYSTEM_REASON(why_not));
    return OUTCOME::NOT_OPENED;
  }
  bool failed = false;
  if (const char* skip = SKIPPED_LINE(line, input_name, output_name, failed)) {
    MYPUTS(skip, 0);
    skipped = FAILURE_TEXT(skip);
    return OUTCOME::SKIPPED;
  }
  if (failed) return OUTCOME::FAILED;
  // The check's answer goes with the input: it is not looked at again.
  if (!in_place) {
    STRIP_CHECKED_FILE(input_name, output_name, length, stripped, line.form, output_seen_missing);
    REPORT_STRIP_OUTCOME(stripped);
  }
  return FAILURES_SHOWN() == failures_before ? OUTCOME::STRIPPED : OUTCOME::FAILED;
}

// A file of a run over a tree whose output's folder could not be made: its lines, and the
// failure to open its output, naming that folder.
OUTCOME SHOW_FOLDER_NOT_MADE(const char* input_name, const char* output_name,
                             const std::string& folder, SYSTEM_ERROR error) {
  SET_FAILURE_SUBJECT(input_name);
  MYPUTS_NAME(INPUT_LINE, input_name);
  MYPUTS_NAME(OUTPUT_LINE, output_name);
  SHOW_FAILURE(OUTPUT_OPEN_FAILED_MESSAGE, folder.c_str(), SYSTEM_REASON(error));
  return OUTCOME::FAILED;
}

// A folder of a tree that could not be read: shown in the file lines' place as an input that
// could not be opened is.
void SHOW_FOLDER_NOT_READ(const char* name, SYSTEM_ERROR error) {
  SET_FAILURE_SUBJECT(name);
  MYPUTS_NAME(INPUT_LINE, name);
  SHOW_FAILURE(FOLDER_FAILURE_LINE, name, SYSTEM_REASON(error));
}

void SHOW_BANNER() {
  CLRSCR();
  MYPUTS(FORMAT(BANNER_LINE, VERSION_TEXT), 0);
  MYPUTS(FORMAT(CREDIT_LINE), 0);
}

void SHOW_COMPLETION(time_t t_start) {
  // Below the failures' reason lines, should they reach further down than its own row.
  GOTOXY(1, std::max(COMPLETION_ROW, FAILURE_REASON_ROW()));
  MYPUTS(COMPLETION_LINE, 0);
  const time_t t_end = std::time(nullptr);
  const auto total_time = static_cast<float>(std::difftime(t_end, t_start));
  MYPUTS(FORMAT(TIME_LINE, static_cast<double>(total_time)), 0);
}

// The run of one input, or of "/?", or of no name at all.
void RUN_ONE(const COMMAND_LINE& line) {
  const std::vector<std::string>& names = line.names;
  const char* output_name = names.size() >= 2 ? names[1].c_str() : DEFAULT_OUTPUT_NAME;
  SETUP_STAGING_OF(names.empty() ? nullptr : output_name, STAGING_ARGUMENT(line));
  if (names.empty()) return;

  const time_t t_start = std::time(nullptr);
  SHOW_BANNER();
  if (line.request == REQUEST::USAGE) {
    DISPLAY_HELP();
  } else if (std::string skipped;
             STRIP_ONE(names[0].c_str(), output_name, line, skipped) != OUTCOME::NOT_OPENED) {
    SHOW_COMPLETION(t_start);
  }
}

// A line of the transcript of a run of several, when there is one: `name`, then `words`.
void LIST_NOTE(const std::string& name, const std::string& words) {
  if (CONSOLE_WRITES_TRANSCRIPT()) {
    SAY_ON_STANDARD_ERROR(SAY_TEXT(FILE_FAILED_TEXT, name.c_str(), words.c_str()));
  }
}

// A file of a run of several, as the transcript lists it when there is no terminal to draw on,
// a failure with its reason, since that file's rows are cleared before the screen reaches the
// transcript; `notice`, when not empty, is what a file stripped whole left behind, or the words of
// a skip.
void LIST_OUTCOME(const std::string& input, const std::string& output, OUTCOME outcome,
                  const std::string& notice, bool in_place = false) {
  if (!CONSOLE_WRITES_TRANSCRIPT()) return;
  const std::string text =
      outcome == OUTCOME::STRIPPED
          ? in_place ? SAY_TEXT(FILE_STRIPPED_IN_PLACE_TEXT, input.c_str())
                     : SAY_TEXT(FILE_STRIPPED_TEXT, input.c_str(), output.c_str())
      : outcome == OUTCOME::SKIPPED
          ? SAY_TEXT(FILE_FAILED_TEXT, input.c_str(), notice.c_str())
          : SAY_TEXT(FILE_FAILED_TEXT, input.c_str(), LAST_FAILURE_WORDS().c_str());
  SAY_ON_STANDARD_ERROR(text);
  if (!notice.empty() && outcome != OUTCOME::SKIPPED) LIST_NOTE(input, notice);
}

// A file in the list below the count: its name shown as the file lines show names (its bytes
// drawn as glyphs, never acted on), then `text`, what failed or what it left behind, in `colour`;
// one row, the name shortened in the middle so that the text fits it where it can.
void SHOW_LISTED_FILE(const std::string& name, const char* colour, const std::string& text) {
  SHOW_NAMED_ROW(name.c_str(), text.c_str(), FILE_LISTED_NAME_COLOUR, FILE_LISTED_COLON_COLOUR,
                 colour);
}

// The run of every input into the target directory, or of every input in place: one screen,
// each file's lines and bar in the rows of a run of one, the previous file's cleared first; a
// failure does not stop the run.
// The files that failed or were skipped, those that left a staged file behind, and the entries
// of a tree that were left out are listed at the end, as their own rows are gone by then.
// `seen_missing` marks the outputs the planning of -t found no entry of (none in place).
void RUN_SEVERAL(const COMMAND_LINE& line, const RUN_INPUTS& inputs,
                 const std::vector<std::string>& outputs, const std::vector<bool>& seen_missing) {
  const time_t t_start = std::time(nullptr);
  SHOW_BANNER();
  struct LISTED_FILE {
    const std::string* name;
    const char* colour;
    std::string text;
  };
  std::vector<LISTED_FILE> listed;
  IN_PLACE_RUN replacing;
  long failures = 0;
  long skips = 0;
  long count = 0;
  bool drawn = false;
  std::string last_folder;
  // Where each output's name below the target starts; in place the outputs are the inputs.
  const std::size_t below =
      line.in_place ? 0 : FILE_NAME_IN_DIRECTORY(line.target_directory, "").size();
  const auto next_rows = [&drawn, &line] {
    if (drawn) {
      if (!line.quiet) CLEAR_ROWS(FILE_LINES_ROW, CONSOLE_ROWS());
      FORGET_FAILURE_REASON_ROWS();
    }
    drawn = true;
    GOTOXY(1, FILE_LINES_ROW);
  };
  std::size_t left_out = 0;
  for (std::size_t i = 0; i <= inputs.names.size(); i++) {
    for (; left_out < inputs.left_out.size() && inputs.left_out[left_out].before == i; left_out++) {
      const LEFT_OUT& entry = inputs.left_out[left_out];
      if (entry.kind != LEFT_OUT_KIND::UNREADABLE) {
        // Not a failure: said in the list, and in the transcript in its place among the files.
        const std::string words = LEFT_OUT_WORDS(entry.kind);
        listed.push_back({&entry.name, FILE_NOTICE_COLOUR, words});
        LIST_NOTE(entry.name, words);
        continue;
      }
      next_rows();
      SHOW_FOLDER_NOT_READ(entry.name.c_str(), entry.error);
      count++;
      failures++;
      listed.push_back({&entry.name, FILE_FAILED_COLOUR, LAST_FAILURE_WORDS()});
      LIST_OUTCOME(entry.name, "", OUTCOME::FAILED, "");
      CONSOLE_FLUSH();
    }
    if (i == inputs.names.size()) break;
    next_rows();
    // Chosen for each output: one that is a FIFO or a device is written directly, as in a run
    // of one file.
    if (!line.in_place) SETUP_STAGING_OF(outputs[i].c_str(), line.staging_argument);
    const long notices_before = NOTICES_SHOWN();
    std::string folder;
    std::string skipped;
    const char* stripped_as = nullptr;
    // Made as each file comes, so that a folder that cannot be made fails its files alone.
    const OUTCOME outcome =
        !line.in_place && !MAKE_OUTPUT_FOLDERS(outputs[i], below, last_folder, folder)
            ? SHOW_FOLDER_NOT_MADE(inputs.names[i].c_str(), outputs[i].c_str(), folder,
                                   LAST_SYSTEM_ERROR())
            : STRIP_ONE(inputs.names[i].c_str(), outputs[i].c_str(), line, skipped, &stripped_as,
                        line.quiet, i < seen_missing.size() && seen_missing[i], &replacing);
    count++;
    if (outcome == OUTCOME::SKIPPED) {
      skips++;
      listed.push_back({&inputs.names[i], FILE_NOTICE_COLOUR, skipped});
      LIST_OUTCOME(inputs.names[i], outputs[i], outcome, skipped);
      CONSOLE_FLUSH();
      continue;
    }
    std::string notice;
    if (outcome == OUTCOME::SAME_AGAIN) {
      // A second name of a file stripped already: said, and counted as stripped.
      notice = SAY_TEXT(SAME_FILE_AGAIN_TEXT, stripped_as);
      listed.push_back({&inputs.names[i], FILE_NOTICE_COLOUR, notice});
      LIST_NOTE(inputs.names[i], notice);
      continue;
    }
    if (outcome != OUTCOME::STRIPPED) {
      failures++;
      // With the system's reason, as the transcript gives it: the file's own rows are gone.
      listed.push_back({&inputs.names[i], FILE_FAILED_COLOUR, LAST_FAILURE_WORDS()});
    }
    // A file left behind is told whether or not the file failed: its rows are cleared next.
    if (NOTICES_SHOWN() != notices_before) {
      notice = LAST_NOTICE_TEXT();
      listed.push_back({&inputs.names[i], FILE_NOTICE_COLOUR, notice});
    }
    LIST_OUTCOME(inputs.names[i], outputs[i], outcome, notice, line.in_place);
    CONSOLE_FLUSH();
  }
  const char* directory = nullptr;
  std::string unflushed;
  if (line.in_place && !IN_PLACE_FLUSH_DIRECTORY(replacing, directory)) {
    // The files are whole either way; whether their new entries outlast a crash is not known.
    const int error = errno;
    unflushed = directory;
    next_rows();
    SET_FAILURE_SUBJECT(unflushed.c_str());
    SHOW_FAILURE(DIRECTORY_NOT_FLUSHED_MESSAGE, unflushed.c_str(), SYSTEM_REASON(error));
    count++;
    failures++;
    listed.push_back({&unflushed, FILE_FAILED_COLOUR, LAST_FAILURE_WORDS()});
  }
  SET_FAILURE_SUBJECT(nullptr);
  SHOW_COMPLETION(t_start);
  MYPUTS(FORMAT(FILES_LINE, count - failures - skips, count), 0);
  if (skips > 0) MYPUTS(FORMAT(FILES_SKIPPED_LINE, skips), 0);
  for (const LISTED_FILE& file : listed) SHOW_LISTED_FILE(*file.name, file.colour, file.text);
}

}  // namespace

void DISPLAY_HELP() {
  for (const char* line : USAGE_LINES) MYPUTS(FORMAT("%s", line), 0);
}

namespace {

// Sets up the writers for the whole run: -p, the page's extras and the line ends.
void SETUP_WRITERS(const COMMAND_LINE& line) {
  STRIP_PRESERVE_TIMES = line.preserve;
  // The page names its maker as the version line does.
  static std::string generator;
  generator = VERSION_LINE();
  BLOCK_WRITER_EXTRAS = line.extras;
  BLOCK_WRITER_EXTRAS.generator = generator.c_str();
  BLOCK_WRITER_LINE_ENDS(line.lf_alone);
}

// Starts the screen, or, for a quiet run, the lines on standard error in its place.
void START_SCREEN(COMMAND_LINE& line) {
  // The text going to the terminal the screen would be drawn on: the screen would be mixed into
  // it, so none is drawn, as with -q.
  if (line.request == REQUEST::RUN && line.target_directory == nullptr && !line.in_place &&
      line.names.size() >= 2 && NAMES_STANDARD_STREAM(line.names[1].c_str()) &&
      TERMINAL_IS_STANDARD_OUTPUT()) {
    line.quiet = true;
  }
  // A quiet run draws nothing and writes no transcript: its screen stays in the model alone.
  if (line.quiet) {
    SAY_FAILURES_ON_STANDARD_ERROR();
    NOTE_INTERRUPTIONS_QUIETLY();
    return;
  }
  // With -t, `-` and devices are refused or read as files would be; a run of one input may
  // read the terminal.
  TYPED_INPUT input = TYPED_INPUT::NONE;
  if (line.target_directory == nullptr && !line.in_place && !line.names.empty()) {
    const char* name = line.names[0].c_str();
    if (NAMES_STANDARD_STREAM(name)) {
      input = TYPED_INPUT::STANDARD_INPUT;
    } else if (TERMINAL_MAY_BE_NAMED(name)) {
      input = TYPED_INPUT::MAYBE;
    }
  }
  CONSOLE_READS(input);
  CONSOLE_START();
}

}  // namespace

int MAIN(int argc, char** argv) {
  COMMAND_LINE line = READ_COMMAND_LINE(argc, argv);
  // Standard input is looked at only for a line of no name: the filter, or the DOS run.
  if (line.names.empty()) line = SETTLE_NO_NAME(std::move(line), TERMINAL_IS_STANDARD_INPUT());
  switch (line.request) {
    case REQUEST::REFUSED:
      return SHOW_REFUSAL(line.refusal, line.refusal_points_to_help);
    case REQUEST::HELP:
      return SHOW_HELP_TEXT();
    case REQUEST::VERSION:
      return SHOW_VERSION();
    default:
      break;
  }
  RUN_INPUTS inputs;
  std::vector<std::string> outputs;
  std::vector<bool> seen_missing;
  if (line.target_directory != nullptr) {
    inputs = GATHER_INPUTS(line.names, line.recursive, line.includes, line.target_directory);
    if (!inputs.refusal.empty()) return SHOW_REFUSAL(inputs.refusal, false);
    const std::string refusal =
        PLAN_TARGET_OUTPUTS(line.target_directory, inputs.names, inputs.relative_at, outputs,
                            OUTPUT_EXTENSION(line.form), &seen_missing);
    if (!refusal.empty()) return SHOW_REFUSAL(refusal, false);
  } else if (line.in_place) {
    // Each input is its own output; a tree's files are taken as -t takes them.
    inputs = GATHER_INPUTS(line.names, line.recursive, line.includes, nullptr);
    outputs = inputs.names;
  }

  SETUP_WRITERS(line);
  START_SCREEN(line);
  if (line.target_directory != nullptr || line.in_place) {
    RUN_SEVERAL(line, inputs, outputs, seen_missing);
  } else {
    RUN_ONE(line);
  }
  MYPUTS(FORMAT(CLOSING_LINE), 0);
  CONSOLE_FINISH();
  return FAILURE_SHOWN() ? 1 : 0;
}
