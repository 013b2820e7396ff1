// File names on Windows: "\" and "/" separate, a drive's colon ends its part, case does not tell
// names apart, and the program expands wildcards itself (FindFirstFileW), as cmd does not.
// clang-format off
#include "platform/windows_api_win32.h"
// clang-format on

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>

#include "platform/file_names.h"
#include "platform/system_error.h"
#include "platform/system_errors_win32.h"
#include "platform/wide_names_win32.h"

namespace {

// Testing single bytes is enough for UTF-8 names: every byte of a multi-byte character is 0x80 or
// above, so none can pass for one of these three.
bool IS_SEPARATOR(char c) {
  return c == '\\' || c == '/' || c == ':';
}

// The order `dir` lists names in: by name without regard to case, ties by their exact units.
bool BEFORE(const std::wstring& first, const std::wstring& second) {
  // CompareStringOrdinal answers CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN (1, 2, 3), not a
  // signed result. "a" and "A" come out equal here and are then ordered by their units, so the
  // sorted order does not depend on the order of the input.
  const int order = CompareStringOrdinal(first.c_str(), -1, second.c_str(), -1, TRUE);
  if (order != CSTR_EQUAL) return order == CSTR_LESS_THAN;
  return first < second;
}

}  // namespace

const char* FILE_BASE_NAME(const char* name) {
  const char* base = name;
  for (const char* at = name; *at != '\0'; ++at) {
    // Moves on at each separator, so the last one wins: "C:a\b.txt" gives "b.txt", and a name
    // ending in a separator gives the empty string at its terminator.
    if (IS_SEPARATOR(*at)) base = at + 1;
  }
  return base;
}

std::string FILE_NAME_IN_DIRECTORY(const char* directory, const char* name) {
  std::string joined = directory;
  // A colon counts as a separator here: "C:" with "b" gives "C:b", relative to the drive's current
  // directory, where "C:\b" would mean its root.
  if (joined.empty() || !IS_SEPARATOR(joined.back())) joined += '\\';
  return joined + name;
}

bool FILE_BASE_NAMES_EQUAL(const char* first, const char* second) {
  wchar_t wide_first[WIDE_NAME_MAX];
  wchar_t wide_second[WIDE_NAME_MAX];
  // A name that does not convert to UTF-16 is compared by its bytes, so case then counts.
  if (!WIDE_NAME(first, wide_first) || !WIDE_NAME(second, wide_second)) {
    return std::strcmp(first, second) == 0;
  }
  return CompareStringOrdinal(wide_first, -1, wide_second, -1, TRUE) == CSTR_EQUAL;
}

int FILE_NAMES_ORDER(const char* first, const char* second) {
  wchar_t wide_first[WIDE_NAME_MAX];
  wchar_t wide_second[WIDE_NAME_MAX];
  if (!WIDE_NAME(first, wide_first) || !WIDE_NAME(second, wide_second)) {
    return std::strcmp(first, second);
  }
  // Either separator parts a path the same.
  std::replace(wide_first, wide_first + std::wcslen(wide_first), L'/', L'\\');
  std::replace(wide_second, wide_second + std::wcslen(wide_second), L'/', L'\\');
  // CSTR_EQUAL is 2, so the results 1, 2 and 3 become -1, 0 and 1.
  return CompareStringOrdinal(wide_first, -1, wide_second, -1, TRUE) - CSTR_EQUAL;
}

bool FILE_NAME_IS_DIRECTORY(const char* name) {
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(name, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    SET_ERRNO(GetLastError());
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  SYSTEM_ERROR_ALONE(ENOTDIR);
  return false;
}

bool FILE_NAMES_MATCHING(const char* pattern, std::vector<std::string>& names) {
  const char* base = FILE_BASE_NAME(pattern);
  // Only the last part is searched: "a*\b.txt" is no pattern.
  if (std::strpbrk(base, "*?") == nullptr) return false;
  names.clear();
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(pattern, wide)) return true;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(wide, &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  std::vector<std::wstring> matches;
  do {
    // In a do-while loop `continue` goes on to the condition, so a skipped entry still moves the
    // search forward.
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) continue;
    if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) {
      continue;
    }
    matches.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // Sorted while still UTF-16, the form BEFORE compares; the search itself promises no order.
  std::sort(matches.begin(), matches.end(), BEFORE);
  // `base` points into `pattern`, so the difference is the length of the directory part with its
  // separator: 2 for "a\*.txt", 0 for "*.txt". The search gives bare entry names, which need this
  // part back in front.
  const std::string directory(pattern, static_cast<std::size_t>(base - pattern));
  for (const std::wstring& match : matches) names.push_back(directory + UTF8_OF(match.c_str()));
  return true;
}
