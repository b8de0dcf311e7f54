#pragma once
// Entry points of QZ_Log.so. Texts are UTF-8.
#include <cstdint>

extern "C" {
// Opens (or reopens) the log FileName, a bare file name, in the folder "Log" of the program
// folder, creating the folder. The file is appended to and held with a write lock for as long
// as it is open; a file another process holds is not opened. The three settings are reserved.
// Returns 1 when the log is open, 0 otherwise.
int32_t QZLogInit(const char* fileName, int32_t setting1, int32_t setting2, int32_t setting3);
// Appends Line and a line break to the open log. Returns 1 when written.
int32_t QZLog(const char* line);
// The program folder to use in place of the running executable's (for tests and for hosts
// whose executable lives elsewhere); null or "" goes back to the executable's folder.
void QZLogSetProgramFolder(const char* folder);
}

using TQZLogInit = int32_t (*)(const char*, int32_t, int32_t, int32_t);
using TQZLog = int32_t (*)(const char*);
using TQZLogSetProgramFolder = void (*)(const char*);
