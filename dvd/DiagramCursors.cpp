// The diagram's "Rotate" and "Rotating" cursors: pictures embedded at build time, registered at
// free slots of the screen's cursor list for the program's run.
#include "dvd/Diagrams.h"
#include "gdi/Bitmap.h"
#include "vcl/Screen.h"

namespace dvd {

const unsigned char* DiagramCursorPicture(const char* Name, size_t& Size);

TCursor crDiagramRotate = crDefault, crDiagramRotating = crDefault;

namespace {
HCURSOR MakeCursor(const char* Name) {
    size_t size = 0;
    const unsigned char* png = DiagramCursorPicture(Name, size);
    GpBitmap* bmp = nullptr;
    if (!png || GdipCreateBitmapFromStream(png, size, &bmp) != Ok) return nullptr;
    HBITMAP color = nullptr;
    GdipCreateHBITMAPFromBitmap(bmp, &color, 0);
    uint32_t w = 0, h = 0;
    GdipGetImageWidth(bmp, &w);
    GdipGetImageHeight(bmp, &h);
    GdipDisposeImage(bmp);
    if (!color) return nullptr;
    ICONINFO info;
    info.fIcon = FALSE;
    info.xHotspot = w / 2;
    info.yHotspot = h / 2;
    info.hbmColor = color;
    info.hbmMask = color;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    return static_cast<HCURSOR>(icon);
}

void Register(TCursor& Slot, const char* Name) {
    if (HCURSOR c = MakeCursor(Name)) Slot = TCursor(RegisterCursor(c));
}

void Unregister(TCursor& Slot) {
    if (Slot == crDefault) return;
    HCURSOR c = Screen->Cursors(Slot);
    Screen->SetCursors(Slot, nullptr);
    DestroyIcon(c);
    Slot = crDefault;
}
} // namespace

void InitDiagramCursors() {
    if (!Screen) return;
    if (crDiagramRotate == crDefault) Register(crDiagramRotate, "Rotate");
    if (crDiagramRotating == crDefault) Register(crDiagramRotating, "Rotating");
}

void DoneDiagramCursors() {
    if (!Screen) return;
    Unregister(crDiagramRotate);
    Unregister(crDiagramRotating);
}

} // namespace dvd
