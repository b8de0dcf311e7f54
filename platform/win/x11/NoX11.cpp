// Built without Xlib: only the headless backend exists.
#include "win/Internal.h"

std::unique_ptr<win::IWinBackend> win::MakeX11Backend() { return nullptr; }
