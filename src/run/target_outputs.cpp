// The outputs of a run into one directory, and what refuses it.
#include "run/target_outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/file_names.h"
#include "platform/files.h"
#include "run/command_line_messages.h"
#include "run/say_text.h"
#include "screen/failure.h"
#include "strip/standard_stream.h"

std::string OUTPUT_BASE_NAME(const char* base, const char* extension) {
  if (extension == nullptr) return base;
  const char* dot = std::strrchr(base, '.');
  const std::size_t stem =
      dot != nullptr && dot != base ? static_cast<std::size_t>(dot - base) : std::strlen(base);
  return std::string(base, stem) + extension;
}

namespace {

// An output already there that is another input by another name (a link in the directory, an
// input that is a link to an output, one file reached through two mounts or drives) would be
// written over before or after that input is read: the refusal that says so, or an empty text.
// Every existing output is compared with every input whose identity key agrees with its own, or
// is not known; nothing is taken for separate from how its name looks (a link may show as none),
// and the keys, one look at each name, keep a run over many files from comparing all pairs.
std::string OUTPUT_THAT_IS_ANOTHER_INPUT(const std::vector<std::string>& inputs,
                                         const std::vector<std::string>& outputs) {
  std::unordered_multimap<std::uint64_t, std::size_t> inputs_by_key;
  std::vector<std::size_t> inputs_unknown;
  for (std::size_t j = 0; j < inputs.size(); j++) {
    std::uint64_t key = 0;
    const FILE_KEY_LOOK look = FILE_IDENTITY_KEY(inputs[j].c_str(), key);
    if (look == FILE_KEY_LOOK::KNOWN) inputs_by_key.emplace(key, j);
    if (look == FILE_KEY_LOOK::UNKNOWN) inputs_unknown.push_back(j);
  }
  for (std::size_t i = 0; i < outputs.size(); i++) {
    std::uint64_t key = 0;
    const FILE_KEY_LOOK look = FILE_IDENTITY_KEY(outputs[i].c_str(), key);
    if (look == FILE_KEY_LOOK::NOWHERE) continue;
    std::vector<std::size_t> candidates = inputs_unknown;
    if (look == FILE_KEY_LOOK::UNKNOWN) {
      for (std::size_t j = 0; j < inputs.size(); j++) candidates.push_back(j);
    } else {
      const auto [first, last] = inputs_by_key.equal_range(key);
      for (auto at = first; at != last; ++at) candidates.push_back(at->second);
    }
    std::sort(candidates.begin(), candidates.end());
    for (const std::size_t j : candidates) {
      if (j == i) continue;
      if (FILE_SAMENESS_OF_NAMES(outputs[i].c_str(), inputs[j].c_str()) !=
          FILE_SAMENESS::DIFFERENT) {
        return SAY_TEXT(OUTPUT_IS_ANOTHER_INPUT_MESSAGE, outputs[i].c_str(), inputs[i].c_str(),
                        inputs[j].c_str());
      }
    }
  }
  return {};
}

}  // namespace

std::string PLAN_TARGET_OUTPUTS(const char* directory, const std::vector<std::string>& inputs,
                                std::vector<std::string>& outputs, const char* extension) {
  for (const std::string& input : inputs) {
    if (NAMES_STANDARD_STREAM(input.c_str())) {
      return SAY_TEXT(STANDARD_INPUT_IN_TARGET_MESSAGE, directory);
    }
  }
  if (!FILE_NAME_IS_DIRECTORY(directory)) {
    // A name that leads nowhere, or cannot be followed, is no directory either; the system says
    // which it is ("No such file or directory").
    if (errno == ENOTDIR) return SAY_TEXT(NOT_A_DIRECTORY_MESSAGE, directory);
    return SAY_TEXT(TARGET_FAILURE_MESSAGE, directory, SYSTEM_REASON_LINE(errno).c_str());
  }
  // Every output is in the one directory, so two outputs are one file exactly when their base
  // names are one name. An input that is another's output is found so too: its own output has
  // that name, since the extension put in place of its own is the one it already has.
  std::vector<std::string> bases;
  for (const std::string& input : inputs) {
    bases.push_back(OUTPUT_BASE_NAME(FILE_BASE_NAME(input.c_str()), extension));
  }
  for (std::size_t i = 0; i < inputs.size(); i++) {
    for (std::size_t j = 0; j < i; j++) {
      if (FILE_BASE_NAMES_EQUAL(bases[i].c_str(), bases[j].c_str())) {
        return SAY_TEXT(SAME_OUTPUT_MESSAGE, inputs[j].c_str(), inputs[i].c_str(),
                        FILE_NAME_IN_DIRECTORY(directory, bases[i].c_str()).c_str());
      }
    }
  }
  outputs.clear();
  for (const std::string& base : bases) {
    outputs.push_back(FILE_NAME_IN_DIRECTORY(directory, base.c_str()));
  }
  return OUTPUT_THAT_IS_ANOTHER_INPUT(inputs, outputs);
}
