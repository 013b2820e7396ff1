// The Windows build's vornstrip.exe run from Linux under Wine, for the end-to-end tests that need
// what Wine makes of a Linux run: its console in a pseudo-terminal, or the standard handles it
// makes from descriptors opened as a shell opens them. The sources that include this are given
// the program, the Wine loader and the prefix by the build (empty when there are none).
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/program_run.h"

// Why the Windows program cannot be run here, for a skip; null when it can.
inline const char* WINE_PROGRAM_MISSING() {
  if (std::string(VORNSTRIP_WINDOWS_PROGRAM).empty() || std::string(VORNSTRIP_WINE).empty() ||
      std::string(VORNSTRIP_WINE_PREFIX).empty()) {
    return "no Windows program to run under Wine: configure with "
           "-DVORNSTRIP_WINDOWS_PROGRAM=<vornstrip.exe> -DVORNSTRIP_WINE_PREFIX=<prefix> "
           "and Wine installed";
  }
  return nullptr;
}

// A run of vornstrip.exe with `arguments` in `directory`.
inline PROGRAM_OPTIONS WINE_PROGRAM_OPTIONS(std::vector<std::string> arguments,
                                            const std::string& directory) {
  PROGRAM_OPTIONS options;
  options.command = {VORNSTRIP_WINE, VORNSTRIP_WINDOWS_PROGRAM};
  options.arguments = std::move(arguments);
  options.directory = directory;
  // Wine's own messages off: they would land on the screen.
  options.environment = {std::string("WINEPREFIX=") + VORNSTRIP_WINE_PREFIX, "WINEDEBUG=-all"};
  if (const char* home = std::getenv("HOME"))
    options.environment.push_back(std::string("HOME=") + home);
  return options;
}

// The program an end-to-end test runs: the Linux one, or the Windows one under Wine.
struct TESTED_PROGRAM {
  const char* what;
  bool wine;
};

// The Linux program, and the Windows one when it can be run here.
inline std::vector<TESTED_PROGRAM> TESTED_PROGRAMS() {
  std::vector<TESTED_PROGRAM> programs = {{"Linux", false}};
  if (WINE_PROGRAM_MISSING() == nullptr) programs.push_back({"Wine", true});
  return programs;
}

// A run of `program` with `arguments` in `directory`.
inline PROGRAM_OPTIONS TESTED_PROGRAM_OPTIONS(const TESTED_PROGRAM& program,
                                              std::vector<std::string> arguments,
                                              const std::string& directory) {
  if (program.wine) return WINE_PROGRAM_OPTIONS(std::move(arguments), directory);
  return RUN_OPTIONS(std::move(arguments), directory);
}
