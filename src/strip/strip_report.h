// Telling what became of a file the stripper was given, on the screen and in the failure record.
#pragma once

#include "strip/strip_outcome.h"

// Shows each failure of `outcome` in the order it was met, with its reason line, then what became
// of an output that could not be finished and of the staged file: where the cursor stands when
// nothing was read, below the progress bar once it is drawn.
void REPORT_STRIP_OUTCOME(const STRIP_OUTCOME& outcome);
