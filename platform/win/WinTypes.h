#pragma once
// The shared value types live below the window and drawing layers.
#include "wintypes/WinTypes.h"
