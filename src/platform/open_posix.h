// The one open of the POSIX layer: every file and the terminal are opened through it.
#pragma once

#include <sys/types.h>

// Opens `name` with `flags` (never inherited by a child, never becoming the controlling
// terminal), trying again when a signal handler interrupted the open. -1 on failure (errno set).
int OPEN_RETRYING(const char* name, int flags, mode_t mode = 0);
