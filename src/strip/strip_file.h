// The stripper: the block loop that turns an input file into its plain-text copy.
#pragma once

#include <cstdint>

#include "strip/output_form.h"

struct STRIP_OUTCOME;  // strip/strip_outcome.h
struct IN_PLACE_RUN;   // strip/in_place.h

// Strips `input_filename` into `output_filename` with CR LF line ends, then shows its failures
// (REPORT_STRIP_OUTCOME); `form` keeps the colours instead, as ANSI text or an HTML page. "-" as
// the input reads standard input, "-" as the output writes standard output (never staged).
// Returns 1 when CHECK_EXIST gives 0 for a named input, 0 in every other case.
int STRIP_FILE(const char* input_filename, const char* output_filename,
               OUTPUT_FORM form = OUTPUT_FORM::PLAIN);

// STRIP_FILE for an input its caller has checked already, which shows nothing but the progress
// bar: what it met is left in `outcome`, for the caller to have told. `checked_length` is what
// CHECK_EXIST gave for the input (not 0), or anything for standard input, which is never checked.
// The input is then looked at once and opened once. `output_seen_missing`: the caller found no
// entry of the output's name, so a direct output is first made as a new file, with no look at the
// name (one there by now takes the usual way).
void STRIP_CHECKED_FILE(const char* input_filename, const char* output_filename,
                        std::int64_t checked_length, STRIP_OUTCOME& outcome,
                        OUTPUT_FORM form = OUTPUT_FORM::PLAIN, bool output_seen_missing = false);

// -p: each output that is a file gets its input's access and modification times once its last
// byte is written, as they were when the input was opened; standard output, devices and FIFOs are
// left alone. A failure to set them is told, and the output stays whole. Off by default.
extern bool STRIP_PRESERVE_TIMES;
// Strips the named file `filename` in place: its stripped text is written to a new file beside it,
// which then takes its place in one step (see in_place.h), as a file of the run `run`, which
// keeps the files replaced before it. Never staged. Returns 1, with
// `why_not` the reason (0 for an empty file), when it cannot be opened, is empty or is a
// directory, as CHECK_EXIST gives 0; 2, with `stripped_as` the name it was stripped by, for a file
// this run has stripped already by another name (it is not stripped again); 0 in every other
// case, with what it met in `outcome`, as STRIP_CHECKED_FILE leaves it. `form` is a plain form:
// the text, or its glyphs in UTF-8.
int STRIP_IN_PLACE(IN_PLACE_RUN& run, const char* filename, int& why_not, const char*& stripped_as,
                   STRIP_OUTCOME& outcome, OUTPUT_FORM form = OUTPUT_FORM::PLAIN);

// Input bytes per block of the loop; the progress hook is called once per block.
inline constexpr int STRIP_BLOCK_SIZE = 512;

// A block observer: called for each block right after the progress bar's block call, with `count`
// the input bytes read before that block, `total_size` the input's length (-1 for standard input
// whose length shows only at its end) and the cells the bar now has filled.
using STRIP_BLOCK_HOOK_FUNCTION = void (*)(std::int64_t count, std::int64_t total_size,
                                           int status_bar_length);

// The observer the block loop calls, or none (the default). Lets a caller watch the block calls.
extern STRIP_BLOCK_HOOK_FUNCTION STRIP_BLOCK_HOOK;
