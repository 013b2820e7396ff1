// The run flow: banner, usage or file lines, the stripping, the timing and the closing line.
#include "run/run_flow.h"

#include <cstring>
#include <ctime>

#include "console/console.h"
#include "run/run_messages.h"
#include "screen/failure.h"
#include "screen/myputs.h"
#include "screen/screen_layout.h"
#include "strip/check_exist.h"
#include "strip/staging.h"
#include "strip/strip_file.h"

void DISPLAY_HELP() {
  for (const char* line : USAGE_LINES) MYPUTS(FORMAT("%s", line), 0);
}

int MAIN(int argc, char** argv) {
  SETUP_STAGING(argc, argv);
  if (argc <= 1) {
    MYPUTS(FORMAT(CLOSING_LINE), 0);
    return 0;
  }

  const time_t t_start = std::time(nullptr);
  CLRSCR();
  MYPUTS(FORMAT(BANNER_LINE, VERSION_TEXT), 0);
  MYPUTS(FORMAT(CREDIT_LINE), 0);

  if (std::strcmp(argv[1], HELP_ARGUMENT) == 0) {
    DISPLAY_HELP();
  } else {
    const char* output_name = argc >= 3 ? argv[2] : DEFAULT_OUTPUT_NAME;
    MYPUTS(FORMAT(INPUT_LINE, argv[1]), 0);
    MYPUTS(FORMAT(OUTPUT_LINE, output_name), 0);
    if (CHECK_EXIST(argv[1]) == 0) {
      SHOW_FAILURE(OPEN_FAILURE_LINE);
    } else {
      STRIP_FILE(argv[1], output_name);
      GOTOXY(1, COMPLETION_ROW);
      MYPUTS(COMPLETION_LINE, 0);
      const time_t t_end = std::time(nullptr);
      const auto total_time = static_cast<float>(std::difftime(t_end, t_start));
      MYPUTS(FORMAT(TIME_LINE, static_cast<double>(total_time)), 0);
    }
  }
  MYPUTS(FORMAT(CLOSING_LINE), 0);
  return FAILURE_SHOWN() ? 1 : 0;
}
