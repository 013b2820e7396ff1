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

// Tries of a taken temporary name before the creation is given up.
constexpr int TEMPORARY_NAME_TRIES = 100;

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
int CREATE_TEMPORARY(IN_PLACE_RUN& run, const std::string& directory,
                     char (&temporary)[FILE_NAME_MAX]) {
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
    at = PUT_NUMBER(at, ++run.serial);
    std::copy(SUFFIX, SUFFIX + sizeof SUFFIX, at);
    const int handle = FILE_CREATE_NEW(temporary);
    if (handle != FILE_NAME_TAKEN) return handle;
  }
  SYSTEM_ERROR_ALONE(EEXIST);  // every name tried is taken
  return -1;
}

void FLUSH(IN_PLACE_RUN& run, const std::string& directory) {
  const char* flushed = directory.empty() ? "." : directory.c_str();
  if (FILE_FLUSH_DIRECTORY(flushed) || run.flush_error.number != 0) return;
  run.flush_error = LAST_SYSTEM_ERROR();
  run.failed_directory = flushed;
}

}  // namespace

std::size_t IDENTITY_HASH::operator()(const FILE_IDENTITY& identity) const {
  return std::hash<std::uint64_t>()(identity.index * 0x9E3779B97F4A7C15u ^ identity.volume);
}

IN_PLACE_FAILURE IN_PLACE_LOOK(IN_PLACE_RUN& run, const char* name, int input_handle,
                               bool through_link, std::int64_t& length, int& why_not,
                               const char*& stripped_as) {
  FILE_REPLACED& original = run.original;
  length = 0;
  why_not = 0;
  stripped_as = nullptr;
  if (!FILE_REPLACED_OF(input_handle, name, original)) {
    return {OUTPUT_OPEN_FAILED_MESSAGE, name, LAST_SYSTEM_ERROR()};
  }
  if (const auto earlier = run.replaced.find(original.identity); earlier != run.replaced.end()) {
    stripped_as = earlier->second.c_str();
    return {nullptr, nullptr, {}};
  }
  if (original.kind == FILE_KIND::DIRECTORY) {
    why_not = EISDIR;  // as a run of one file says it
    return {nullptr, nullptr, {}};
  }
  if (original.kind != FILE_KIND::REGULAR) return {IN_PLACE_NOT_REGULAR_MESSAGE, nullptr, {}};
  // A new file at one of its names would part that name from the others.
  if (original.links > 1) return {IN_PLACE_LINKED_MESSAGE, nullptr, {}};
  // A file this user may not write is not written by another way round.
  if (original.write_error != 0)
    return {OUTPUT_OPEN_FAILED_MESSAGE, name, {original.write_error, 0}};
  // A name that is the file's own entry is used as it is; one that is a link is followed, so
  // that the link stays and its target is replaced.
  if (!through_link) {
    if (std::strlen(name) >= sizeof run.target)
      return {OUTPUT_OPEN_FAILED_MESSAGE, name, {ENAMETOOLONG, 0}};
    std::strcpy(run.target, name);
  } else if (!FILE_REAL_NAME(name, input_handle, run.target)) {
    return {OUTPUT_OPEN_FAILED_MESSAGE, name, LAST_SYSTEM_ERROR()};
  }
  length = original.length;
  run.name = name;
  return {nullptr, nullptr, {}};
}

IN_PLACE_FAILURE IN_PLACE_CREATE(IN_PLACE_RUN& run, char (&temporary)[FILE_NAME_MAX], int& handle) {
  temporary[0] = '\0';
  handle = CREATE_TEMPORARY(run, DIRECTORY_OF(run.target), temporary);
  if (handle < 0) {
    return {OUTPUT_OPEN_FAILED_MESSAGE, temporary[0] != '\0' ? temporary : run.target,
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

IN_PLACE_FAILURE IN_PLACE_REPLACE(IN_PLACE_RUN& run, const char* temporary, int& temporary_handle,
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
  if (!FILE_SETTLE_REPLACEMENT(temporary_handle, run.original, replacement)) {
    failure = {WRITE_FAILED_MESSAGE, temporary, LAST_SYSTEM_ERROR()};
  }
  // The rename and the end of the watch are one step for an interruption: before it the
  // temporary file is removed, after it the file is whole.
  HOLD_INTERRUPTIONS();
  if (failure.message == nullptr && !FILE_ENTRY_HAS_IDENTITY(run.target, run.original.identity)) {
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
  if (failure.message == nullptr && !FILE_REPLACE(temporary, run.target)) {
    failure = {IN_PLACE_REPLACE_FAILED_MESSAGE, run.target, LAST_SYSTEM_ERROR()};
    left = REMOVE_TEMPORARY(temporary);
  }
  RELEASE_INTERRUPTIONS();
  if (failure.message != nullptr) return failure;

  // A later name of this file reaches the new file.
  if (replacement != FILE_IDENTITY{0, 0}) run.replaced.emplace(replacement, run.name);
  std::string directory = DIRECTORY_OF(run.target);
  if (run.pending && directory != run.pending_directory) FLUSH(run, run.pending_directory);
  run.pending_directory = std::move(directory);
  run.pending = true;
  return failure;
}

bool IN_PLACE_FLUSH_DIRECTORY(IN_PLACE_RUN& run, const char*& directory) {
  if (run.pending) FLUSH(run, run.pending_directory);
  run.pending = false;
  directory = run.failed_directory.c_str();
  SET_SYSTEM_ERROR(run.flush_error);
  return run.flush_error.number == 0;
}
