#include "ViewLayout.h"

#include <algorithm>
#include <cmath>

namespace media::player {

namespace {

TRect Centered(int w, int h, int viewW, int viewH) {
    int x = (viewW - w) / 2, y = (viewH - h) / 2;
    return TRect{x, y, x + w, y + h};
}

// The largest box of the given shape inside the view.
TRect Fit(double aspect, int viewW, int viewH) {
    int w = viewW, h = static_cast<int>(std::lround(viewW / aspect));
    if (h > viewH) {
        h = viewH;
        w = static_cast<int>(std::lround(viewH * aspect));
    }
    return Centered(std::max(w, 1), std::max(h, 1), viewW, viewH);
}

} // namespace

TViewLayout LayoutPicture(int32_t mode, int pw, int ph, double aspect, int vw, int vh) {
    TViewLayout l;
    l.Source = TRect{0, 0, pw, ph};
    l.Dest = TRect{0, 0, vw, vh};
    if (pw <= 0 || ph <= 0 || vw <= 0 || vh <= 0) return l;
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = static_cast<double>(pw) / ph;
    switch (mode) {
    case drKeepAspect:
        l.Dest = Fit(aspect, vw, vh);
        break;
    case drWide:
        l.Dest = Fit(16.0 / 9.0, vw, vh);
        break;
    case drStandard:
        l.Dest = Fit(4.0 / 3.0, vw, vh);
        break;
    case drLetterBox:
    case drPanAndScan: {
        // Scale of view pixels per display unit: by the width for letter box, and large enough
        // to cover both edges for pan and scan; what overflows is cut from the picture.
        double sw = static_cast<double>(vw) / aspect, sh = vh;
        double scale = mode == drLetterBox ? sw : std::max(sw, sh); // view pixels per picture height
        double dispW = scale * aspect, dispH = scale;
        int dw = std::min(vw, static_cast<int>(std::lround(dispW)));
        int dh = std::min(vh, static_cast<int>(std::lround(dispH)));
        int sw2 = std::clamp(static_cast<int>(std::lround(pw * dw / dispW)), 1, pw);
        int sh2 = std::clamp(static_cast<int>(std::lround(ph * dh / dispH)), 1, ph);
        l.Source = TRect{(pw - sw2) / 2, (ph - sh2) / 2, (pw - sw2) / 2 + sw2, (ph - sh2) / 2 + sh2};
        l.Dest = Centered(std::max(dw, 1), std::max(dh, 1), vw, vh);
        break;
    }
    default:
        break; // stretch
    }
    return l;
}

} // namespace media::player
