// The outputs of a run into one directory, and what refuses it.
#include "run/target_outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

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

namespace {

// True when a folder on the way from `directory` to the output `relative` below it is a link, or
// may be: an output there can be an input by another path (a folder in the target that leads
// into a tree) with no link on its own entry. Each folder is asked once, in `known`.
bool FOLDER_MAY_BE_A_LINK(const char* directory, const std::string& relative,
                          std::map<std::string, bool>& known) {
  const std::size_t folder_length =
      static_cast<std::size_t>(FILE_BASE_NAME(relative.c_str()) - relative.c_str());
  for (std::size_t end = 0; end < folder_length; end++) {
    if (relative[end] != '/' && relative[end] != FILE_NAME_SEPARATOR) continue;
    const std::string folder = relative.substr(0, end);
    auto found = known.find(folder);
    if (found == known.end()) {
      const std::string path = FILE_NAME_IN_DIRECTORY(directory, folder.c_str());
      found = known.emplace(folder, FILE_NAME_IS_LINK(path.c_str())).first;
    }
    if (found->second) return true;
  }
  return false;
}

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

// An output already there that is another input by another name (a link in the directory, or an
// input that is a link to an output) would be written over before or after that input is read:
// the refusal that says so, or an empty text. Two names with different last parts can be one file
// only through a link, so only the pairs with a link on one side are compared, which keeps a
// run over many files from comparing each output with every input.
std::string OUTPUT_THAT_IS_ANOTHER_INPUT(const char* directory,
                                         const std::vector<std::string>& inputs,
                                         const std::vector<std::string>& relatives,
                                         const std::vector<std::string>& outputs) {
  std::vector<bool> linked_inputs;
  std::map<std::string, bool> linked_folders;
  bool any_linked_input = false;
  // A folder below the directory that is not there holds no output yet: its files need no look
  // of their own. Walked outputs of one folder come one after the other, so the last is kept.
  std::string folder;
  bool folder_there = true;
  for (std::size_t i = 0; i < outputs.size(); i++) {
    const std::size_t folder_length =
        static_cast<std::size_t>(FILE_BASE_NAME(relatives[i].c_str()) - relatives[i].c_str());
    if (folder_length > 0 && relatives[i].compare(0, folder_length, folder) != 0) {
      folder.assign(relatives[i], 0, folder_length);
      folder_there = FILE_NAME_EXISTS(FILE_NAME_IN_DIRECTORY(directory, folder.c_str()).c_str());
    }
    if ((folder_length > 0 && !folder_there) || !FILE_NAME_EXISTS(outputs[i].c_str())) continue;
    // Only an output that is there can be written over: the inputs are looked at once one is.
    if (linked_inputs.empty()) {
      for (const std::string& input : inputs) {
        linked_inputs.push_back(FILE_NAME_MAY_HAVE_OTHER_NAMES(input.c_str()));
        any_linked_input = any_linked_input || linked_inputs.back();
      }
    }
    const bool linked_output = FILE_NAME_MAY_HAVE_OTHER_NAMES(outputs[i].c_str()) ||
                               FOLDER_MAY_BE_A_LINK(directory, relatives[i], linked_folders);
    if (!linked_output && !any_linked_input) continue;
    for (std::size_t j = 0; j < inputs.size(); j++) {
      if (j == i || (!linked_output && !linked_inputs[j])) continue;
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
                                const std::vector<std::string>& relatives,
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
  // Every output is at its name below the one directory, so two outputs are one file exactly when
  // those names are one name (a folder that is a link aside: the check of links sees to it). An
  // input that is another's output is found so too: its own output has that name, since the
  // extension put in place of its own is the one it already has.
  // The directory is the same in front of each, so the outputs are compared whole.
  std::vector<std::string> named;
  named.reserve(relatives.size());
  for (const std::string& relative : relatives) {
    named.push_back(
        FILE_NAME_IN_DIRECTORY(directory, OUTPUT_BASE_NAME(relative.c_str(), extension).c_str()));
  }
  std::size_t first = 0;
  std::size_t second = 0;
  if (FIRST_SAME_OUTPUT(named, first, second)) {
    return SAY_TEXT(SAME_OUTPUT_MESSAGE, inputs[first].c_str(), inputs[second].c_str(),
                    named[second].c_str());
  }
  outputs = std::move(named);
  return OUTPUT_THAT_IS_ANOTHER_INPUT(directory, inputs, relatives, outputs);
}
