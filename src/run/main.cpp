// The program's entry: signal handlers, then the run, which reads the command line before it
// opens or draws anything.
#include "platform/environment.h"
#include "platform/files.h"
#include "run/run_flow.h"
#include "run/signals.h"

int main(int argc, char** argv) {
  // Before any open: the terminal or a file must never land on a closed standard stream's number.
  FILE_CLAIM_STANDARD_STREAMS();
  INSTALL_SIGNAL_HANDLERS();
  return MAIN(argc, FILE_NAME_ARGUMENTS(argc, argv));
}
