// The outputs of a run of several files into one directory (-t), settled before anything is
// opened: each input's base name in the directory, and the refusals of a run that would lose data.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The name an output of `base` (a base name, or a path below the target) gets: `base` itself, or
// with `extension` (".ans") in place of its last part's extension, the part from that part's last
// dot on unless that dot is its first character (".profile" has none), or after it when it has
// none.
std::string OUTPUT_BASE_NAME(const char* base, const char* extension);

// Where the last part of `name` starts, the end of the folders it names (0 when it names none).
std::size_t FOLDERS_END(const std::string& name);

// Sets `outputs` to `directory`/the output name of each of `inputs`, from its name below the
// directory, the part of the input's name from `relative_at` on (a named file's base name, a
// walked one's path: OUTPUT_BASE_NAME with `extension`, null for that name as it is). Returns the
// refusal to show, or an empty text: standard input among the inputs (it has no name), a
// `directory` that is not an existing directory, two inputs that would write the same output, or an
// output that is already there and is, or may be, another of the inputs (through a link, or a
// folder on its way that is one). `seen_missing`, when given, is set for each output the
// planning found no entry of (nor of its folder below the directory).
std::string PLAN_TARGET_OUTPUTS(const char* directory, const std::vector<std::string>& inputs,
                                const std::vector<std::size_t>& relative_at,
                                std::vector<std::string>& outputs, const char* extension = nullptr,
                                std::vector<bool>* seen_missing = nullptr);
