#pragma once
// The drawing interface as one include.
#include "Bitmap.h"
#include "Blit.h"
#include "Controls.h"
#include "CopyImage.h"
#include "DC.h"
#include "GdiObjects.h"
#include "Region.h"
#include "Shapes.h"
#include "wintypes/Surface.h"
#include "Text.h"
