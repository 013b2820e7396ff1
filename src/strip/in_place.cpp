// Stripping in place: the temporary file beside the file, its settling, its rename over the
// file, and the flush of the directories the renames were made in.
#include "strip/in_place.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/file_names.h"
#include "platform/interruptions.h"
#include "strip/strip_messages.h"

namespace {

// The file being replaced: its own entry (where a link to it led), and what it was.
char TARGET[FILE_NAME_MAX];
FILE_REPLACED ORIGINAL{};
// The serial of the last temporary name tried in this run.
unsigned long SERIAL = 0;
// Tries of a taken temporary name before the creation is given up.
constexpr int TEMPORARY_NAME_TRIES = 100;

// The files this run has replaced, each by the identity of its new file, with the name it was
// stripped by; and that name for the file being replaced.
struct IDENTITY_HASH {
  std::size_t operator()(const FILE_IDENTITY& identity) const {
    return std::hash<std::uint64_t>()(identity.index * 0x9E3779B97F4A7C15u ^ identity.volume);
  }
};
std::unordered_map<FILE_IDENTITY, std::string, IDENTITY_HASH> REPLACED;
std::string CURRENT_NAME;

// The directory whose renames are not flushed yet, and the first flush that failed.
std::string PENDING_DIRECTORY;
bool PENDING = false;
std::string FAILED_DIRECTORY;
SYSTEM_ERROR FLUSH_ERROR;

// The directory part of `name`, its separator kept: "" for a name in the current directory.
std::string DIRECTORY_OF(const char* name) {
  return std::string(name, static_cast<std::size_t>(FILE_BASE_NAME(name) - name));
}

// Puts `number` in decimal at `at`; the place after it.
char* PUT_NUMBER(char* at, unsigned long number) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) *at++ = digits[--count];
  return at;
}

// Creates the temporary file in `directory`, passing over the names taken already (a name left
// by a run that was killed). The name is put together by hand, as it is made for every file.
int CREATE_TEMPORARY(const std::string& directory, char (&temporary)[FILE_NAME_MAX]) {
  static constexpr char PREFIX[] = ".vornstrip-";
  static constexpr char SUFFIX[] = ".tmp";
  // The directory, the prefix, two numbers of at most 20 digits, a dash, the suffix, the NUL.
  if (directory.size() + sizeof PREFIX + 41 + sizeof SUFFIX > sizeof temporary) {
    SYSTEM_ERROR_ALONE(ENAMETOOLONG);
    return -1;
  }
  for (int tries = 0; tries < TEMPORARY_NAME_TRIES; tries++) {
    char* at = std::copy(directory.begin(), directory.end(), temporary);
    at = std::copy(PREFIX, PREFIX + sizeof PREFIX - 1, at);
    at = PUT_NUMBER(at, FILE_PROCESS_NUMBER());
    *at++ = '-';
    at = PUT_NUMBER(at, ++SERIAL);
    std::copy(SUFFIX, SUFFIX + sizeof SUFFIX, at);
    const int handle = FILE_CREATE_NEW(temporary);
    if (handle != FILE_NAME_TAKEN) return handle;
  }
  SYSTEM_ERROR_ALONE(EEXIST);  // every name tried is taken
  return -1;
}

void FLUSH(const std::string& directory) {
  const char* flushed = directory.empty() ? "." : directory.c_str();
  if (FILE_FLUSH_DIRECTORY(flushed) || FLUSH_ERROR.number != 0) return;
  FLUSH_ERROR = LAST_SYSTEM_ERROR();
  FAILED_DIRECTORY = flushed;
}

}  // namespace

IN_PLACE_FAILURE IN_PLACE_LOOK(const char* name, int input_handle, bool through_link,
                               std::int64_t& length, int& why_not, const char*& stripped_as) {
  length = 0;
  why_not = 0;
  stripped_as = nullptr;
  if (!FILE_REPLACED_OF(input_handle, name, ORIGINAL)) {
    return {OUTPUT_OPEN_FAILED_MESSAGE, name, LAST_SYSTEM_ERROR()};
  }
  if (const auto earlier = REPLACED.find(ORIGINAL.identity); earlier != REPLACED.end()) {
    stripped_as = earlier->second.c_str();
    return {nullptr, nullptr, {}};
  }
  if (ORIGINAL.kind == FILE_KIND::DIRECTORY) {
    why_not = EISDIR;  // as a run of one file says it
    return {nullptr, nullptr, {}};
  }
  if (ORIGINAL.kind != FILE_KIND::REGULAR) return {IN_PLACE_NOT_REGULAR_MESSAGE, nullptr, {}};
  // A new file at one of its names would part that name from the others.
  if (ORIGINAL.links > 1) return {IN_PLACE_LINKED_MESSAGE, nullptr, {}};
  // A file this user may not write is not written by another way round.
  if (ORIGINAL.write_error != 0)
    return {OUTPUT_OPEN_FAILED_MESSAGE, name, {ORIGINAL.write_error, 0}};
  // A name that is the file's own entry is used as it is; one that is a link is followed, so
  // that the link stays and its target is replaced.
  if (!through_link) {
    if (std::strlen(name) >= sizeof TARGET)
      return {OUTPUT_OPEN_FAILED_MESSAGE, name, {ENAMETOOLONG, 0}};
    std::strcpy(TARGET, name);
  } else if (!FILE_REAL_NAME(name, input_handle, TARGET)) {
    return {OUTPUT_OPEN_FAILED_MESSAGE, name, LAST_SYSTEM_ERROR()};
  }
  length = ORIGINAL.length;
  CURRENT_NAME = name;
  return {nullptr, nullptr, {}};
}

IN_PLACE_FAILURE IN_PLACE_CREATE(char (&temporary)[FILE_NAME_MAX], int& handle) {
  temporary[0] = '\0';
  handle = CREATE_TEMPORARY(DIRECTORY_OF(TARGET), temporary);
  if (handle < 0) {
    return {OUTPUT_OPEN_FAILED_MESSAGE, temporary[0] != '\0' ? temporary : TARGET,
            LAST_SYSTEM_ERROR()};
  }
  return {nullptr, nullptr, {}};
}

namespace {

// Removes the temporary file a replacement gave up on, and tells what became of it.
INCOMPLETE_OUTPUT REMOVE_TEMPORARY(const char* temporary) {
  if (FILE_REMOVE(temporary)) return {INCOMPLETE_FATE::REMOVED, temporary, {}};
  return {INCOMPLETE_FATE::LEFT, temporary, LAST_SYSTEM_ERROR()};
}

}  // namespace

IN_PLACE_FAILURE IN_PLACE_REPLACE(const char* temporary, int& temporary_handle,
                                  INCOMPLETE_OUTPUT& left, const FILE_TIMES* times,
                                  SYSTEM_ERROR* times_error) {
  left = {INCOMPLETE_FATE::LEFT_ALONE, nullptr, {}};
  IN_PLACE_FAILURE failure{nullptr, nullptr, {}};
  if (times != nullptr && !FILE_SET_TIMES(temporary_handle, *times) && times_error != nullptr) {
    *times_error = LAST_SYSTEM_ERROR();
  }
  // The new text reaches the disk before any name leads to it, so that after a crash the name
  // leads to the old text or to the whole new one.
  FILE_IDENTITY replacement{};
  if (!FILE_SETTLE_REPLACEMENT(temporary_handle, ORIGINAL, replacement)) {
    failure = {WRITE_FAILED_MESSAGE, temporary, LAST_SYSTEM_ERROR()};
  }
  // The rename and the end of the watch are one step for an interruption: before it the
  // temporary file is removed, after it the file is whole.
  HOLD_INTERRUPTIONS();
  if (failure.message == nullptr && !FILE_ENTRY_HAS_IDENTITY(TARGET, ORIGINAL.identity)) {
    // Another file took the name meanwhile: it is left as it is, and so is what it replaced.
    // (The new file's own name is not looked at again: whoever may rename it in this directory
    // may as well rename a file of theirs over the file itself.)
    failure = {IN_PLACE_CHANGED_MESSAGE, nullptr, {}};
  }
  if (failure.message != nullptr) left = REMOVE_WATCHED_OUTPUT();
  WATCH_OUTPUT(nullptr, -1);
  // Closed before the rename: Windows replaces only a file no handle holds; and a close that
  // says written data may be lost fails the replacement.
  if (!FILE_CLOSE(temporary_handle) && failure.message == nullptr) {
    failure = {WRITE_FAILED_MESSAGE, temporary, LAST_SYSTEM_ERROR()};
    left = REMOVE_TEMPORARY(temporary);
  }
  temporary_handle = -1;
  if (failure.message == nullptr && !FILE_REPLACE(temporary, TARGET)) {
    failure = {IN_PLACE_REPLACE_FAILED_MESSAGE, TARGET, LAST_SYSTEM_ERROR()};
    left = REMOVE_TEMPORARY(temporary);
  }
  RELEASE_INTERRUPTIONS();
  if (failure.message != nullptr) return failure;

  // A later name of this file reaches the new file.
  if (replacement != FILE_IDENTITY{0, 0}) REPLACED.emplace(replacement, CURRENT_NAME);
  std::string directory = DIRECTORY_OF(TARGET);
  if (PENDING && directory != PENDING_DIRECTORY) FLUSH(PENDING_DIRECTORY);
  PENDING_DIRECTORY = std::move(directory);
  PENDING = true;
  return failure;
}

void IN_PLACE_FORGET() {
  REPLACED.clear();
}

bool IN_PLACE_FLUSH_DIRECTORY(const char*& directory) {
  if (PENDING) FLUSH(PENDING_DIRECTORY);
  PENDING = false;
  directory = FAILED_DIRECTORY.c_str();
  SET_SYSTEM_ERROR(FLUSH_ERROR);
  return FLUSH_ERROR.number == 0;
}
