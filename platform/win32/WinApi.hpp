// <windows.h> for the win32 backend, without the A/W macros that would
// rename the sys:: functions of the same names. The backend calls the
// explicit ...A functions.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef CharToOem
#undef CharUpperBuff
#undef CreateDirectory
#undef DeleteFile
#undef FillConsoleOutputCharacter
#undef GetComputerName
#undef GetConsoleTitle
#undef GetCurrentDirectory
#undef GetEnvironmentVariable
#undef GetFileAttributes
#undef GetShortPathName
#undef GetTempPath
#undef OemToChar
#undef RemoveDirectory
#undef SetConsoleTitle
#undef SetCurrentDirectory
