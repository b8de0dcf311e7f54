#pragma once
// The shared constants live below the window and drawing layers.
#include "wintypes/WinConsts.h"
