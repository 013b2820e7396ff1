// The outputs of a run into one directory, and what refuses it.
#include "run/target_outputs.h"

#include <cstring>

#include "platform/file_names.h"
#include "run/command_line_messages.h"
#include "run/say_text.h"
#include "strip/standard_stream.h"

std::string OUTPUT_BASE_NAME(const char* base, const char* extension) {
  if (extension == nullptr) return base;
  const char* dot = std::strrchr(base, '.');
  const std::size_t stem =
      dot != nullptr && dot != base ? static_cast<std::size_t>(dot - base) : std::strlen(base);
  return std::string(base, stem) + extension;
}

std::string PLAN_TARGET_OUTPUTS(const char* directory, const std::vector<std::string>& inputs,
                                std::vector<std::string>& outputs, const char* extension) {
  for (const std::string& input : inputs) {
    if (NAMES_STANDARD_STREAM(input.c_str())) {
      return SAY_TEXT(STANDARD_INPUT_IN_TARGET_MESSAGE, directory);
    }
  }
  if (!FILE_NAME_IS_DIRECTORY(directory)) return SAY_TEXT(NOT_A_DIRECTORY_MESSAGE, directory);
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
  return {};
}
