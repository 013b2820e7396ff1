// The temporary-name rule: "TMP", a serial number, ".$$$".
#pragma once

// Advances the serial (1 to 65535, then 1 again; 0 is never used) and writes the name it gives
// into `name`, which holds at least TEMP_NAME_SIZE bytes. Returns `name`.
inline constexpr int TEMP_NAME_SIZE = 13;  // "TMP65535.$$$" and its NUL
char* NEXT_TEMP_NAME(char* name);
