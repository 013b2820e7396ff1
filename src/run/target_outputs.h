// The outputs of a run of several files into one directory (-t), settled before anything is
// opened: each input's base name in the directory, and the refusals of a run that would lose data.
#pragma once

#include <string>
#include <vector>

// The base name an output of `base` gets: `base` itself, or with `extension` (".ans") in place of
// its own extension, the part from its last dot on unless that dot is its first character
// (".profile" has none), or after it when it has none.
std::string OUTPUT_BASE_NAME(const char* base, const char* extension);

// Sets `outputs` to `directory`/the output base name of each of `inputs` (OUTPUT_BASE_NAME with
// `extension`, null for the input's base name as it is). Returns the refusal to show, or an empty
// text: standard input among the inputs (it has no name), a `directory` that is not an existing
// directory, two inputs that would write the same output, or an output that is already there and
// is, or may be, another of the inputs (through a link).
std::string PLAN_TARGET_OUTPUTS(const char* directory, const std::vector<std::string>& inputs,
                                std::vector<std::string>& outputs, const char* extension = nullptr);
