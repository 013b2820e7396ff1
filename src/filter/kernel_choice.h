// The choice among the versions of one kernel (the plain reference and the SIMD ones): the
// versions this processor runs, asked once, in the order of preference, the one to use last.
#pragma once

#include <cstddef>
#include <span>

#include "filter/cpu_features.h"

// A kernel's versions, slowest first. VERSION is an entry of a name and a function.
template <typename VERSION>
struct KERNEL_VERSIONS {
  VERSION versions[3]{};
  std::size_t count = 0;
};

// Only `plain`, where there is no faster version. Kept for the run.
template <typename VERSION>
std::span<const VERSION> VERSIONS_THIS_PROCESSOR_RUNS(const VERSION& plain) {
  static const KERNEL_VERSIONS<VERSION> list{{plain}, 1};
  return {list.versions, list.count};
}

#if defined(__x86_64__)
// `plain`, then `sse2` (every x86-64 processor runs it), then `avx2` when CPU_HAS_AVX2: asked on
// the first call for each kind of VERSION and kept for the run.
template <typename VERSION>
std::span<const VERSION> VERSIONS_THIS_PROCESSOR_RUNS(const VERSION& plain, const VERSION& sse2,
                                                      const VERSION& avx2) {
  static const KERNEL_VERSIONS<VERSION> list = [&] {
    KERNEL_VERSIONS<VERSION> listed{{plain, sse2}, 2};
    if (CPU_HAS_AVX2()) listed.versions[listed.count++] = avx2;
    return listed;
  }();
  return {list.versions, list.count};
}
#endif
