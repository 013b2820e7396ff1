// Running the tools no one here wrote that some tests read the outputs with.
#pragma once

#include <string>

// Runs `command` with the shell and gives its exit status (-1 when it could not be run or was
// killed), its standard output in `output` when given.
int RUN_TOOL(const std::string& command, std::string* output = nullptr);

// True when `program` is found on the PATH (or is an executable path).
bool HAVE_TOOL(const std::string& program);

// The helper that reads pages through html5lib and pixels of PNG pictures.
std::string PAGE_TOOL();

// The exit status PAGE_TOOL gives when html5lib is not installed.
inline constexpr int PAGE_TOOL_NO_HTML5LIB = 3;
