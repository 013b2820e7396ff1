// FILECOPY: moves the staged output to its destination through one 32768-byte buffer.
#include "strip/file_copy.h"

#include <cstdint>

#include "platform/files.h"

namespace {

constexpr std::size_t COPY_BLOCK_SIZE = 32768;

}  // namespace

bool FILECOPY(const char* input_file, const char* output_file) {
  const int infile = FILE_OPEN_READ(input_file);
  if (infile < 0) return false;
  const int outfile = FILE_CREATE(output_file);
  if (outfile < 0) {
    FILE_CLOSE(infile);
    return false;
  }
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
  if (!FILE_CLOSE(outfile)) copied = false;
  FILE_CLOSE(infile);
  return copied;
}
