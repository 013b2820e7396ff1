// The outputs of a run of several files into one directory (-t), settled before anything is
// opened: each input's base name in the directory, and the refusals of a run that would lose data.
#pragma once

#include <string>
#include <vector>

// Sets `outputs` to `directory`/the base name of each of `inputs`. Returns the refusal to show,
// or an empty text: standard input among the inputs (it has no name), a `directory` that is not
// an existing directory, or two inputs that would write the same output.
std::string PLAN_TARGET_OUTPUTS(const char* directory, const std::vector<std::string>& inputs,
                                std::vector<std::string>& outputs);
