// The run flow: banner, usage or file lines, the stripping, the timing and the closing line.
#include "run/run_flow.h"

#include <algorithm>
#include <ctime>

#include "console/console.h"
#include "run/command_line.h"
#include "run/run_messages.h"
#include "screen/failure.h"
#include "screen/myputs.h"
#include "screen/screen_layout.h"
#include "strip/check_exist.h"
#include "strip/staging.h"
#include "strip/standard_stream.h"
#include "strip/strip_file.h"

void DISPLAY_HELP() {
  for (const char* line : USAGE_LINES) MYPUTS(FORMAT("%s", line), 0);
}

int MAIN(int argc, char** argv) {
  const COMMAND_LINE line = READ_COMMAND_LINE(argc, argv);
  if (line.request == REQUEST::VERSION) return SHOW_VERSION();
  if (line.request == REQUEST::MISUSE) return SHOW_MISUSE(line.misused);
  argc = line.argc;
  argv = line.argv;

  SETUP_STAGING(argc, argv);
  if (argc <= 1) {
    MYPUTS(FORMAT(CLOSING_LINE), 0);
    return 0;
  }

  const time_t t_start = std::time(nullptr);
  CLRSCR();
  MYPUTS(FORMAT(BANNER_LINE, VERSION_TEXT), 0);
  MYPUTS(FORMAT(CREDIT_LINE), 0);

  if (line.request == REQUEST::USAGE) {
    DISPLAY_HELP();
  } else {
    const char* output_name = argc >= 3 ? argv[2] : DEFAULT_OUTPUT_NAME;
    MYPUTS_NAME(INPUT_LINE, argv[1]);
    MYPUTS_NAME(OUTPUT_LINE, output_name);
    // Standard input is not tested: it may be a pipe, and an empty one is an empty input.
    int why_not = 0;
    if (!NAMES_STANDARD_STREAM(argv[1]) && CHECK_EXIST(argv[1], why_not) == 0) {
      SHOW_FAILURE(OPEN_FAILURE_LINE, argv[1],
                   why_not == 0 ? EMPTY_FILE_REASON : SYSTEM_REASON(why_not));
    } else {
      STRIP_FILE(argv[1], output_name, line.form);
      // Below the failures' reason lines, should they reach further down than its own row.
      GOTOXY(1, std::max(COMPLETION_ROW, FAILURE_REASON_ROW()));
      MYPUTS(COMPLETION_LINE, 0);
      const time_t t_end = std::time(nullptr);
      const auto total_time = static_cast<float>(std::difftime(t_end, t_start));
      MYPUTS(FORMAT(TIME_LINE, static_cast<double>(total_time)), 0);
    }
  }
  MYPUTS(FORMAT(CLOSING_LINE), 0);
  return FAILURE_SHOWN() ? 1 : 0;
}
