// A run over a tree by the Windows program under Wine, whose Linux folders may hold what a
// Windows tree seldom does: a symbolic link to a folder (a reparse point there) that leads back
// up the tree, and a link to a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/command_table.h"
#include "e2e/wine_program.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

TEST(E2EWineTree, ALinkToAFolderIsNotFollowedAndALinkToAFileIsRead) {
  if (const char* missing = WINE_PROGRAM_MISSING()) GTEST_SKIP() << missing;
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"archive/", ""},
                  {"archive/a.txt", BULLETIN},
                  {"archive/sub/", ""},
                  {"archive/sub/b.txt", OTHER},
                  {"out/", ""}});
  // Followed, the link back up would walk the tree again and again inside itself.
  std::filesystem::create_directory_symlink("..", dir.file("archive/sub/up"));
  std::filesystem::create_symlink("sub/b.txt", dir.file("archive/to-file"));
  const PROGRAM_RESULT result =
      RUN_WITHOUT_TERMINAL(WINE_PROGRAM_OPTIONS({"-r", "-t", "out", "archive"}, dir.path()));
  EXPECT_EQ(result.exit_status, 0) << result.error;
  EXPECT_TRUE(
      result.error.starts_with("archive\\a.txt: Stripped into out\\archive\\a.txt\r\n"
                               "archive\\sub\\b.txt: Stripped into out\\archive\\sub\\b.txt\r\n"
                               "archive\\sub\\up: a link to a directory, not followed\r\n"
                               "archive\\to-file: Stripped into out\\archive\\to-file\r\n"))
      << result.error;
  EXPECT_EQ(TREE_OF(dir.file("out")), (TREE{{"archive/", ""},
                                            {"archive/a.txt", STRIPPED},
                                            {"archive/sub/", ""},
                                            {"archive/sub/b.txt", OTHER_STRIPPED},
                                            {"archive/to-file", OTHER_STRIPPED}}));
}

}  // namespace
