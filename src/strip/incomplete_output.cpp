// Incomplete outputs: the watch an interruption reads, and the removal of the file it names
// through its name or where that leads.
#include "strip/incomplete_output.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/handler_shared.h"
#include "platform/interruptions.h"

namespace {

// Read by the interruption handler (platform/handler_shared.h); the handle is cleared before the
// rest changes and set after it, and the handler reads nothing while it is -1.
HANDLER_SHARED<const char*> WATCHED_NAME = nullptr;
HANDLER_SHARED<int> WATCHED_HANDLE = -1;
// Where the watched name led when the watch began; empty when the system could not tell.
char WATCHED_REAL_NAME[FILE_NAME_MAX];

// Removes `name` when its entry is the open file: true, with the fate in `result`; false when
// the entry is another.
bool REMOVE_AT(const char* name, int handle, INCOMPLETE_OUTPUT& result) {
  if (name[0] == '\0' || !FILE_ENTRY_IS(name, handle)) return false;
  if (FILE_REMOVE(name)) {
    result = {INCOMPLETE_FATE::REMOVED, name, {}};
  } else {
    result = {INCOMPLETE_FATE::LEFT, name, LAST_SYSTEM_ERROR()};
  }
  return true;
}

}  // namespace

void WATCH_OUTPUT(const char* name, int handle) {
  // Held: on Windows the interruption handler runs on a thread of its own, and must never find
  // the watch half changed, nor go on with a handle or a name the watch has let go of, which the
  // caller closes or drops once this returns.
  HOLD_INTERRUPTIONS();
  const bool same_name = name != nullptr && name == WATCHED_NAME;
  WATCHED_HANDLE = -1;
  WATCHED_NAME = name;
  if (name != nullptr) {
    // Resolved here, not at the removal: the handler may not allocate, and by then a link could
    // lead elsewhere. Another handle of the output already watched keeps what was noted first.
    if (!same_name) FILE_REAL_NAME(name, handle, WATCHED_REAL_NAME);
    WATCHED_HANDLE = handle;
  }
  RELEASE_INTERRUPTIONS();
}

void WATCH_NEW_OUTPUT(const char* name, int handle) {
  WATCHED_HANDLE = -1;
  WATCHED_NAME = name;
  WATCHED_REAL_NAME[0] = '\0';
  WATCHED_HANDLE = handle;
}

INCOMPLETE_OUTPUT REMOVE_WATCHED_OUTPUT() {
  const int handle = WATCHED_HANDLE;
  const char* name = WATCHED_NAME;
  INCOMPLETE_OUTPUT result{INCOMPLETE_FATE::LEFT_ALONE, nullptr, {}};
  FILE_STATUS status{};
  if (handle < 0 || name == nullptr || !FILE_STATUS_OF(handle, status) ||
      status.kind != FILE_KIND::REGULAR) {
    return result;
  }
  if (REMOVE_AT(name, handle, result) || REMOVE_AT(WATCHED_REAL_NAME, handle, result)) {
    return result;
  }
  // Moved or replaced by others: it is not ours to hunt down, but it is told of.
  if (FILE_HAS_A_NAME(handle)) return {INCOMPLETE_FATE::NOT_AT_NAME, name, {}};
  return {INCOMPLETE_FATE::GONE, nullptr, {}};
}
