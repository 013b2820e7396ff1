// The inputs of a run, trees walked, and the folders their outputs go in.
#include "run/tree_inputs.h"

#include <cstring>

#include "platform/directory_walk.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "run/command_line_messages.h"
#include "run/name_pattern.h"
#include "run/run_messages.h"
#include "run/say_text.h"

namespace {

bool IS_SEPARATOR(char c) {
  return c == '/' || c == FILE_NAME_SEPARATOR;
}

bool INCLUDED(const std::vector<std::string>& includes, const char* name) {
  if (includes.empty()) return true;
  const char* base = FILE_BASE_NAME(name);
  for (const std::string& pattern : includes) {
    if (NAME_MATCHES_PATTERN(base, pattern.c_str())) return true;
  }
  return false;
}

// The part of a tree's name its outputs keep, as a tree copied into a directory keeps it: the
// last part, trailing separators aside; empty for ".", ".." and a root, whose files go straight
// into the target (never above it).
std::string TOP_OF(const std::string& tree) {
  std::string name = tree;
  while (!name.empty() && IS_SEPARATOR(name.back())) name.pop_back();
  std::string top = FILE_BASE_NAME(name.c_str());
  if (top == "." || top == "..") top.clear();
  return top;
}

void WALK_TREE(const std::string& tree, const std::vector<std::string>& includes,
               const char* watched, RUN_INPUTS& inputs) {
  const std::string top = TOP_OF(tree);
  WALK_DIRECTORY(tree.c_str(), watched, [&](WALKED_ENTRY& entry) {
    switch (entry.kind) {
      case WALKED_KIND::FILE:
        if (!INCLUDED(includes, entry.name.c_str())) break;
        inputs.relatives.push_back(
            top.empty() ? entry.name.substr(entry.below)
                        : FILE_NAME_IN_DIRECTORY(top.c_str(), entry.name.c_str() + entry.below));
        inputs.names.push_back(std::move(entry.name));
        break;
      case WALKED_KIND::WATCHED:
        if (inputs.refusal.empty()) {
          inputs.refusal =
              SAY_TEXT(TREE_HOLDS_TARGET_MESSAGE, tree.c_str(), watched, entry.name.c_str());
        }
        break;
      default: {
        const LEFT_OUT_KIND kind =
            entry.kind == WALKED_KIND::DIRECTORY_LINK  ? LEFT_OUT_KIND::DIRECTORY_LINK
            : entry.kind == WALKED_KIND::SPECIAL       ? LEFT_OUT_KIND::SPECIAL
            : entry.kind == WALKED_KIND::DANGLING_LINK ? LEFT_OUT_KIND::DANGLING_LINK
                                                       : LEFT_OUT_KIND::UNREADABLE;
        // What --include leaves out is not said; a folder that cannot be read always is.
        if (kind != LEFT_OUT_KIND::UNREADABLE && !INCLUDED(includes, entry.name.c_str())) break;
        inputs.left_out.push_back({std::move(entry.name), kind, entry.error, inputs.names.size()});
        break;
      }
    }
  });
}

}  // namespace

RUN_INPUTS GATHER_INPUTS(const std::vector<std::string>& names, bool recursive,
                         const std::vector<std::string>& includes, const char* watched) {
  RUN_INPUTS inputs;
  for (const std::string& name : names) {
    if (recursive && FILE_NAME_IS_DIRECTORY(name.c_str())) {
      WALK_TREE(name, includes, watched, inputs);
    } else if (INCLUDED(includes, name.c_str())) {
      inputs.names.push_back(name);
      inputs.relatives.emplace_back(FILE_BASE_NAME(name.c_str()));
    }
  }
  return inputs;
}

const char* LEFT_OUT_WORDS(LEFT_OUT_KIND kind) {
  switch (kind) {
    case LEFT_OUT_KIND::DIRECTORY_LINK:
      return DIRECTORY_LINK_WORDS;
    case LEFT_OUT_KIND::SPECIAL:
      return SPECIAL_FILE_WORDS;
    case LEFT_OUT_KIND::DANGLING_LINK:
      return DANGLING_LINK_WORDS;
    default:
      return UNREADABLE_FOLDER_WORDS;
  }
}

bool MAKE_OUTPUT_FOLDERS(const char* directory, const std::string& relative, std::string& last,
                         std::string& failed) {
  const std::size_t folder_length =
      static_cast<std::size_t>(FILE_BASE_NAME(relative.c_str()) - relative.c_str());
  if (folder_length == 0) return true;
  if (last.size() == folder_length && relative.compare(0, folder_length, last) == 0) return true;
  for (std::size_t end = 0; end < folder_length; end++) {
    if (!IS_SEPARATOR(relative[end])) continue;
    // A folder of the one before is there already.
    if (last.size() > end && last.compare(0, end + 1, relative, 0, end + 1) == 0) continue;
    const std::string folder = FILE_NAME_IN_DIRECTORY(directory, relative.substr(0, end).c_str());
    if (!DIRECTORY_MAKE(folder.c_str())) {
      failed = folder;
      last.clear();
      return false;
    }
  }
  last.assign(relative, 0, folder_length);
  return true;
}
