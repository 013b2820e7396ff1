// Failure messages: the one place that shows them and remembers that the run failed.
#include "screen/failure.h"

#include "screen/failure_testing.h"
#include "screen/myputs.h"

namespace {

bool FAILED = false;

}  // namespace

void SHOW_FAILURE(const char* message) {
  MYPUTS(message, 0);
  FAILED = true;
}

void SHOW_FAILURE_NAMING(const char* message, const char* name) {
  MYPUTS_NAME(message, name);
  FAILED = true;
}

bool FAILURE_SHOWN() {
  return FAILED;
}

void RESET_FAILURES() {
  FAILED = false;
}
