// The program's entry: console up, signal handlers, the run, console down.
#include "console/console.h"
#include "platform/files.h"
#include "run/run_flow.h"
#include "run/signals.h"

int main(int argc, char** argv) {
  // Before any open: the terminal or a file must never land on a closed standard stream's number.
  FILE_CLAIM_STANDARD_STREAMS();
  CONSOLE_START();
  INSTALL_SIGNAL_HANDLERS();
  const int status = MAIN(argc, FILE_NAME_ARGUMENTS(argc, argv));
  CONSOLE_FINISH();
  return status;
}
