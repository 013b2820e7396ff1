// The outputs of a run into one directory, and what refuses it.
#include "run/target_outputs.h"

#include "platform/file_names.h"
#include "run/command_line_messages.h"
#include "run/say_text.h"
#include "strip/standard_stream.h"

std::string PLAN_TARGET_OUTPUTS(const char* directory, const std::vector<std::string>& inputs,
                                std::vector<std::string>& outputs) {
  for (const std::string& input : inputs) {
    if (NAMES_STANDARD_STREAM(input.c_str())) {
      return SAY_TEXT(STANDARD_INPUT_IN_TARGET_MESSAGE, directory);
    }
  }
  if (!FILE_NAME_IS_DIRECTORY(directory)) return SAY_TEXT(NOT_A_DIRECTORY_MESSAGE, directory);
  // Every output is in the one directory, so two outputs are one file exactly when their base
  // names are one name; an input that is another's output is found so too (it has that name).
  for (std::size_t i = 0; i < inputs.size(); i++) {
    const char* base = FILE_BASE_NAME(inputs[i].c_str());
    for (std::size_t j = 0; j < i; j++) {
      if (FILE_BASE_NAMES_EQUAL(base, FILE_BASE_NAME(inputs[j].c_str()))) {
        return SAY_TEXT(SAME_OUTPUT_MESSAGE, inputs[j].c_str(), inputs[i].c_str(),
                        FILE_NAME_IN_DIRECTORY(directory, base).c_str());
      }
    }
  }
  outputs.clear();
  for (const std::string& input : inputs) {
    outputs.push_back(FILE_NAME_IN_DIRECTORY(directory, FILE_BASE_NAME(input.c_str())));
  }
  return {};
}
