// The row below the bar while a copy back takes long: says where the stripped text is going, so
// that the wait (an interruption put off until the copy ends, say) is not taken for a hang.
#pragma once

#include "strip/staging.h"

// COPY_BACK_STAGED_FILE, with "Copying the stripped text to NAME..." on the row below the bar
// once the copy has taken longer than half a second, even while one write hangs; the row is
// cleared again at its end, so the screen goes on as after a quick copy. `times`, when not null,
// go on the destination after its last byte, as COPY_BACK_STAGED_FILE gives them.
COPY_BACK_RESULT COPY_BACK_SHOWING_ROW(const char* output_filename2, const char* output_filename,
                                       const FILE_TIMES* times = nullptr);
