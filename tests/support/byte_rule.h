// The byte rule over a whole file at once, in its plainest form: what every kernel, block loop and
// end-to-end output is checked against.
#pragma once

#include <string>

// The bytes the rule keeps of `input`: a 0x03 goes with the byte after it (a final 0x03 goes
// alone), an LF or a byte from 0x10 up stays, any other byte goes. With `pending_code`, sets it to
// 1 when the input ends in a 0x03 still waiting for its code character, 0 otherwise.
std::string KEPT_BYTES(const std::string& input, int* pending_code = nullptr);

// `text` with each LF stored as CR LF.
std::string WITH_CR_LF(const std::string& text);

// The stripper's output for `input`: the kept bytes, each LF as CR LF.
std::string STRIP_MODEL(const std::string& input);
