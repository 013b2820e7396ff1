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
  // Only the last part has the extension: a dot in a folder's name is no part of it.
  const char* last = FILE_BASE_NAME(base);
  const char* dot = std::strrchr(last, '.');
  const std::size_t stem =
      dot != nullptr && dot != last ? static_cast<std::size_t>(dot - base) : std::strlen(base);
  return std::string(base, stem) + extension;
}

std::size_t FOLDERS_END(const std::string& name) {
  return static_cast<std::size_t>(FILE_BASE_NAME(name.c_str()) - name.c_str());
}

namespace {

// The first two inputs, in their order, whose outputs are one name to the system (-1 for none):
// the one that comes second as `second`, the earlier of its group as `first`. Sorted rather than
// compared pair by pair, so that a tree of thousands of files costs thousands of compares.
bool FIRST_SAME_OUTPUT(const std::vector<std::string>& names, std::size_t& first,
                       std::size_t& second) {
  std::vector<std::size_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&names](std::size_t a, std::size_t b) {
    return FILE_NAMES_ORDER(names[a].c_str(), names[b].c_str()) < 0;
  });
  bool found = false;
  for (std::size_t at = 1; at < order.size(); at++) {
    // Within a group of one name the order of the inputs stands: its first two are its earliest.
    if (FILE_NAMES_ORDER(names[order[at - 1]].c_str(), names[order[at]].c_str()) != 0) continue;
    if (at >= 2 && FILE_NAMES_ORDER(names[order[at - 2]].c_str(), names[order[at]].c_str()) == 0) {
      continue;
    }
    if (!found || order[at] < second) {
      first = order[at - 1];
      second = order[at];
      found = true;
    }
  }
  return found;
}

// An output already there that is another input by another name (a link in the directory, an
// input that is a link to an output, a folder of the target that leads into a tree, one file
// reached through two mounts or drives) would be written over before or after that input is read:
// the refusal that says so, or an empty text. Every existing output is compared with every input
// whose identity key agrees with its own, or is not known; nothing is taken for separate from how
// its name looks (a link may show as none), and the keys, one look at each name, keep a run over
// many files from comparing all pairs. Outputs in a folder below the directory that is not there
// yet are not there either: a fresh target costs a look at each folder, and the inputs are looked
// at only once an output is there.
std::string OUTPUT_THAT_IS_ANOTHER_INPUT(std::size_t below, const std::vector<std::string>& inputs,
                                         const std::vector<std::string>& outputs,
                                         std::vector<bool>* seen_missing) {
  if (seen_missing != nullptr) seen_missing->assign(outputs.size(), false);
  std::unordered_multimap<std::uint64_t, std::size_t> inputs_by_key;
  std::vector<std::size_t> inputs_unknown;
  bool inputs_looked_at = false;
  // Walked outputs of one folder come one after the other, so the last folder is kept.
  std::string folder;
  bool folder_there = true;
  for (std::size_t i = 0; i < outputs.size(); i++) {
    const std::size_t end = FOLDERS_END(outputs[i]);
    const bool in_folder = end > below;
    if (in_folder && (folder.size() != end || outputs[i].compare(0, end, folder) != 0)) {
      folder.assign(outputs[i], 0, end);
      folder_there = FILE_NAME_EXISTS(folder.c_str());
    }
    std::uint64_t key = 0;
    const FILE_KEY_LOOK look = in_folder && !folder_there
                                   ? FILE_KEY_LOOK::NOWHERE
                                   : FILE_IDENTITY_KEY(outputs[i].c_str(), key);
    if (look == FILE_KEY_LOOK::NOWHERE) {
      // Left for the stripper to make as a new file, at once (one there by then is looked at).
      if (seen_missing != nullptr) (*seen_missing)[i] = true;
      continue;
    }
    if (!inputs_looked_at) {
      inputs_looked_at = true;
      for (std::size_t j = 0; j < inputs.size(); j++) {
        std::uint64_t input_key = 0;
        const FILE_KEY_LOOK input_look = FILE_IDENTITY_KEY(inputs[j].c_str(), input_key);
        if (input_look == FILE_KEY_LOOK::KNOWN) inputs_by_key.emplace(input_key, j);
        if (input_look == FILE_KEY_LOOK::UNKNOWN) inputs_unknown.push_back(j);
      }
    }
    std::vector<std::size_t> candidates = inputs_unknown;
    if (look == FILE_KEY_LOOK::UNKNOWN) {
      for (std::size_t j = 0; j < inputs.size(); j++) candidates.push_back(j);
    } else {
      const auto [first, last] = inputs_by_key.equal_range(key);
      for (auto at = first; at != last; ++at) candidates.push_back(at->second);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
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
                                const std::vector<std::size_t>& relative_at,
                                std::vector<std::string>& outputs, const char* extension,
                                std::vector<bool>* seen_missing) {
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
  // Every output is at its name below the one directory, so two outputs are one file exactly when
  // those names are one name (a folder that is a link aside: the check of links sees to it). An
  // input that is another's output is found so too: its own output has that name, since the
  // extension put in place of its own is the one it already has.
  // The directory is the same in front of each, so the outputs are compared whole.
  std::vector<std::string> named;
  named.reserve(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); i++) {
    const char* relative = inputs[i].c_str() + relative_at[i];
    named.push_back(
        extension == nullptr
            ? FILE_NAME_IN_DIRECTORY(directory, relative)
            : FILE_NAME_IN_DIRECTORY(directory, OUTPUT_BASE_NAME(relative, extension).c_str()));
  }
  std::size_t first = 0;
  std::size_t second = 0;
  if (FIRST_SAME_OUTPUT(named, first, second)) {
    return SAY_TEXT(SAME_OUTPUT_MESSAGE, inputs[first].c_str(), inputs[second].c_str(),
                    named[second].c_str());
  }
  outputs = std::move(named);
  return OUTPUT_THAT_IS_ANOTHER_INPUT(FILE_NAME_IN_DIRECTORY(directory, "").size(), inputs, outputs,
                                      seen_missing);
}
