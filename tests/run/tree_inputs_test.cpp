// The inputs of a run over trees and the outputs they get below a target: the names each walked
// file keeps, --include among named and walked files, and the one-output check across a tree.
#include "run/tree_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/command_table.h"
#include "run/command_line.h"
#include "run/target_outputs.h"
#include "support/temp_dir.h"

namespace {

using NAMES = std::vector<std::string>;

// The names of `inputs` below `root` ("archive/a.txt" of "ROOT/archive/a.txt"), with "/" between
// the parts as the table writes them.
NAMES BELOW(const std::string& root, const NAMES& names) {
  NAMES below;
  for (const std::string& name : names) {
    std::string part = name.starts_with(root + "/") ? name.substr(root.size() + 1) : name;
    for (char& c : part) c = c == '\\' ? '/' : c;
    below.push_back(part);
  }
  return below;
}

// Each input's name below the target, as GATHER_INPUTS gives it.
NAMES RELATIVES(const RUN_INPUTS& inputs) {
  NAMES relatives;
  for (std::size_t i = 0; i < inputs.names.size(); i++) {
    relatives.push_back(inputs.names[i].substr(inputs.relative_at[i]));
  }
  return BELOW("", relatives);
}

TEST(TreeInputs, WalkedFilesKeepTheirTreesOwnNameInOrderOfName) {
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"archive/", ""},
                  {"archive/b.txt", OTHER},
                  {"archive/a/", ""},
                  {"archive/a/z.txt", OTHER},
                  {"archive/c.doc", OTHER},
                  {"solo.TXT", OTHER}});
  const std::string archive = dir.file("archive");
  struct ROW {
    NAMES names;
    NAMES includes;
    NAMES inputs;     // below the temporary directory
    NAMES relatives;  // below the target
  };
  const ROW rows[] = {
      {{archive},
       {},
       {"archive/a/z.txt", "archive/b.txt", "archive/c.doc"},
       {"archive/a/z.txt", "archive/b.txt", "archive/c.doc"}},
      // A trailing separator, "." and ".." in the last place: the files go straight in.
      {{archive + "/"},
       {},
       {"archive/a/z.txt", "archive/b.txt", "archive/c.doc"},
       {"archive/a/z.txt", "archive/b.txt", "archive/c.doc"}},
      {{archive + "/."},
       {},
       {"archive/./a/z.txt", "archive/./b.txt", "archive/./c.doc"},
       {"a/z.txt", "b.txt", "c.doc"}},
      {{archive + "/a/.."},
       {},
       {"archive/a/../a/z.txt", "archive/a/../b.txt", "archive/a/../c.doc"},
       {"a/z.txt", "b.txt", "c.doc"}},
      // Named files and walked ones alike, any case.
      {{archive, dir.file("solo.TXT"), dir.file("missing.doc")},
       {"*.txt"},
       {"archive/a/z.txt", "archive/b.txt", "solo.TXT"},
       {"archive/a/z.txt", "archive/b.txt", "solo.TXT"}},
      {{archive},
       {"*.DOC", "z*"},
       {"archive/a/z.txt", "archive/c.doc"},
       {"archive/a/z.txt", "archive/c.doc"}},
  };
  for (const ROW& row : rows) {
    const RUN_INPUTS inputs = GATHER_INPUTS(row.names, true, row.includes, nullptr);
    EXPECT_EQ(inputs.refusal, "");
    EXPECT_EQ(BELOW(dir.path(), inputs.names), row.inputs) << row.names[0];
    EXPECT_EQ(RELATIVES(inputs), row.relatives) << row.names[0];
  }

  // Without -r a directory is an input as it is, to fail as one.
  const RUN_INPUTS flat = GATHER_INPUTS({archive}, false, {}, nullptr);
  EXPECT_EQ(flat.names, NAMES{archive});
  EXPECT_EQ(RELATIVES(flat), NAMES{"archive"});
}

TEST(TreeInputs, OutputsTakeTheExtensionOfTheFilesOwnNameAndOneNameAcrossTheTreeIsRefused) {
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"out/", ""}});
  const std::string out = dir.file("out");
  NAMES outputs;
  EXPECT_EQ(PLAN_TARGET_OUTPUTS(out.c_str(), {"t/news.d/NEWS", "t/news.d/a.TXT", "t/x.y/.plan"},
                                {2, 2, 2}, outputs, ".html"),
            "");
  EXPECT_EQ(BELOW(dir.path(), outputs),
            (NAMES{"out/news.d/NEWS.html", "out/news.d/a.html", "out/x.y/.plan.html"}));

  // The first input, in the run's order, that meets an earlier one is named, with that one.
  const NAMES inputs = {"t/a/x.txt", "t/b/y.txt", "u/b/y.txt", "v/a/x.txt"};
  EXPECT_EQ(
      PLAN_TARGET_OUTPUTS(out.c_str(), inputs, {2, 2, 2, 2}, outputs),
      "'t/b/y.txt' and 'u/b/y.txt' would both be written to '" + out + SEPARATOR + "b/y.txt'");
  EXPECT_EQ(PLAN_TARGET_OUTPUTS(out.c_str(), {"t/a.txt", "t/a.doc"}, {0, 0}, outputs, ".ans"),
            "'t/a.txt' and 't/a.doc' would both be written to '" + out + SEPARATOR + "t/a.ans'");
}

TEST(TreeInputs, OutputFoldersAreMadeOnceForTheFilesThatShareThem) {
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"out/", ""}, {"out/taken", OTHER}});
  const std::string out = dir.file("out") + SEPARATOR;
  const auto below = [&out](const std::string& path) { return out + WALKED(path); };
  std::string last;
  std::string failed;
  EXPECT_TRUE(MAKE_OUTPUT_FOLDERS(below("top.txt"), out.size(), last, failed));
  EXPECT_TRUE(MAKE_OUTPUT_FOLDERS(below("a/b/c.txt"), out.size(), last, failed));
  EXPECT_TRUE(std::filesystem::is_directory(out + "a/b"));
  // The folder is known now: removing it shows that nothing is asked again for its files.
  std::filesystem::remove(out + "a/b");
  EXPECT_TRUE(MAKE_OUTPUT_FOLDERS(below("a/b/d.txt"), out.size(), last, failed));
  EXPECT_FALSE(std::filesystem::exists(out + "a/b"));
  EXPECT_TRUE(MAKE_OUTPUT_FOLDERS(below("a/e/f.txt"), out.size(), last, failed));
  EXPECT_TRUE(std::filesystem::is_directory(out + "a/e"));
  EXPECT_FALSE(MAKE_OUTPUT_FOLDERS(below("taken/g.txt"), out.size(), last, failed));
  EXPECT_EQ(failed, out + "taken");
  // Nothing above the part below the target is made: the target is there.
  std::filesystem::remove_all(dir.file("out"));
  EXPECT_TRUE(MAKE_OUTPUT_FOLDERS(below("h.txt"), out.size(), last, failed));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

TEST(TreeInputs, RecursiveAndIncludeAreReadWithTheTargetOnly) {
  const char* words[] = {"vornstrip", "-r",  "--include=*.TXT", "--include", "*.doc",
                         "-t",        "out", "archive"};
  const COMMAND_LINE line = READ_COMMAND_LINE(8, const_cast<char**>(words));
  EXPECT_EQ(line.request, REQUEST::RUN);
  EXPECT_TRUE(line.recursive);
  EXPECT_EQ(line.includes, (NAMES{"*.TXT", "*.doc"}));
  EXPECT_EQ(line.names, NAMES{"archive"});
}

}  // namespace
