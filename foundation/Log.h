#pragma once
// The log front end: chooses the log file's name and hands lines to QZ_Log.so, which keeps
// the file in the folder "Log" of the program folder. Nothing here reports failures: without
// the library the calls do nothing.
#include <cstdint>
#include <string>

// Opens the log under FileName ("Log.txt" when empty). While another process (or another
// open of this one) holds that file, the name becomes Base(1).Ext, Base(2).Ext and so on
// (Ext ".txt" when the name has none).
void LogInit(const std::string& fileName, int32_t setting1, int32_t setting2, int32_t setting3);
// Appends one line.
void WriteLog(const std::string& line);
void WriteLogA(const std::string& line);

// The name LogInit picks for FileName in the log folder Folder (with a trailing "/").
std::string ChooseLogFileName(const std::string& fileName, const std::string& folder);
