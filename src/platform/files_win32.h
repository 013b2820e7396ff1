// Windows only: what the file calls share across the files of the platform layer. Include
// platform/windows_api_win32.h first.
#pragma once

// The system handle behind the descriptor `handle`.
HANDLE SYSTEM_HANDLE(int handle);

// Opens the UTF-8 `name` through CreateFileW, shared with every other program as a POSIX file is,
// and never as a name of a descriptor of Wine's server; INVALID_HANDLE_VALUE on failure (the
// system's last error set).
HANDLE OPEN_SYSTEM(const char* name, DWORD access, DWORD disposition, DWORD flags,
                   SECURITY_ATTRIBUTES* security = nullptr);

// Opens `name` only to look at what it is (FILE_STATUS_OF), a directory too. -1 on failure.
int FILE_OPEN_TO_LOOK(const char* name);

// What the system tells of an open file's length and kind. Asked by class rather than through
// GetFileInformationByHandle, which Wine does not answer for the standard handles it makes from a
// Linux shell's redirections.
bool STANDARD_INFO_OF(HANDLE file, FILE_STANDARD_INFO& info);
