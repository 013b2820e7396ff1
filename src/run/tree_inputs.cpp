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
#include "run/target_outputs.h"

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

void WALK_TREE(const std::string& tree, const std::vector<std::string>& includes,
               const char* watched, RUN_INPUTS& inputs) {
  // The part of the tree's name its outputs keep, as a tree copied into a directory keeps it: its
  // last part, trailing separators aside; none for ".", ".." and a root, whose files go straight
  // into the target (never above it). A run of separators at the end is walked as one, so that
  // the part kept is followed by one separator in every name walked.
  std::size_t end = tree.size();
  while (end > 0 && IS_SEPARATOR(tree[end - 1])) end--;
  const std::string walked = end < tree.size() ? tree.substr(0, end + 1) : tree;
  const std::string base = tree.substr(0, end);
  const char* top = FILE_BASE_NAME(base.c_str());
  const bool kept = *top != '\0' && std::strcmp(top, ".") != 0 && std::strcmp(top, "..") != 0;
  const std::size_t top_at = static_cast<std::size_t>(top - base.c_str());
  WALK_DIRECTORY(walked.c_str(), watched, [&](WALKED_ENTRY& entry) {
    switch (entry.kind) {
      case WALKED_KIND::FILE:
        if (!INCLUDED(includes, entry.name.c_str())) break;
        inputs.relative_at.push_back(kept ? top_at : entry.below);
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
  inputs.names.reserve(names.size());
  for (const std::string& name : names) {
    if (recursive && FILE_NAME_IS_DIRECTORY(name.c_str())) {
      WALK_TREE(name, includes, watched, inputs);
    } else if (INCLUDED(includes, name.c_str())) {
      inputs.names.push_back(name);
      inputs.relative_at.push_back(FOLDERS_END(name));
    }
  }
  // Grown a step at a time, the lists hold room for up to as many more again.
  inputs.names.shrink_to_fit();
  inputs.relative_at.shrink_to_fit();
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

bool MAKE_OUTPUT_FOLDERS(const std::string& output, std::size_t below, std::string& last,
                         std::string& failed) {
  const std::size_t end = FOLDERS_END(output);
  if (end <= below) return true;
  if (last.size() == end && output.compare(0, end, last) == 0) return true;
  for (std::size_t at = below; at < end; at++) {
    if (!IS_SEPARATOR(output[at])) continue;
    // A folder of the one before is there already.
    if (last.size() > at && last.compare(0, at + 1, output, 0, at + 1) == 0) continue;
    const std::string folder = output.substr(0, at);
    if (!DIRECTORY_MAKE(folder.c_str())) {
      failed = folder;
      last.clear();
      return false;
    }
  }
  last.assign(output, 0, end);
  return true;
}
