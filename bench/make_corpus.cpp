// vornstrip_corpus: writes one benchmark input (the corpus or a worst case) of a given size.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corpus.h"

namespace {

int USAGE() {
  std::fprintf(stderr, "usage: vornstrip_corpus corpus|all01|all03 SIZE_IN_BYTES OUTPUT\n");
  return 2;
}

// Reads errno, so call it right after the failing call, before anything else can change it.
int FAILED(const char* name) {
  std::fprintf(stderr, "vornstrip_corpus: %s: %s\n", name, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return USAGE();
  INPUT_KIND kind;
  if (!INPUT_KIND_NAMED(argv[1], kind)) return USAGE();
  char* end = nullptr;
  // strtoull reports overflow only through errno, and a success leaves an old value there.
  errno = 0;
  const unsigned long long size = std::strtoull(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || errno != 0) return USAGE();

  const std::vector<unsigned char> input = MAKE_INPUT(kind, size);
  const int fd = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return FAILED(argv[3]);
  // write may take only part of the rest, so `at` moves on by what was taken; a size of 0 skips
  // the loop and leaves an empty file.
  for (std::size_t at = 0; at < input.size();) {
    const ssize_t put = write(fd, input.data() + at, input.size() - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return FAILED(argv[3]);
    at += static_cast<std::size_t>(put);
  }
  // Some file systems report a failed write only at close.
  if (close(fd) != 0) return FAILED(argv[3]);
  return 0;
}
