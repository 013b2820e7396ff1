// Fuzzes the SIMD filter kernels and line-end translations against the plain ones. The input is
// cut into blocks at lengths taken from its first bytes; every kernel filters the same blocks
// with its own carried advance_delete, and each block's kept bytes and carry must match the
// plain kernel's. The kept bytes then go through every line-end translation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filter/line_ends.h"
#include "filter/strip_kernels.h"

namespace {

void CHECK(bool holds) {
  if (!holds) std::abort();
}

// Filters `size` bytes with `kernel` in a heap block of exactly that size, placed `offset`
// bytes into its allocation, so a write past the block is an error the sanitizer reports.
std::vector<unsigned char> FILTER(STRIP_KERNEL_FUNCTION kernel, const uint8_t* bytes,
                                  std::size_t size, std::size_t offset, int& advance_delete) {
  std::vector<unsigned char> space(offset + size);
  std::memcpy(space.data() + offset, bytes, size);
  const int kept = kernel(space.data() + offset, static_cast<int>(size), advance_delete);
  CHECK(kept >= 0 && static_cast<std::size_t>(kept) <= size);
  return {space.begin() + static_cast<std::ptrdiff_t>(offset),
          space.begin() + static_cast<std::ptrdiff_t>(offset) + kept};
}

// Translates `bytes` with `version` into a heap room of exactly 2 * size bytes.
std::vector<unsigned char> WITH_CR_LF(STORE_CR_LF_FUNCTION version,
                                      const std::vector<unsigned char>& bytes) {
  std::vector<unsigned char> room(2 * bytes.size());
  const unsigned char* end = version(room.data(), bytes.data(), bytes.size());
  CHECK(end >= room.data() && end <= room.data() + room.size());
  room.resize(static_cast<std::size_t>(end - room.data()));
  return room;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // Header: three block lengths from 1 to 512 used in turn, the carry into the first block and
  // the blocks' alignment.
  std::size_t lengths[3];
  for (int at = 0; at < 3; ++at) {
    lengths[at] = 1 + (data[at] | ((data[3] >> at & 1) << 8));
  }
  const int first_carry = data[3] >> 3 & 1;
  const std::size_t offset = data[3] >> 4;
  data += 4;
  size -= 4;

  const auto kernels = STRIP_KERNELS();
  const auto versions = LINE_END_VERSIONS();
  std::vector<int> carries(kernels.size(), first_carry);
  for (std::size_t at = 0, block = 0; at < size; ++block) {
    const std::size_t length = std::min(lengths[block % 3], size - at);
    const std::vector<unsigned char> expected =
        FILTER(kernels[0].function, data + at, length, 0, carries[0]);
    for (std::size_t kernel = 1; kernel < kernels.size(); ++kernel) {
      CHECK(FILTER(kernels[kernel].function, data + at, length, offset, carries[kernel]) ==
            expected);
      CHECK(carries[kernel] == carries[0]);
    }
    const std::vector<unsigned char> stored = WITH_CR_LF(versions[0].function, expected);
    for (std::size_t version = 1; version < versions.size(); ++version) {
      CHECK(WITH_CR_LF(versions[version].function, expected) == stored);
    }
    at += length;
  }
  return 0;
}
