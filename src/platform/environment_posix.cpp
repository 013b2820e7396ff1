// The process's command line and environment on POSIX systems, which hand both over as they are.
#include <cstdlib>

#include "platform/environment.h"

char** FILE_NAME_ARGUMENTS(int, char** argv) {
  return argv;
}

const char* FILE_NAME_FROM_ENVIRONMENT(const char* name) {
  return std::getenv(name);
}

const char* ENVIRONMENT_SETTING(const char* name) {
  return std::getenv(name);
}
