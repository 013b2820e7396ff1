// The transcript: the window as plain UTF-8 text, for runs with no terminal to draw on.
#pragma once

#include "console/screen_model.h"

// Writes the rows from the first to the last non-blank one to `fd`, each as its glyphs with
// trailing blanks trimmed and ended by "\n"; no escape sequences. Returns false if a write failed.
bool WRITE_TRANSCRIPT(const SCREEN_MODEL& screen, int fd);
