#pragma once
// The framework's graphics classes, as far as pictures and canvases need them: colours, fonts,
// pens and brushes, canvases over device contexts, and pictures (bitmaps, icons and the
// registry of file formats). One header per class; this one brings them all.
#include "vcl/GraphicsTypes.h"
#include "vcl/GraphicsObjects.h"
#include "vcl/Canvas.h"
#include "vcl/Graphic.h"
#include "vcl/Bitmap.h"
#include "vcl/Icon.h"
#include "vcl/Picture.h"
