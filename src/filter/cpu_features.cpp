// Run-time processor feature checks, so one binary uses AVX2 where it is there and runs anywhere.
#include "filter/cpu_features.h"

bool CPU_HAS_AVX2() {
#if defined(__x86_64__)
  // The check also covers the operating system: it must save the wide registers on a switch.
  __builtin_cpu_init();  // may run before the library's own initialiser, so ask for it here
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}
