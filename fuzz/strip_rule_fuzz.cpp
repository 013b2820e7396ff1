// The stripper's block loop over an input cut into blocks at arbitrary places, against the rule
// over the whole input at once: the carry of a colour code split across blocks must make the cuts
// invisible, for the dispatched kernel and for the byte-at-a-time reference alike.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filter/strip_block.h"
#include "strip/strip_file.h"
#include "support/byte_rule.h"

namespace {

using KERNEL = int (*)(unsigned char*, int, int&);

[[noreturn]] void FAIL(const char* what, const char* kernel) {
  std::fprintf(stderr, "%s kernel: %s\n", kernel, what);
  std::abort();
}

// Runs the block loop with `kernel` over `input` cut into blocks of `lengths` (then whole blocks).
std::string BLOCK_LOOP(KERNEL kernel, const char* name, const std::string& input,
                       const std::string& lengths, int& advance_delete) {
  std::string kept;
  advance_delete = 0;
  size_t next_length = 0;
  for (size_t at = 0; at < input.size();) {
    int length = STRIP_BLOCK_SIZE;
    if (next_length < lengths.size()) {
      // Two bytes a cut give lengths from 0 to a whole block, each about as likely.
      unsigned value = static_cast<unsigned char>(lengths[next_length]);
      if (next_length + 1 < lengths.size()) {
        value = value << 8 | static_cast<unsigned char>(lengths[next_length + 1]);
      }
      length = static_cast<int>(value % (STRIP_BLOCK_SIZE + 1));
      next_length += 2;
    }
    if (static_cast<size_t>(length) > input.size() - at)
      length = static_cast<int>(input.size() - at);
    // The loop's block buffer, its unused part holding colour-code leads: a kernel that looks
    // past the block's end would take them in.
    unsigned char buffer[STRIP_BLOCK_SIZE];
    std::memset(buffer, 0x03, sizeof buffer);
    std::memcpy(buffer, input.data() + at, static_cast<size_t>(length));
    const int remaining = kernel(buffer, length, advance_delete);
    if (remaining < 0 || remaining > length) FAIL("kept more than the block held", name);
    if (advance_delete != 0 && advance_delete != 1) FAIL("carry is neither 0 nor 1", name);
    kept.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(remaining));
    at += static_cast<size_t>(length);
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  // The cuts come from the end of the data, the input from the rest.
  const std::string lengths = provider.ConsumeBytesAsString(
      provider.ConsumeIntegralInRange<size_t>(0, provider.remaining_bytes() / 2));
  const std::string input = provider.ConsumeRemainingBytesAsString();

  int pending_code = 0;
  const std::string expected = KEPT_BYTES(input, &pending_code);
  const struct {
    KERNEL kernel;
    const char* name;
  } kernels[] = {{STRIP_BLOCK, "dispatched"}, {STRIP_BLOCK_SCALAR, "reference"}};
  for (const auto& k : kernels) {
    int advance_delete = 0;
    if (BLOCK_LOOP(k.kernel, k.name, input, lengths, advance_delete) != expected) {
      FAIL("output differs from the whole-file rule", k.name);
    }
    if (advance_delete != pending_code) FAIL("carry at the end differs from the rule", k.name);
  }
  return 0;
}
