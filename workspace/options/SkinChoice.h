#pragma once
// A skin chosen in the options window takes effect at once in every open window.
#include <string>

// Loads the skin Chosen from the skin folder and redraws every form with it; nothing when it is
// the skin Before. False when the new skin could not be loaded whole.
bool ApplySkinChoice(const std::string& Before, const std::string& Chosen);
