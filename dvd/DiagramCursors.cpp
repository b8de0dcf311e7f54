// The diagram's "Rotate" and "Rotating" cursors: the program's cursor resources, registered at
// free slots of the screen's cursor list for the program's run.
#include "dvd/Diagrams.h"
#include "vcl/Screen.h"

namespace dvd {

TCursor crDiagramRotate = crDefault, crDiagramRotating = crDefault;

namespace {
void Register(TCursor& Slot, const char* Name) {
    // A name rather than a system cursor's id: the cursor comes from the program's resources.
    if (HCURSOR c = LoadCursor(nullptr, Name)) Slot = TCursor(RegisterCursor(c));
}

void Unregister(TCursor& Slot) {
    if (Slot == crDefault) return;
    HCURSOR c = Screen->Cursors(Slot);
    Screen->SetCursors(Slot, nullptr);
    DestroyCursor(c);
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
