#pragma once
// A name typed for a task's output stays a name in the output folder: no path separator, never
// "." or "..", and short enough that the file, its number, its part number and its extension
// fit a file name. A refused name keeps the old one, with the reason in the language files.
#include <string>

// The typed name is looked at after trimming; an empty one keeps the old name without a word.
enum class TTypedNameCheck { Ok, Empty, Separator, Dots, TooLong };

// Characters (UTF-16 units, as the editor counts them) and bytes a typed name may take.
inline constexpr int TypedNameMaxChars = 100;
inline constexpr int TypedNameMaxBytes = 180;

TTypedNameCheck CheckTypedOutputName(const std::string& Text);

// The reason for a refusal in the current language; empty for Ok and Empty.
std::string TypedNameRefusal(TTypedNameCheck Check);
