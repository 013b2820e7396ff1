// The process's command line and environment on Windows, taken as UTF-16 from the system and
// given as UTF-8.
// clang-format off
// First, so that the system headers after it find windows.h included and its clash undone.
#include "platform/windows_api_win32.h"
// clang-format on
#include <shellapi.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/wide_names_win32.h"

namespace {

// UTF-16 text as UTF-8; stored for the whole run.
std::deque<std::string> UTF8_TEXTS;

char* UTF8_TEXT(const wchar_t* wide) {
  return UTF8_TEXTS.emplace_back(UTF8_OF(wide)).data();
}

}  // namespace

char** FILE_NAME_ARGUMENTS(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Should the system split the line otherwise than the C runtime did, its own split stands.
  if (wide == nullptr || count != argc) {
    if (wide != nullptr) LocalFree(wide);
    return argv;
  }
  static std::vector<char*> arguments;
  arguments.clear();
  for (int i = 0; i < count; i++) arguments.push_back(UTF8_TEXT(wide[i]));
  arguments.push_back(nullptr);
  LocalFree(wide);
  return arguments.data();
}

const char* FILE_NAME_FROM_ENVIRONMENT(const char* name) {
  wchar_t wide_name[WIDE_NAME_MAX];
  if (!WIDE_NAME(name, wide_name)) return nullptr;
  const wchar_t* value = _wgetenv(wide_name);
  return value == nullptr ? nullptr : UTF8_TEXT(value);
}

const char* ENVIRONMENT_SETTING(const char* name) {
  return std::getenv(name);
}
