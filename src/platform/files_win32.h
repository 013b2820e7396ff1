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
