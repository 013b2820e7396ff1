// Stripping in place on Windows: a read-only file is refused as a direct write over it is, and
// a file replaced keeps its attributes; no temporary file is left beside it either way.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "e2e/command_table.h"
#include "support/temp_dir.h"
#include "windows/windows_paths.h"
#include "windows/windows_run.h"

namespace {

WINDOWS_RUN RUN_IN_PLACE(const TEMP_DIR& dir, const std::string& name) {
  WINDOWS_RUN_OPTIONS options = UNSTAGED_RUN(dir.path(), {"-q", "-i", name});
  options.output = STREAM_END::PIPE;
  return RUN_DETACHED(options);
}

DWORD ATTRIBUTES_OF(const std::string& path) {
  return GetFileAttributesW(WIDE_PATH(path).c_str());
}

TEST(E2EWindowsInPlace, ReadOnlyFileIsRefusedAndHiddenOneKeepsItsAttributes) {
  TEMP_DIR dir;
  const std::string shut = dir.write("SHUT.TXT", BULLETIN);
  ASSERT_TRUE(SetFileAttributesW(WIDE_PATH(shut).c_str(), FILE_ATTRIBUTE_READONLY));
  const WINDOWS_RUN refused = RUN_IN_PLACE(dir, "SHUT.TXT");
  EXPECT_TRUE(refused.finished);
  EXPECT_EQ(refused.exit_code, 1u);
  // Windows says "Access is denied.", Wine "Access denied.".
  EXPECT_TRUE(refused.error.starts_with(
      "vornstrip: SHUT.TXT: Unable to open output file for stripping: Access"))
      << refused.error;
  EXPECT_EQ(READ_FILE(shut), BULLETIN);
  SetFileAttributesW(WIDE_PATH(shut).c_str(), FILE_ATTRIBUTE_NORMAL);

  const std::string hidden = dir.write("HIDDEN.TXT", BULLETIN);
  ASSERT_TRUE(SetFileAttributesW(WIDE_PATH(hidden).c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  const WINDOWS_RUN replaced = RUN_IN_PLACE(dir, "HIDDEN.TXT");
  EXPECT_TRUE(replaced.finished);
  EXPECT_EQ(replaced.exit_code, 0u) << replaced.error;
  EXPECT_EQ(READ_FILE(hidden), STRIPPED);
  EXPECT_NE(ATTRIBUTES_OF(hidden) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(TREE_OF(dir.path()), (TREE{{"HIDDEN.TXT", STRIPPED}, {"SHUT.TXT", BULLETIN}}));
}

}  // namespace
