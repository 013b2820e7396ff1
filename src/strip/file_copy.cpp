// FILECOPY: moves the staged output to its destination through one 32768-byte buffer.
#include "strip/file_copy.h"

#include <cerrno>
#include <cstdint>

#include "platform/files.h"
#include "platform/interruptions.h"
#include "strip/incomplete_output.h"

namespace {

constexpr std::size_t COPY_BLOCK_SIZE = 32768;

}  // namespace

COPY_RESULT FILECOPY(int infile, const char* output_file, const FILE_TIMES* times) {
  // The copy reads what was written through the handle, whatever its name leads to by now.
  if (!FILE_REWIND(infile)) return {false, false, LAST_SYSTEM_ERROR(), false};
  const int outfile = FILE_CREATE(output_file);
  if (outfile < 0) return {false, false, LAST_SYSTEM_ERROR(), true};
  WATCH_OUTPUT(output_file, outfile);
  unsigned char buffer[COPY_BLOCK_SIZE];
  COPY_RESULT result{true, false, {}, false};
  for (;;) {
    // Read to the end rather than stop at the first short block, so an interrupted read cannot
    // end the copy early.
    const std::int64_t bytes_read = FILE_READ_SOME(infile, buffer, sizeof buffer);
    if (bytes_read == 0) break;
    if (bytes_read < 0) {
      result = {false, false, LAST_SYSTEM_ERROR(), false};
      break;
    }
    if (!FILE_WRITE_ALL(outfile, buffer, static_cast<std::size_t>(bytes_read))) {
      result = {false, false, LAST_SYSTEM_ERROR(), true};
      break;
    }
  }
  // The close may be the first to tell that the bytes never arrived: the check of what the name
  // leads to needs the handle, so it is kept for that until the close has spoken.
  const int kept = FILE_DUPLICATE(outfile);
  WATCH_OUTPUT(output_file, kept);
  if (!FILE_CLOSE(outfile) && result.copied) result = {false, false, LAST_SYSTEM_ERROR(), true};
  // Held, so that an interruption's removal of the same output never runs beside this one.
  HOLD_INTERRUPTIONS();
  if (!result.copied && kept >= 0) {
    result.destination = REMOVE_WATCHED_OUTPUT();
    result.destination_removed = result.destination.fate == INCOMPLETE_FATE::REMOVED;
  }
  WATCH_OUTPUT(nullptr, -1);
  RELEASE_INTERRUPTIONS();
  // Once every byte is in and the writing handle closed, so that nothing moves them again (under
  // Wine the close of the writing handle moves the access time); the copy is whole either way.
  if (result.copied && times != nullptr) {
    if (kept < 0) {
      result.times_error = {EBADF, 0};
    } else if (!FILE_SET_TIMES(kept, *times)) {
      result.times_error = LAST_SYSTEM_ERROR();
    }
  }
  if (kept >= 0) FILE_CLOSE(kept);
  return result;
}
