#include "vcl/CustomControl.h"

VC_PUBLISH(TCustomControl) {}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

void TCustomControl::PaintWindow(HDC DC) {
    TCanvasOnDC on(FCanvas, DC);
    Paint();
}
