// The formatter: fills a format with values into the one shared message buffer.
#include <cstdarg>
#include <cstdio>

#include "screen/myputs.h"

namespace {

// Every result lands here, replacing the one before; vsnprintf cuts a longer one at 511 bytes.
char s[512];

}  // namespace

char* FORMAT(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(s, sizeof s, fmt, args);
  va_end(args);
  return s;
}
