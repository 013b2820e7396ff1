// The output side of the file layer: LF to CR LF translation into a buffer, and full writes.
#include "strip/output_file.h"

#include "filter/line_ends.h"
#include "platform/files.h"

namespace {

bool FLUSH(OUTPUT_FILE& file) {
  if (file.failed) return false;
  if (!FILE_WRITE_ALL(file.fd, file.buffer, file.used)) {
    file.failed = true;
    return false;
  }
  file.used = 0;
  return true;
}

}  // namespace

bool OUTPUT_OPEN(OUTPUT_FILE& file, const char* name) {
  file.used = 0;
  file.failed = false;
  file.fd = FILE_CREATE(name);
  return file.fd >= 0;
}

void OUTPUT_ADOPT(OUTPUT_FILE& file, int fd) {
  file.used = 0;
  file.failed = false;
  file.fd = fd;
}

bool OUTPUT_WRITE(OUTPUT_FILE& file, const unsigned char* bytes, std::size_t size) {
  if (file.failed) return false;
  constexpr std::size_t piece_limit = OUTPUT_BUFFER_SIZE / 2;
  while (size > 0) {
    const std::size_t piece = size < piece_limit ? size : piece_limit;
    if (OUTPUT_BUFFER_SIZE - file.used < 2 * piece && !FLUSH(file)) return false;
    file.used =
        static_cast<std::size_t>(STORE_CR_LF(file.buffer + file.used, bytes, piece) - file.buffer);
    bytes += piece;
    size -= piece;
  }
  return true;
}

bool OUTPUT_CLOSE(OUTPUT_FILE& file) {
  if (file.fd < 0) return true;
  bool written = FLUSH(file);
  if (!FILE_CLOSE(file.fd)) written = false;
  file.fd = -1;
  file.used = 0;
  return written;
}
