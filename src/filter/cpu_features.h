// What the processor offers beyond the x86-64 baseline, asked once at run time.
#pragma once

// True when the processor and the operating system support AVX2 (and POPCNT, which every AVX2
// processor has): the wide filter kernel may run. Always false off x86-64.
bool CPU_HAS_AVX2();

#if defined(__x86_64__)
// Marks a function compiled for the processors CPU_HAS_AVX2 accepts; call it only after that
// check. The rest of the program stays at the x86-64 baseline.
#define VORNSTRIP_AVX2 __attribute__((target("avx2,popcnt")))
#endif
