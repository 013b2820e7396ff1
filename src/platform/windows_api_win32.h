// Windows only: the system's headers, without the macro of theirs that clashes with a name here
// (winnt.h's FILE_CREATE, a disposition of the native calls, would hide the function).
#pragma once

#include <windows.h>
#undef FILE_CREATE
