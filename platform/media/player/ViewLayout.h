#pragma once
// Where a picture goes in a view for each display resize mode: the part of the picture shown
// and the rectangle of the view it fills.
#include "rtl/Types.h"

namespace media::player {

enum TDisplayResizeMode : int32_t {
    drStretch = 0,    // the whole view
    drKeepAspect = 1, // the picture's shape, fitted whole
    drWide = 2,       // shown as 16:9, fitted whole
    drStandard = 3,   // shown as 4:3, fitted whole
    drLetterBox = 4,  // the picture's shape across the view's width, bars above and below
    drPanAndScan = 5  // the picture's shape filling the view, the overflow cut
};

struct TViewLayout {
    TRect Source; // part of the picture, in picture pixels
    TRect Dest;   // in view client pixels
};

// pictureAspect: display width over height of the picture (0: from its pixels).
TViewLayout LayoutPicture(int32_t mode, int pictureW, int pictureH, double pictureAspect, int viewW,
                          int viewH);

} // namespace media::player
