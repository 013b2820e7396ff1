// FILECOPY: moves the staged output to its destination through one 32768-byte buffer.
#include "strip/file_copy.h"

#include <cstdint>

#include "platform/files.h"
#include "strip/incomplete_output.h"

namespace {

constexpr std::size_t COPY_BLOCK_SIZE = 32768;

}  // namespace

COPY_RESULT FILECOPY(int infile, const char* output_file) {
  // The copy reads what was written through the handle, whatever its name leads to by now.
  if (!FILE_REWIND(infile)) return {false, false};
  const int outfile = FILE_CREATE(output_file);
  if (outfile < 0) return {false, false};
  WATCH_OUTPUT(output_file, outfile);
  unsigned char buffer[COPY_BLOCK_SIZE];
  bool copied = true;
  for (;;) {
    // Read to the end rather than stop at the first short block, so an interrupted read cannot
    // end the copy early.
    const std::int64_t bytes_read = FILE_READ_SOME(infile, buffer, sizeof buffer);
    if (bytes_read == 0) break;
    if (bytes_read < 0 || !FILE_WRITE_ALL(outfile, buffer, static_cast<std::size_t>(bytes_read))) {
      copied = false;
      break;
    }
  }
  // The close may be the first to tell that the bytes never arrived: the check of what the name
  // leads to needs the handle, so it is kept for that until the close has spoken.
  const int kept = FILE_DUPLICATE(outfile);
  WATCH_OUTPUT(output_file, kept);
  if (!FILE_CLOSE(outfile)) copied = false;
  bool removed = false;
  if (!copied && kept >= 0) removed = REMOVE_INCOMPLETE_OUTPUT(output_file, kept);
  WATCH_OUTPUT(nullptr, -1);
  if (kept >= 0) FILE_CLOSE(kept);
  return {copied, removed};
}
