#pragma once
#include "win/WinTypes.h"

namespace engine {

// ShowWindow with the screen saver kept off around the call, where the window layer can turn
// it off; otherwise a plain ShowWindow.
BOOL ShowWindowNoSaver(HWND Window, int ShowCommand);

} // namespace engine
