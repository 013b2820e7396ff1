// UTF-8 names into the UTF-16 the wide Windows calls take.
#include "platform/wide_names_win32.h"

#include <cerrno>

#include "platform/windows_api_win32.h"

bool WIDE_NAME(const char* name, wchar_t (&wide)[WIDE_NAME_MAX]) {
  // -1: the NUL is converted too.
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide,
                                        static_cast<int>(WIDE_NAME_MAX));
  if (units > 0) return true;
  errno = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : EINVAL;
  return false;
}
