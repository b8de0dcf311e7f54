#pragma once
// Writing a language file or a forms file from the built-in forms, asked for on the command
// line with "MakeLangRes" or "MakeFormRes" ("-" or "/", any case, optionally ":" and a name).
#include <string>

inline constexpr const char* MakeLangResDefaultName = "MakeNewLang.dat";
inline constexpr const char* MakeFormResDefaultName = "MakeForms.xml";
inline constexpr const char* MakeLangResDoneText = "Make language resource file successfully complete.\r\n";

// True when a switch was given and the file was written; FileName is that file. False at once
// without a switch. Conversion and save errors pass on.
bool MakeLanguageResource(std::string& FileName);

// How the result is shown: the window layer installs a message box ("Information", an
// information icon, no owner); without one the text goes to standard output.
using TShowInformationProc = void (*)(const std::string& Caption, const std::string& Text);
void SetShowInformationProc(TShowInformationProc Proc);
void ShowLanguageResourceDone(const std::string& FileName);
