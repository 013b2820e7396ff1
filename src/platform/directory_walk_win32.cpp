// Walking and making directories on Windows: each level listed with FindFirstFileExW, entries in
// the order `dir` gives them, hidden and system ones left out as `dir` leaves them, reparse points
// to directories not followed.
// clang-format off
#include "platform/windows_api_win32.h"
// clang-format on

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <vector>

#include "platform/directory_walk.h"
#include "platform/file_names.h"
#include "platform/system_error.h"
#include "platform/system_errors_win32.h"
#include "platform/wide_names_win32.h"

namespace {

struct LISTED {
  std::wstring name;
  DWORD attributes;
};

// A directory's identity: its volume and its index there.
struct IDENTITY {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool known = false;
};

struct WALK {
  const std::function<void(WALKED_ENTRY&)>& visit;
  std::size_t below;
  IDENTITY watched;
};

// The error the system error `error` stands for, its code kept for its words; errno set too.
SYSTEM_ERROR ERROR_OF(DWORD error) {
  SET_ERRNO(error);
  return LAST_SYSTEM_ERROR();
}

IDENTITY IDENTITY_OF(const wchar_t* name) {
  IDENTITY identity;
  const HANDLE handle = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return identity;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) != 0) {
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, true};
  }
  CloseHandle(handle);
  return identity;
}

bool IS_WATCHED(const WALK& walk, const std::string& name) {
  if (!walk.watched.known) return false;
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(name.c_str(), wide)) return false;
  const IDENTITY identity = IDENTITY_OF(wide);
  return identity.known && identity.volume == walk.watched.volume &&
         identity.high == walk.watched.high && identity.low == walk.watched.low;
}

// The order `dir` lists names in: by name without regard to case, ties by their exact units.
bool BEFORE(const LISTED& first, const LISTED& second) {
  const int order = CompareStringOrdinal(first.name.c_str(), -1, second.name.c_str(), -1, TRUE);
  if (order != CSTR_EQUAL) return order == CSTR_LESS_THAN;
  return first.name < second.name;
}

void ADD(WALK& walk, std::string name, WALKED_KIND kind, SYSTEM_ERROR error = {}) {
  WALKED_ENTRY entry{std::move(name), walk.below, kind, error};
  walk.visit(entry);
}

void WALK_NAMED(WALK& walk, const std::string& name) {
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(FILE_NAME_IN_DIRECTORY(name.c_str(), "*").c_str(), wide)) {
    ADD(walk, name, WALKED_KIND::UNREADABLE, LAST_SYSTEM_ERROR());
    return;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(wide, FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    ADD(walk, name, WALKED_KIND::UNREADABLE, ERROR_OF(GetLastError()));
    return;
  }
  std::vector<LISTED> listed;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) continue;
    if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) {
      continue;
    }
    listed.push_back({found.cFileName, found.dwFileAttributes});
  } while (FindNextFileW(search, &found));
  const DWORD ended = GetLastError();
  FindClose(search);
  if (ended != ERROR_NO_MORE_FILES) {
    // A list cut short would leave files out unsaid: the folder fails as a whole.
    ADD(walk, name, WALKED_KIND::UNREADABLE, ERROR_OF(ended));
    return;
  }
  std::sort(listed.begin(), listed.end(), BEFORE);
  for (const LISTED& entry : listed) {
    std::string path = FILE_NAME_IN_DIRECTORY(name.c_str(), UTF8_OF(entry.name.c_str()).c_str());
    const bool directory = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool reparse = (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (directory && reparse) {
      ADD(walk, std::move(path), WALKED_KIND::DIRECTORY_LINK);
    } else if (directory) {
      if (IS_WATCHED(walk, path)) {
        ADD(walk, std::move(path), WALKED_KIND::WATCHED);
      } else {
        WALK_NAMED(walk, path);
      }
    } else if (reparse) {
      // A link to a file is read through as the file it leads to; one to nowhere is said. The
      // link's own attributes say nothing of its target: an open that follows it does.
      wchar_t target[WIDE_NAME_MAX];
      const HANDLE file =
          WIDE_NAME(path.c_str(), target)
              ? CreateFileW(target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
              : INVALID_HANDLE_VALUE;
      const bool there = file != INVALID_HANDLE_VALUE || GetLastError() == ERROR_ACCESS_DENIED;
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
      ADD(walk, std::move(path), there ? WALKED_KIND::FILE : WALKED_KIND::DANGLING_LINK);
    } else {
      ADD(walk, std::move(path), WALKED_KIND::FILE);
    }
  }
}

}  // namespace

void WALK_DIRECTORY(const char* directory, const char* watched,
                    const std::function<void(WALKED_ENTRY&)>& visit) {
  WALK walk{visit, FILE_NAME_IN_DIRECTORY(directory, "").size(), {}};
  wchar_t wide[WIDE_NAME_MAX];
  if (watched != nullptr && WIDE_NAME(watched, wide)) walk.watched = IDENTITY_OF(wide);
  if (IS_WATCHED(walk, directory)) {
    ADD(walk, directory, WALKED_KIND::WATCHED);
  } else {
    WALK_NAMED(walk, directory);
  }
}

bool DIRECTORY_MAKE(const char* name) {
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(name, wide)) return false;
  if (CreateDirectoryW(wide, nullptr) != 0) return true;
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS) {
    SET_ERRNO(error);
    return false;
  }
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return true;
  }
  SYSTEM_ERROR_ALONE(ENOTDIR);
  return false;
}
