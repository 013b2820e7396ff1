// The table of command lines, run on Linux with no terminal: each row's exit status, standard
// output and error, and the files afterwards, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/command_table.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

TEST(E2ECommandTable, EveryRowEndsAsExpected) {
  for (const COMMAND_CASE& row : COMMAND_CASES) {
    TEMP_DIR dir;
    MAKE_TREE(dir, row.before);
    TEMP_DIR scratch;
    const std::string output_file = scratch.file("stdout");
    PROGRAM_OPTIONS options;
    options.arguments = row.arguments;
    options.directory = dir.path();
    if (row.temp[0] != '\0') options.environment = {std::string("TEMP=") + row.temp};
    options.stdout_handle =
        open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(options);
    close(options.stdout_handle);
    EXPECT_EQ(result.exit_status, row.status) << row.what;
    const std::string output = READ_FILE(output_file);
    EXPECT_TRUE(OUTPUT_AS_EXPECTED(output, row.output, "\n")) << row.what << ": " << output;
    EXPECT_EQ(result.error, row.error) << row.what;
    EXPECT_EQ(TREE_OF(dir.path()), row.after) << row.what;
  }
}

}  // namespace
