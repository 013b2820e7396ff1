// The run flow: the command line, then the banner, usage or file lines, the stripping, the timing
// and the closing line, for one file or for several into a directory.
#include "run/run_flow.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/files.h"
#include "run/command_line.h"
#include "run/run_messages.h"
#include "run/say_text.h"
#include "run/signals.h"
#include "run/target_outputs.h"
#include "screen/failure.h"
#include "screen/myputs.h"
#include "screen/safe_text.h"
#include "screen/screen_layout.h"
#include "screen/shown_name.h"
#include "strip/check_exist.h"
#include "strip/in_place.h"
#include "strip/staging.h"
#include "strip/standard_stream.h"
#include "strip/strip_file.h"
#include "strip/strip_messages.h"

namespace {

// The row the file lines of a run start from: the one below the credit line.
constexpr int FILE_LINES_ROW = 4;

enum class OUTCOME {
  STRIPPED,    // the output is whole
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

// The file lines and the stripping of one input, as a run of one file shows them; with
// `in_place`, the output is the input itself, replaced by its stripped text. `unseen`: a quiet
// run of several, whose file lines no one sees (the screen stays in the model, and is cleared
// for the next file): they are left out, a tenth of the time of a small file.
OUTCOME STRIP_ONE(const char* input_name, const char* output_name, OUTPUT_FORM form,
                  bool in_place = false, const char** stripped_as = nullptr, bool unseen = false) {
  SET_FAILURE_SUBJECT(input_name);
  const long failures_before = FAILURES_SHOWN();
  if (!unseen) {
    MYPUTS_NAME(INPUT_LINE, input_name);
    MYPUTS_NAME(OUTPUT_LINE, output_name);
  }
  // Standard input is not tested: it may be a pipe, and an empty one is an empty input.
  int why_not = 0;
  std::int64_t length = 0;
  // In place, the file is opened once and looked at through its handle.
  const int in_place_result = in_place ? STRIP_IN_PLACE(input_name, why_not, *stripped_as) : 0;
  if (in_place_result == 2) return OUTCOME::SAME_AGAIN;
  if (in_place ? in_place_result != 0
               : !NAMES_STANDARD_STREAM(input_name) &&
                     (length = CHECK_EXIST(input_name, why_not)) == 0) {
    SHOW_FAILURE(OPEN_FAILURE_LINE, input_name,
                 why_not == 0 ? EMPTY_FILE_REASON : SYSTEM_REASON(why_not));
    return OUTCOME::NOT_OPENED;
  }
  // The check's answer goes with the input: it is not looked at again.
  if (!in_place) STRIP_CHECKED_FILE(input_name, output_name, length, form);
  return FAILURES_SHOWN() == failures_before ? OUTCOME::STRIPPED : OUTCOME::FAILED;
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
  } else if (STRIP_ONE(names[0].c_str(), output_name, line.form) != OUTCOME::NOT_OPENED) {
    SHOW_COMPLETION(t_start);
  }
}

// A file of a run of several, as the transcript lists it when there is no terminal to draw on,
// a failure with its reason, since that file's rows are cleared before the screen reaches the
// transcript; `notice`, when not empty, is what a file stripped whole left behind.
void LIST_OUTCOME(const std::string& input, const std::string& output, OUTCOME outcome,
                  const std::string& notice, bool in_place) {
  if (!CONSOLE_WRITES_TRANSCRIPT()) return;
  const std::string text = outcome != OUTCOME::STRIPPED ? SAY_TEXT(FILE_FAILED_TEXT, input.c_str(),
                                                                   LAST_FAILURE_WORDS().c_str())
                           : in_place ? SAY_TEXT(FILE_STRIPPED_IN_PLACE_TEXT, input.c_str())
                                      : SAY_TEXT(FILE_STRIPPED_TEXT, input.c_str(), output.c_str());
  SAY_ON_STANDARD_ERROR(text);
  if (!notice.empty())
    SAY_ON_STANDARD_ERROR(SAY_TEXT(FILE_FAILED_TEXT, input.c_str(), notice.c_str()));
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
// failure does not stop the run. The files that failed, and those that left a staged file
// behind, are listed at the end, as their own rows are gone by then.
void RUN_SEVERAL(const COMMAND_LINE& line, const std::vector<std::string>& outputs) {
  const time_t t_start = std::time(nullptr);
  SHOW_BANNER();
  struct LISTED_FILE {
    const std::string* name;
    bool failed;
    std::string text;
  };
  std::vector<LISTED_FILE> listed;
  if (line.in_place) IN_PLACE_FORGET();
  long failures = 0;
  for (std::size_t i = 0; i < line.names.size(); i++) {
    if (i > 0) {
      if (!line.quiet) CLEAR_ROWS(FILE_LINES_ROW, CONSOLE_ROWS());
      FORGET_FAILURE_REASON_ROWS();
    }
    GOTOXY(1, FILE_LINES_ROW);
    // Chosen for each output: one that is a FIFO or a device is written directly, as in a run
    // of one file.
    if (!line.in_place) SETUP_STAGING_OF(outputs[i].c_str(), line.staging_argument);
    const long notices_before = NOTICES_SHOWN();
    const char* stripped_as = nullptr;
    const OUTCOME outcome = STRIP_ONE(line.names[i].c_str(), outputs[i].c_str(), line.form,
                                      line.in_place, &stripped_as, line.quiet);
    std::string notice;
    if (outcome == OUTCOME::SAME_AGAIN) {
      // A second name of a file stripped already: said, and counted as stripped.
      notice = SAY_TEXT(SAME_FILE_AGAIN_TEXT, stripped_as);
      listed.push_back({&line.names[i], false, notice});
      if (CONSOLE_WRITES_TRANSCRIPT()) {
        SAY_ON_STANDARD_ERROR(SAY_TEXT(FILE_FAILED_TEXT, line.names[i].c_str(), notice.c_str()));
      }
      continue;
    }
    if (outcome != OUTCOME::STRIPPED) {
      failures++;
      // With the system's reason, as the transcript gives it: the file's own rows are gone.
      listed.push_back({&line.names[i], true, LAST_FAILURE_WORDS()});
    }
    // A file left behind is told whether or not the file failed: its rows are cleared next.
    if (NOTICES_SHOWN() != notices_before) {
      notice = LAST_NOTICE_TEXT();
      listed.push_back({&line.names[i], false, notice});
    }
    LIST_OUTCOME(line.names[i], outputs[i], outcome, notice, line.in_place);
    CONSOLE_FLUSH();
  }
  const char* directory = nullptr;
  std::string unflushed;
  if (line.in_place && !IN_PLACE_FLUSH_DIRECTORY(directory)) {
    // The files are whole either way; whether their new entries outlast a crash is not known.
    const int error = errno;
    unflushed = directory;
    CLEAR_ROWS(FILE_LINES_ROW, CONSOLE_ROWS());
    FORGET_FAILURE_REASON_ROWS();
    GOTOXY(1, FILE_LINES_ROW);
    SET_FAILURE_SUBJECT(unflushed.c_str());
    SHOW_FAILURE(DIRECTORY_NOT_FLUSHED_MESSAGE, unflushed.c_str(), SYSTEM_REASON(error));
    listed.push_back({&unflushed, true, LAST_FAILURE_WORDS()});
  }
  SET_FAILURE_SUBJECT(nullptr);
  SHOW_COMPLETION(t_start);
  const auto count = static_cast<long>(line.names.size());
  MYPUTS(FORMAT(FILES_LINE, count - failures, count), 0);
  for (const LISTED_FILE& file : listed) {
    SHOW_LISTED_FILE(*file.name, file.failed ? FILE_FAILED_COLOUR : FILE_NOTICE_COLOUR, file.text);
  }
}

}  // namespace

void DISPLAY_HELP() {
  for (const char* line : USAGE_LINES) MYPUTS(FORMAT("%s", line), 0);
}

int MAIN(int argc, char** argv) {
  const COMMAND_LINE line = READ_COMMAND_LINE(argc, argv);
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
  std::vector<std::string> outputs;
  if (line.target_directory != nullptr) {
    const std::string refusal = PLAN_TARGET_OUTPUTS(line.target_directory, line.names, outputs,
                                                    OUTPUT_EXTENSION(line.form));
    if (!refusal.empty()) return SHOW_REFUSAL(refusal, false);
  }

  // A quiet run draws nothing and writes no transcript: its screen stays in the model alone.
  if (line.quiet) {
    SAY_FAILURES_ON_STANDARD_ERROR();
    NOTE_INTERRUPTIONS_QUIETLY();
  } else {
    CONSOLE_START();
  }
  if (line.in_place) {
    RUN_SEVERAL(line, line.names);
  } else if (line.target_directory != nullptr) {
    RUN_SEVERAL(line, outputs);
  } else {
    RUN_ONE(line);
  }
  MYPUTS(FORMAT(CLOSING_LINE), 0);
  CONSOLE_FINISH();
  return FAILURE_SHOWN() ? 1 : 0;
}
