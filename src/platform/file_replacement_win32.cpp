// Replacing a file on Windows: ReplaceFileW, which keeps the old file's attributes and access
// list.
// clang-format off
// First, so that the system headers after it find windows.h included and its clash undone.
#include "platform/windows_api_win32.h"
// clang-format on
#include <cerrno>
#include <cstdint>

#include "platform/file_replacement.h"
#include "platform/files_win32.h"
#include "platform/system_errors_win32.h"
#include "platform/wide_names_win32.h"

namespace {

// The volume serial number and file index of an open file; false when the system does not say.
bool REPLACE_IDENTITY_OF(HANDLE file, FILE_IDENTITY& identity, std::uint64_t* links) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) {
    SET_ERRNO(GetLastError());
    return false;
  }
  identity = {info.dwVolumeSerialNumber,
              (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  if (links != nullptr) *links = info.nNumberOfLinks;
  return true;
}

}  // namespace

int FILE_OPEN_TO_REPLACE(const char* name, bool& through_link) {
  const int handle = FILE_OPEN_TO_LOOK(name);
  through_link = handle >= 0 && !FILE_ENTRY_IS(name, handle);
  return handle;
}

bool FILE_REPLACED_OF(int handle, const char*, FILE_REPLACED& file) {
  const HANDLE system = SYSTEM_HANDLE(handle);
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(system, FileBasicInfo, &basic, sizeof basic) ||
      !STANDARD_INFO_OF(system, standard)) {
    SET_ERRNO(GetLastError());
    return false;
  }
  if (!REPLACE_IDENTITY_OF(system, file.identity, &file.links)) return false;
  file.kind = GetFileType(system) != FILE_TYPE_DISK ? FILE_KIND::OTHER
              : standard.Directory                  ? FILE_KIND::DIRECTORY
                                                    : FILE_KIND::REGULAR;
  file.length = standard.EndOfFile.QuadPart;
  // A read-only file is written over by no one, as Windows has it (Wine leaves it to root).
  file.write_error = (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0 ? 0 : EACCES;
  file.mode = 0;
  file.owner = -1;
  file.group = -1;
  return true;
}

bool FILE_ENTRY_HAS_IDENTITY(const char* name, const FILE_IDENTITY& identity) {
  // The entry itself: a link or junction planted under the name is not followed.
  const HANDLE entry = OPEN_SYSTEM(name, 0, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (entry == INVALID_HANDLE_VALUE) return false;
  FILE_IDENTITY found{};
  const bool same = REPLACE_IDENTITY_OF(entry, found, nullptr) && found == identity;
  CloseHandle(entry);
  return same;
}

bool FILE_SETTLE_REPLACEMENT(int handle, const FILE_REPLACED&, FILE_IDENTITY& identity) {
  if (!FlushFileBuffers(SYSTEM_HANDLE(handle))) {
    SET_ERRNO(GetLastError());
    return false;
  }
  // Not known is no failure: the identity only tells a second name of a file stripped already.
  if (!REPLACE_IDENTITY_OF(SYSTEM_HANDLE(handle), identity, nullptr)) identity = {0, 0};
  return true;
}

bool FILE_REPLACE(const char* replacement, const char* name) {
  wchar_t relative_replacement[WIDE_NAME_MAX];
  wchar_t relative_name[WIDE_NAME_MAX];
  if (!WIDE_NAME(replacement, relative_replacement) || !WIDE_NAME(name, relative_name))
    return false;
  wchar_t wide_replacement[WIDE_NAME_MAX];
  wchar_t wide_name[WIDE_NAME_MAX];
  // Full names: Wine's ReplaceFileW takes no relative one ("The directory name is invalid").
  const DWORD replacement_length =
      GetFullPathNameW(relative_replacement, WIDE_NAME_MAX, wide_replacement, nullptr);
  const DWORD name_length = GetFullPathNameW(relative_name, WIDE_NAME_MAX, wide_name, nullptr);
  if (replacement_length == 0 || replacement_length >= WIDE_NAME_MAX || name_length == 0 ||
      name_length >= WIDE_NAME_MAX) {
    SET_ERRNO(replacement_length == 0 || name_length == 0 ? GetLastError()
                                                          : ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // The replaced file's attributes and access list pass to the replacement, as do its creation
  // time and short name. The attributes are given here first too: Wine's ReplaceFileW is a plain
  // rename. Wine keeps no access lists either: there the file gets the POSIX mode Wine gives the
  // new file's owner-only list.
  constexpr DWORD KEPT = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = GetFileAttributesW(wide_name);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !SetFileAttributesW(wide_replacement,
                          (attributes & KEPT) != 0 ? attributes & KEPT : FILE_ATTRIBUTE_NORMAL)) {
    SET_ERRNO(GetLastError());
    return false;
  }
  if (ReplaceFileW(wide_name, wide_replacement, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                   nullptr)) {
    return true;
  }
  SET_ERRNO(GetLastError());
  return false;
}

bool FILE_FLUSH_DIRECTORY(const char*) {
  return true;
}

unsigned long FILE_PROCESS_NUMBER() {
  return GetCurrentProcessId();
}
