#pragma once
// The program's own file and folder, from which the configuration file and the log folder
// are found. Tests point them at a temporary folder.
#include <string>

// Full file name of the running program.
std::string ProgramFileName();
// The program's folder with a trailing "/".
std::string ProgramFolder();
// Makes ProgramFileName answer Name (a full file name) until it is set back to "".
void SetProgramFileNameOverride(const std::string& name);
