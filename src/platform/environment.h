// What the process was started with: the words of its command line and its environment.
#pragma once

// The command line's arguments as UTF-8, the encoding every name in the program is in. POSIX
// systems hand them over as they are; on Windows they are taken again from the UTF-16 command
// line, since `argv` holds them in the ANSI code page. Lasts for the whole run.
char** FILE_NAME_ARGUMENTS(int argc, char** argv);

// The value of the environment variable `name` (matched exactly) as UTF-8, or null when it is not
// defined. Lasts for the whole run.
const char* FILE_NAME_FROM_ENVIRONMENT(const char* name);

// The value of the environment variable `name` as the C library holds it, or null when it is not
// defined: for a setting whose values that matter are plain ASCII (NO_COLOR, TERM).
const char* ENVIRONMENT_SETTING(const char* name);
