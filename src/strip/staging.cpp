// Staging: where the output is built, the exclusive creation of the staged file, its copy back
// and its removal, also when a signal ends the run.
#include "strip/staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "strip/file_copy.h"
#include "strip/temp_name.h"

const char* TEMP_PATH = nullptr;

namespace {

constexpr const char* NO_STAGING_KEYWORD = "NORAM";
constexpr int SERIAL_COUNT = 65535;

// The staged file being written, for the signal handler; empty when there is none.
char STAGED_NAME[PATH_MAX];
volatile sig_atomic_t STAGED_FILE_ACTIVE = 0;

bool IS_NO_STAGING_KEYWORD(const char* argument) {
  for (int at = 0;; ++at) {
    const char c = argument[at];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != NO_STAGING_KEYWORD[at]) return false;
    if (c == '\0') return true;
  }
}

// Blocks the signals that end a run, so that the staged file's record and the file itself change
// together; the returned set restores the mask.
sigset_t BLOCK_ENDING_SIGNALS() {
  sigset_t ending;
  sigset_t previous;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  sigprocmask(SIG_BLOCK, &ending, &previous);
  return previous;
}

void RESTORE_SIGNALS(const sigset_t& previous) {
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool SAME_FILE(const char* first, const char* second) {
  struct stat a {};
  struct stat b {};
  return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

const char* STAGING_DIRECTORY(int argc, char** argv, const char* temp_value) {
  if (argc >= 4) return IS_NO_STAGING_KEYWORD(argv[3]) ? nullptr : argv[3];
  if (temp_value == nullptr) return nullptr;
  while (*temp_value == ' ') ++temp_value;
  return temp_value;
}

void SETUP_STAGING(int argc, char** argv) {
  TEMP_PATH = STAGING_DIRECTORY(argc, argv, std::getenv("TEMP"));
}

int CREATE_STAGED_FILE(char (&output_filename2)[PATH_MAX]) {
  const std::size_t prefix = std::strlen(TEMP_PATH);
  char name[TEMP_NAME_SIZE];
  for (int tried = 0; tried < SERIAL_COUNT; ++tried) {
    NEXT_TEMP_NAME(name);
    // A name taken in the current directory is passed over, as is one taken in the staging
    // directory (the exclusive create below finds that one).
    if (NAME_EXISTS(name)) continue;
    const std::size_t length = std::strlen(name);
    if (prefix + length >= sizeof output_filename2) return -1;
    std::memcpy(output_filename2, TEMP_PATH, prefix);
    std::memcpy(output_filename2 + prefix, name, length + 1);

    const sigset_t previous = BLOCK_ENDING_SIGNALS();
    int fd;
    do {
      fd = open(output_filename2, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      std::memcpy(STAGED_NAME, output_filename2, prefix + length + 1);
      STAGED_FILE_ACTIVE = 1;
    }
    RESTORE_SIGNALS(previous);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool COPY_BACK_STAGED_FILE(const char* output_filename2, const char* output_filename) {
  // A signal in the middle of the copy would leave a cut destination and, with the staged file
  // removed, no whole copy anywhere; so the copy runs to its end first.
  const sigset_t previous = BLOCK_ENDING_SIGNALS();
  bool copied = true;
  if (SAME_FILE(output_filename2, output_filename)) {
    // The destination is the staged file itself: it is already in place, and only needs the
    // rights of an ordinary new file instead of the staging's private ones.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(output_filename2, 0666 & ~mask);
  } else {
    copied = FILECOPY(output_filename2, output_filename);
    if (copied) unlink(output_filename2);
  }
  STAGED_FILE_ACTIVE = 0;
  RESTORE_SIGNALS(previous);
  return copied;
}

void DISCARD_STAGED_FILE(const char* output_filename2) {
  const sigset_t previous = BLOCK_ENDING_SIGNALS();
  unlink(output_filename2);
  STAGED_FILE_ACTIVE = 0;
  RESTORE_SIGNALS(previous);
}

void REMOVE_STAGED_FILE_ON_SIGNAL() {
  if (STAGED_FILE_ACTIVE != 0) unlink(STAGED_NAME);
}
