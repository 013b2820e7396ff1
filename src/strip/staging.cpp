// Staging: where the output is built, the exclusive creation of the staged file, its copy back
// and its removal, also when an interruption ends the run.
#include "strip/staging.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/environment.h"
#include "platform/handler_shared.h"
#include "platform/interruptions.h"
#include "platform/system_error.h"
#include "strip/file_copy.h"
#include "strip/standard_stream.h"
#include "strip/temp_name.h"

const char* TEMP_PATH = nullptr;

namespace {

constexpr const char* NO_STAGING_KEYWORD = "NORAM";
constexpr int SERIAL_COUNT = 65535;

// The staged file being written, for the interruption handler (platform/handler_shared.h); changed
// only while interruptions are held. COPYING is set while the copy back runs: the staged file is
// then the one whole copy.
char STAGED_NAME[FILE_NAME_MAX];
HANDLER_SHARED<bool> STAGED_FILE_ACTIVE = false;
HANDLER_SHARED<bool> COPYING = false;

// What the copy back that has just ended left, for an interruption put off until its end: the
// output whole, or the staged file kept after a failure; COPIED_TO names the destination.
enum COPY_BACK_END : int { NOT_ENDING, OUTPUT_WHOLE, STAGED_KEPT };
HANDLER_SHARED<int> COPY_BACK_ENDED = NOT_ENDING;
HANDLER_SHARED<const char*> COPIED_TO = nullptr;

// The staging's own handle of the staged file, open from its creation to the end of the copy
// back: the copy reads through it, never through the name, which others may have changed.
HANDLER_SHARED<int> STAGED_HANDLE = -1;

// What the interruption's removal of the staged file came to, for its note.
HANDLER_SHARED<STAGED_FILE_FATE> FATE_ON_SIGNAL = STAGED_FILE_FATE::REMOVED;

bool IS_NO_STAGING_KEYWORD(const char* argument) {
  for (int at = 0;; ++at) {
    const char c = argument[at];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != NO_STAGING_KEYWORD[at]) return false;
    if (c == '\0') return true;
  }
}

// After the copy back: removes the staged file's name while it still leads to the file (never a
// file planted under it), and tells what became of it.
STAGED_FILE_FATE SETTLE_STAGED_FILE(const char* output_filename2, bool copied) {
  if (FILE_ENTRY_IS(output_filename2, STAGED_HANDLE)) {
    if (copied && FILE_REMOVE(output_filename2)) return STAGED_FILE_FATE::REMOVED;
    return STAGED_FILE_FATE::LEFT;
  }
  return FILE_HAS_A_NAME(STAGED_HANDLE) ? STAGED_FILE_FATE::NOT_AT_NAME : STAGED_FILE_FATE::REMOVED;
}

// Removes the staged file's name while it still leads to the file, and tells what became of it.
// Async-signal-safe.
STAGED_FILE_FATE REMOVE_STAGED_FILE(const char* output_filename2) {
  return SETTLE_STAGED_FILE(output_filename2, true);
}

void CLOSE_STAGED_HANDLE() {
  if (STAGED_HANDLE >= 0) FILE_CLOSE(STAGED_HANDLE);
  STAGED_HANDLE = -1;
}

}  // namespace

const char* STAGING_DIRECTORY(int argc, char** argv, const char* temp_value) {
  return STAGING_DIRECTORY_OF(argc >= 3 ? argv[2] : nullptr, argc >= 4 ? argv[3] : nullptr,
                              temp_value);
}

const char* STAGING_DIRECTORY_OF(const char* output_filename, const char* staging_argument,
                                 const char* temp_value) {
  const char* chosen = nullptr;
  if (staging_argument != nullptr) {
    chosen = IS_NO_STAGING_KEYWORD(staging_argument) ? nullptr : staging_argument;
  } else if (temp_value != nullptr) {
    while (*temp_value == ' ') ++temp_value;
    chosen = temp_value;
  }
  // A stream or a device takes the bytes as they come: there is no file to build first and copy
  // back, and a copy back into a FIFO nobody reads would never end. Looked at only when staging
  // is chosen, so that an unstaged run over many files asks nothing of the output here.
  if (chosen != nullptr && output_filename != nullptr &&
      (NAMES_STANDARD_STREAM(output_filename) || FILE_IS_SPECIAL(output_filename))) {
    return nullptr;
  }
  return chosen;
}

void SETUP_STAGING(int argc, char** argv) {
  TEMP_PATH = STAGING_DIRECTORY(argc, argv, FILE_NAME_FROM_ENVIRONMENT("TEMP"));
}

void SETUP_STAGING_OF(const char* output_filename, const char* staging_argument) {
  TEMP_PATH =
      STAGING_DIRECTORY_OF(output_filename, staging_argument, FILE_NAME_FROM_ENVIRONMENT("TEMP"));
}

int CREATE_STAGED_FILE(char (&output_filename2)[FILE_NAME_MAX]) {
  // A staging value naming a directory is that directory, with or without its separator.
  const bool separated = FILE_NAME_NEEDS_SEPARATOR(TEMP_PATH);
  const std::size_t path_length = std::strlen(TEMP_PATH);
  const std::size_t prefix = path_length + (separated ? 1 : 0);
  char name[TEMP_NAME_SIZE];
  for (int tried = 0; tried < SERIAL_COUNT; ++tried) {
    NEXT_TEMP_NAME(name);
    // A name taken in the current directory is passed over, as is one taken in the staging
    // directory (the exclusive create below finds that one).
    if (FILE_NAME_EXISTS(name)) continue;
    const std::size_t length = std::strlen(name);
    if (prefix + length >= sizeof output_filename2) {
      SYSTEM_ERROR_ALONE(ENAMETOOLONG);
      return -1;
    }
    std::memcpy(output_filename2, TEMP_PATH, path_length);
    if (separated) output_filename2[path_length] = FILE_NAME_SEPARATOR;
    std::memcpy(output_filename2 + prefix, name, length + 1);

    // The staged file's record and the file itself change together.
    HOLD_INTERRUPTIONS();
    const int handle = FILE_CREATE_NEW(output_filename2);
    const int writer = handle >= 0 ? FILE_DUPLICATE(handle) : -1;
    if (writer >= 0) {
      std::memcpy(STAGED_NAME, output_filename2, prefix + length + 1);
      STAGED_HANDLE = handle;
      STAGED_FILE_ACTIVE = true;
    } else if (handle >= 0) {
      // The reason told is the failed duplicate's, not what the clean-up leaves in errno.
      const SYSTEM_ERROR error = LAST_SYSTEM_ERROR();
      FILE_CLOSE(handle);
      FILE_REMOVE(output_filename2);
      SET_SYSTEM_ERROR(error);
    }
    RELEASE_INTERRUPTIONS();
    if (writer >= 0) return writer;
    if (handle != FILE_NAME_TAKEN) return -1;
  }
  SYSTEM_ERROR_ALONE(EEXIST);  // every serial is taken
  return -1;
}

COPY_BACK_RESULT COPY_BACK_STAGED_FILE(const char* output_filename2, const char* output_filename,
                                       const FILE_TIMES* times) {
  // An interruption in the middle of the copy would leave a cut destination and, with the staged
  // file removed, no whole copy anywhere; so the copy runs to its end first. A second one ends
  // the run at once, the staged file kept.
  DEFER_INTERRUPTIONS();
  COPYING = true;
  COPY_BACK_RESULT result{{true, false, {}, false}, STAGED_FILE_FATE::REMOVED};
  // The destination may be the staged file itself (an empty staging text and the output
  // TMP1.$$$). Only one known to be another is copied to: creating it would cut the staged file,
  // the one whole copy, before a byte of it is read.
  SET_SYSTEM_ERROR({});
  const FILE_SAMENESS destination = FILE_SAMENESS_OF_NAME(STAGED_HANDLE, output_filename);
  const SYSTEM_ERROR look_error = LAST_SYSTEM_ERROR();
  if (destination == FILE_SAMENESS::SAME) {
    // It is already in place, and only needs the rights of an ordinary new file instead of the
    // staging's private ones.
    FILE_GIVE_ORDINARY_RIGHTS(output_filename);
    if (times != nullptr && !FILE_SET_TIMES(STAGED_HANDLE, *times))
      result.copy.times_error = LAST_SYSTEM_ERROR();
  } else if (destination == FILE_SAMENESS::POSSIBLY_SAME) {
    result.copy = {false, false, look_error, true};
    result.staged = SETTLE_STAGED_FILE(output_filename2, false);
  } else {
    result.copy = FILECOPY(STAGED_HANDLE, output_filename, times);
    result.staged = SETTLE_STAGED_FILE(output_filename2, result.copy.copied);
  }
  HOLD_INTERRUPTIONS();
  CLOSE_STAGED_HANDLE();
  STAGED_FILE_ACTIVE = false;
  COPYING = false;
  COPIED_TO = output_filename;
  COPY_BACK_ENDED = result.copy.copied                        ? OUTPUT_WHOLE
                    : result.staged == STAGED_FILE_FATE::LEFT ? STAGED_KEPT
                                                              : NOT_ENDING;
  RELEASE_INTERRUPTIONS();
  END_DEFERRAL();
  COPY_BACK_ENDED = NOT_ENDING;
  return result;
}

STAGED_FILE_FATE DISCARD_STAGED_FILE(const char* output_filename2) {
  HOLD_INTERRUPTIONS();
  const STAGED_FILE_FATE fate = REMOVE_STAGED_FILE(output_filename2);
  CLOSE_STAGED_HANDLE();
  STAGED_FILE_ACTIVE = false;
  RELEASE_INTERRUPTIONS();
  return fate;
}

const char* FINISH_STAGING_ON_SIGNAL() {
  if (!STAGED_FILE_ACTIVE) return COPY_BACK_ENDED == STAGED_KEPT ? STAGED_NAME : nullptr;
  // In the copy back the staged file is the one whole copy: it stays, and the user is told.
  if (COPYING) return STAGED_NAME;
  FATE_ON_SIGNAL = REMOVE_STAGED_FILE(STAGED_NAME);
  return nullptr;
}

const char* STAGED_FILE_LEFT_ON_SIGNAL(bool& at_name) {
  const STAGED_FILE_FATE fate = FATE_ON_SIGNAL;
  at_name = fate == STAGED_FILE_FATE::LEFT;
  return fate == STAGED_FILE_FATE::REMOVED ? nullptr : STAGED_NAME;
}

const char* COPIED_OUTPUT_ON_SIGNAL() {
  return COPY_BACK_ENDED == OUTPUT_WHOLE ? COPIED_TO.load() : nullptr;
}
