// Whole cache lines copied with stores that go around the processor's caches. A buffer that one
// core fills and another core's write reads is best kept out of the filling core's cache: else
// every line of it, once read over there, must be won back before it is filled again, and that
// costs a round trip between the cores each time, many times the store itself when the two sit on
// different dies.
#pragma once

#include <cstddef>

// The bytes of a cache line; uncached stores work on whole ones.
inline constexpr std::size_t CACHE_LINE = 64;

// True where the stores below go around the caches (x86-64); elsewhere they are plain copies and
// buy nothing.
#if defined(__x86_64__)
inline constexpr bool UNCACHED_STORES_BYPASS = true;
#else
inline constexpr bool UNCACHED_STORES_BYPASS = false;
#endif

// Copies `size` bytes, a multiple of CACHE_LINE, from `lines` to `out`; both aligned to
// CACHE_LINE, not overlapping.
void STORE_LINES_UNCACHED(unsigned char* out, const unsigned char* lines, std::size_t size);

// Makes every uncached store before it seen by other threads before any store after it: called
// before the stored lines are handed to another thread, whatever lock hands them over.
void UNCACHED_STORES_DONE();
