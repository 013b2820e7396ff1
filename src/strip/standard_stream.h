// The name that stands for a standard stream: "-" as the input is standard input, "-" as the
// output standard output.
#pragma once

#include <cstring>

inline constexpr char STANDARD_STREAM_NAME[] = "-";

// True when `name` stands for standard input or output rather than naming a file.
inline bool NAMES_STANDARD_STREAM(const char* name) {
  return std::strcmp(name, STANDARD_STREAM_NAME) == 0;
}
