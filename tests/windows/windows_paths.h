// Windows test helpers: UTF-8 paths, as the program takes them, for the wide file calls.
#pragma once

#include <filesystem>
#include <string>

// The path a UTF-8 name stands for.
std::filesystem::path WIDE_PATH(const std::string& utf8);
