// vornstrip_write_floor: writes a given number of bytes to a new file from one buffer, in writes
// of the output layer's buffer size through the file layer's own calls, and nothing else: the
// least any program that writes that output can take, since every output byte is written once.
//
// usage: vornstrip_write_floor SIZE_IN_BYTES OUTPUT
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "strip/output_file.h"

namespace {

// The one buffer, as large as one of the output layer's, its pages touched before the first write
// so that the writes alone are measured.
alignas(4096) unsigned char BUFFER[OUTPUT_BUFFER_SIZE];

int USAGE() {
  std::fprintf(stderr, "usage: vornstrip_write_floor SIZE_IN_BYTES OUTPUT\n");
  return 2;
}

int FAILED(const char* name) {
  std::fprintf(stderr, "vornstrip_write_floor: %s: %s\n", name, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return USAGE();
  char* end = nullptr;
  errno = 0;
  unsigned long long left = std::strtoull(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || errno != 0) return USAGE();

  for (std::size_t i = 0; i < sizeof BUFFER; ++i)
    BUFFER[i] = i % 72 == 70 ? '\r' : i % 72 == 71 ? '\n' : 'a';
  const int fd = FILE_CREATE(argv[2]);
  if (fd < 0) return FAILED(argv[2]);
  while (left > 0) {
    const std::size_t piece = left < sizeof BUFFER ? static_cast<std::size_t>(left) : sizeof BUFFER;
    if (!FILE_WRITE_ALL(fd, BUFFER, piece)) return FAILED(argv[2]);
    left -= piece;
  }
  if (!FILE_CLOSE(fd)) return FAILED(argv[2]);
  return 0;
}
