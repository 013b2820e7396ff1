// Comparing byte strings that may be large (a whole output file): a mismatch is told by where
// the two first differ, never by a diff of the whole, which for megabytes grows without bound.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

// Success when `actual` and `expected` hold the same bytes; otherwise a failure that gives both
// lengths, the first offset where they differ, and a few bytes of each around it, escaped:
//   EXPECT_TRUE(SAME_BYTES(READ_FILE(out), expected)) << "what";
::testing::AssertionResult SAME_BYTES(std::string_view actual, std::string_view expected);
