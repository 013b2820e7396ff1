// UTF-8 names into the UTF-16 the wide Windows calls take, and back.
#include "platform/wide_names_win32.h"

#include <cerrno>

#include "platform/system_error.h"
#include "platform/windows_api_win32.h"

bool WIDE_NAME(const char* name, wchar_t (&wide)[WIDE_NAME_MAX]) {
  // -1: the NUL is converted too.
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide,
                                        static_cast<int>(WIDE_NAME_MAX));
  if (units > 0) return true;
  SYSTEM_ERROR_ALONE(GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : EINVAL);
  return false;
}

std::string UTF8_OF(const wchar_t* wide) {
  std::string text;
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the NUL the conversion wrote; the string keeps its own
  }
  return text;
}
