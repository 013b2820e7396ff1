// File names as the system reads them: the last part of a name, a name inside a directory,
// whether two names are one to the system, whether a name is a directory, and the names a
// wildcard pattern stands for where the shell leaves that to the program.
#pragma once

#include <string>
#include <vector>

// The last part of `name`, after its last directory separator (and on Windows a drive's colon):
// "b.txt" of "a/b.txt", "" of "a/".
const char* FILE_BASE_NAME(const char* name);

// `name` inside `directory`, a separator between them unless `directory` ends in one.
std::string FILE_NAME_IN_DIRECTORY(const char* directory, const char* name);

// True when the two last parts of names are one name to the system: the same bytes, and on
// Windows also the same but for case.
bool FILE_BASE_NAMES_EQUAL(const char* first, const char* second);

// The order of two last parts of names, or of two paths below one directory, as the system tells
// them apart: negative, 0 when they are one name to it (as FILE_BASE_NAMES_EQUAL; on Windows "/"
// and "\" alike), positive.
int FILE_NAMES_ORDER(const char* first, const char* second);

// True when `name` leads to an existing directory. False otherwise, with errno saying why:
// ENOTDIR when it leads to something else, the system's failure when it leads nowhere.
bool FILE_NAME_IS_DIRECTORY(const char* name);

// Where the shell hands wildcards on unexpanded (Windows): when the last part of `pattern` holds
// "*" or "?", sets `names` to the entries it matches in order of name, hidden and system ones left
// out as `dir` leaves them, each with the directory part of `pattern` in front, and returns true;
// `names` is empty when nothing matches. False, with `names` untouched, when `pattern` is no
// pattern; always so on POSIX systems, whose shells expand patterns before the program starts.
bool FILE_NAMES_MATCHING(const char* pattern, std::vector<std::string>& names);
