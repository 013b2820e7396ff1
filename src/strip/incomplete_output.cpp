// Incomplete outputs: the check that a name still leads to the file written, and the watch an
// interruption reads.
#include "strip/incomplete_output.h"

#include <atomic>

#include "platform/files.h"

namespace {

// Read by the interruption handler; the name is set before the handle and cleared after it.
std::atomic<const char*> WATCHED_NAME = nullptr;
std::atomic<int> WATCHED_HANDLE = -1;
static_assert(std::atomic<const char*>::is_always_lock_free, "read by the interruption handler");
static_assert(std::atomic<int>::is_always_lock_free, "read by the interruption handler");

}  // namespace

bool REMOVE_INCOMPLETE_OUTPUT(const char* name, int handle) {
  FILE_STATUS status{};
  return FILE_STATUS_OF(handle, status) && status.kind == FILE_KIND::REGULAR &&
         FILE_ENTRY_IS(name, handle) && FILE_REMOVE(name);
}

void WATCH_OUTPUT(const char* name, int handle) {
  if (name == nullptr) {
    WATCHED_HANDLE = -1;
    WATCHED_NAME = nullptr;
    return;
  }
  WATCHED_NAME = name;
  WATCHED_HANDLE = handle;
}

const char* REMOVE_WATCHED_OUTPUT_ON_SIGNAL() {
  const int handle = WATCHED_HANDLE;
  const char* name = WATCHED_NAME;
  if (handle < 0 || name == nullptr) return nullptr;
  return REMOVE_INCOMPLETE_OUTPUT(name, handle) ? name : nullptr;
}
