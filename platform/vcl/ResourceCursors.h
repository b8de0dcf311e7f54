#pragma once
// Cursors of the program's own, made from its embedded resources (".cur", ".ico", ".png" or
// ".bmp" files): nullptr when there is no such resource or it is not a picture. The window
// layer's LoadCursor resolves names through it once the framework started.
#include "win/WinApi.h"

HCURSOR LoadResourceCursor(const char* Name);
