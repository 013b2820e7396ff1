// A ceiling on the memory a test process may take for its data (RLIMIT_DATA: its heap and other
// private writable memory), so that a runaway, such as a comparison that builds a diff of two
// large strings, ends in its own test as a failed allocation, named by the test, instead of
// filling the machine until the kernel kills whatever it picks. The processes a test starts (the
// program, Wine, the HTML readers) inherit it: far more than any of them takes. The sanitizer
// builds are left without it: their shadow memory is reserved as data, at many times its size.
#include <sys/resource.h>

#include <cstdio>

namespace {

// A sixth of the smallest machine the suite runs on, and far more than any test takes.
constexpr rlim_t DATA_LIMIT = rlim_t{4} << 30;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// Set before main, so every test of the binary runs under it.
[[maybe_unused]] const bool LIMITED = [] {
  if (SANITIZED) return false;
  rlimit limit{};
  if (getrlimit(RLIMIT_DATA, &limit) != 0) return false;
  // Only ever lowered: a smaller limit set from outside stands.
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= DATA_LIMIT) return true;
  limit.rlim_cur = DATA_LIMIT;
  if (setrlimit(RLIMIT_DATA, &limit) != 0) {
    std::fprintf(stderr, "warning: the tests' memory limit could not be set\n");
    return false;
  }
  return true;
}();

}  // namespace
