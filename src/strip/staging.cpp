// Staging: where the output is built, the exclusive creation of the staged file, its copy back
// and its removal, also when an interruption ends the run.
#include "strip/staging.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/interruptions.h"
#include "strip/file_copy.h"
#include "strip/standard_stream.h"
#include "strip/temp_name.h"

const char* TEMP_PATH = nullptr;

namespace {

constexpr const char* NO_STAGING_KEYWORD = "NORAM";
constexpr int SERIAL_COUNT = 65535;

// The staged file being written, for the interruption handler; changed only while interruptions
// are held.
char STAGED_NAME[FILE_NAME_MAX];
std::atomic<bool> STAGED_FILE_ACTIVE = false;
static_assert(std::atomic<bool>::is_always_lock_free, "read by the interruption handler");

bool IS_NO_STAGING_KEYWORD(const char* argument) {
  for (int at = 0;; ++at) {
    const char c = argument[at];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != NO_STAGING_KEYWORD[at]) return false;
    if (c == '\0') return true;
  }
}

bool SAME_FILE(const char* first, const char* second) {
  FILE_IDENTITY a{};
  FILE_IDENTITY b{};
  return FILE_IDENTITY_OF_NAME(first, a) && FILE_IDENTITY_OF_NAME(second, b) && a == b;
}

}  // namespace

const char* STAGING_DIRECTORY(int argc, char** argv, const char* temp_value) {
  return STAGING_DIRECTORY_OF(argc >= 3 ? argv[2] : nullptr, argc >= 4 ? argv[3] : nullptr,
                              temp_value);
}

const char* STAGING_DIRECTORY_OF(const char* output_filename, const char* staging_argument,
                                 const char* temp_value) {
  if (output_filename != nullptr && NAMES_STANDARD_STREAM(output_filename)) return nullptr;
  if (staging_argument != nullptr) {
    return IS_NO_STAGING_KEYWORD(staging_argument) ? nullptr : staging_argument;
  }
  if (temp_value == nullptr) return nullptr;
  while (*temp_value == ' ') ++temp_value;
  return temp_value;
}

void SETUP_STAGING(int argc, char** argv) {
  TEMP_PATH = STAGING_DIRECTORY(argc, argv, FILE_NAME_FROM_ENVIRONMENT("TEMP"));
}

void SETUP_STAGING_OF(const char* output_filename, const char* staging_argument) {
  TEMP_PATH =
      STAGING_DIRECTORY_OF(output_filename, staging_argument, FILE_NAME_FROM_ENVIRONMENT("TEMP"));
}

int CREATE_STAGED_FILE(char (&output_filename2)[FILE_NAME_MAX]) {
  const std::size_t prefix = std::strlen(TEMP_PATH);
  char name[TEMP_NAME_SIZE];
  for (int tried = 0; tried < SERIAL_COUNT; ++tried) {
    NEXT_TEMP_NAME(name);
    // A name taken in the current directory is passed over, as is one taken in the staging
    // directory (the exclusive create below finds that one).
    if (FILE_NAME_EXISTS(name)) continue;
    const std::size_t length = std::strlen(name);
    if (prefix + length >= sizeof output_filename2) return -1;
    std::memcpy(output_filename2, TEMP_PATH, prefix);
    std::memcpy(output_filename2 + prefix, name, length + 1);

    // The staged file's record and the file itself change together.
    HOLD_INTERRUPTIONS();
    const int handle = FILE_CREATE_NEW(output_filename2);
    if (handle >= 0) {
      std::memcpy(STAGED_NAME, output_filename2, prefix + length + 1);
      STAGED_FILE_ACTIVE = true;
    }
    RELEASE_INTERRUPTIONS();
    if (handle >= 0) return handle;
    if (handle != FILE_NAME_TAKEN) return -1;
  }
  return -1;
}

bool COPY_BACK_STAGED_FILE(const char* output_filename2, const char* output_filename) {
  // An interruption in the middle of the copy would leave a cut destination and, with the staged
  // file removed, no whole copy anywhere; so the copy runs to its end first.
  HOLD_INTERRUPTIONS();
  bool copied = true;
  if (SAME_FILE(output_filename2, output_filename)) {
    // The destination is the staged file itself: it is already in place, and only needs the
    // rights of an ordinary new file instead of the staging's private ones.
    FILE_GIVE_ORDINARY_RIGHTS(output_filename2);
  } else {
    copied = FILECOPY(output_filename2, output_filename);
    if (copied) FILE_REMOVE(output_filename2);
  }
  STAGED_FILE_ACTIVE = false;
  RELEASE_INTERRUPTIONS();
  return copied;
}

void DISCARD_STAGED_FILE(const char* output_filename2) {
  HOLD_INTERRUPTIONS();
  FILE_REMOVE(output_filename2);
  STAGED_FILE_ACTIVE = false;
  RELEASE_INTERRUPTIONS();
}

void REMOVE_STAGED_FILE_ON_SIGNAL() {
  if (STAGED_FILE_ACTIVE) FILE_REMOVE(STAGED_NAME);
}
