// Failure messages: the one place that shows them and remembers that the run failed.
#include "screen/failure.h"

#include "platform/files.h"
#include "screen/failure_testing.h"
#include "screen/myputs.h"

namespace {

constexpr char COLOUR_CODE = '\x03';

long FAILURES = 0;
std::string LAST_TEXT;
bool ON_STANDARD_ERROR = false;
const char* SUBJECT = nullptr;

}  // namespace

void SHOW_FAILURE(const char* message) {
  MYPUTS(message, 0);
  FAILURES++;
  LAST_TEXT = FAILURE_TEXT(message);
  if (ON_STANDARD_ERROR) WRITE_FAILURE_LINE(SUBJECT != nullptr ? SUBJECT : "", message);
}

bool FAILURE_SHOWN() {
  return FAILURES > 0;
}

long FAILURES_SHOWN() {
  return FAILURES;
}

const std::string& LAST_FAILURE_TEXT() {
  return LAST_TEXT;
}

std::string FAILURE_TEXT(const char* message) {
  std::string text;
  for (const char* at = message; *at != '\0'; ++at) {
    if (*at == COLOUR_CODE) {
      if (*++at == '\0') break;
      continue;
    }
    if (*at != '\r' && *at != '\n') text += *at;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void SAY_FAILURES_ON_STANDARD_ERROR() {
  ON_STANDARD_ERROR = true;
}

void SET_FAILURE_SUBJECT(const char* name) {
  SUBJECT = name;
}

void WRITE_FAILURE_LINE(const char* name, const char* message) {
  // Nothing more can be said when standard error is gone; the exit status still tells.
  FILE_WRITE_STANDARD_ERROR_LINE(
      (std::string("vornstrip: ") + name + ": " + FAILURE_TEXT(message)).c_str());
}

void RESET_FAILURES() {
  FAILURES = 0;
  LAST_TEXT.clear();
  ON_STANDARD_ERROR = false;
  SUBJECT = nullptr;
}
