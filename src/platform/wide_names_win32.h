// Windows only: the program's names and texts are UTF-8; the system's wide calls take UTF-16.
#pragma once

#include <cstddef>
#include <string>

// Room for a name FILE_NAME_MAX bytes of UTF-8 can hold: never more UTF-16 units than bytes.
inline constexpr std::size_t WIDE_NAME_MAX = 4096;

// Converts the NUL-terminated UTF-8 `name` into `wide`. False (and errno set) when it is not
// valid UTF-8 or does not fit.
bool WIDE_NAME(const char* name, wchar_t (&wide)[WIDE_NAME_MAX]);

// The UTF-8 text of the NUL-terminated UTF-16 `wide`; empty when it cannot be converted.
std::string UTF8_OF(const wchar_t* wide);
