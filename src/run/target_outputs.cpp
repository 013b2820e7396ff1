// The outputs of a run into one directory, and what refuses it.
#include "run/target_outputs.h"

#include <cerrno>
#include <cstring>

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

// An output already there that is another input by another name (a link in the directory, or an
// input that is a link to an output) would be written over before or after that input is read:
// the refusal that says so, or an empty text. Two names with different last parts can be one file
// only through a link, so only the pairs with a link on one side are compared, which keeps a
// run over many files from comparing each output with every input.
std::string OUTPUT_THAT_IS_ANOTHER_INPUT(const std::vector<std::string>& inputs,
                                         const std::vector<std::string>& outputs) {
  std::vector<bool> linked_inputs;
  bool any_linked_input = false;
  for (const std::string& input : inputs) {
    linked_inputs.push_back(FILE_NAME_MAY_HAVE_OTHER_NAMES(input.c_str()));
    any_linked_input = any_linked_input || linked_inputs.back();
  }
  for (std::size_t i = 0; i < outputs.size(); i++) {
    if (!FILE_NAME_EXISTS(outputs[i].c_str())) continue;
    const bool linked_output = FILE_NAME_MAY_HAVE_OTHER_NAMES(outputs[i].c_str());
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
