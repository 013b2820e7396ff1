// Runs outside tools through the shell.
#include "support/tool_run.h"

#include <sys/wait.h>

#include <cstdio>

int RUN_TOOL(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    // The pipe is drained even when no output is wanted, so the command cannot block on a full
    // pipe. Output is appended to what the string already holds.
    if (output != nullptr) output->append(chunk, got);
  }
  const int status = pclose(pipe);
  // WEXITSTATUS means something only after a normal exit; death by a signal gives -1.
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HAVE_TOOL(const std::string& program) {
  return RUN_TOOL("command -v '" + program + "' >/dev/null 2>&1") == 0;
}

std::string PAGE_TOOL() {
  return "/usr/bin/python3 " VORNSTRIP_SOURCE_DIR "/tests/filter/page_tool.py";
}
