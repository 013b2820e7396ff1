// Windows test helpers: UTF-8 paths, as the program takes them, for the wide file calls, and
// sparse files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The path a UTF-8 name stands for.
std::filesystem::path WIDE_PATH(const std::string& utf8);

// Makes `path` a file of `size` bytes, sparse where the file system allows, holding `pieces` at
// their offsets and zero bytes elsewhere. False when it cannot be made.
bool MAKE_SPARSE_FILE(const std::string& path, std::int64_t size,
                      const std::vector<std::pair<std::int64_t, std::string>>& pieces);
