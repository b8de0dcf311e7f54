// The screen: forms, cursors, the active form and control, and the display's geometry.
#include "vcl/Screen.h"

TScreen* Screen = nullptr;

VC_PUBLISH(TScreen) {}

TRect TMonitor::BoundsRect() const {
    return TRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

TRect TMonitor::WorkareaRect() const {
    TRect r;
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0)) r = BoundsRect();
    return r;
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
    FHintFont.SetColor(clSystemColor | COLOR_INFOTEXT);
}

TScreen::~TScreen() = default;

HCURSOR TScreen::Cursors(int Index) const {
    auto it = FCursors.find(Index);
    if (it != FCursors.end()) return it->second;
    uintptr_t id = IDC_ARROW;
    switch (Index) {
    case crNone:
        return nullptr;
    case crCross:
        id = IDC_CROSS;
        break;
    case crIBeam:
        id = IDC_IBEAM;
        break;
    case crSizeNESW:
        id = IDC_SIZENESW;
        break;
    case crSizeNS:
    case crVSplit:
        id = IDC_SIZENS;
        break;
    case crSizeNWSE:
        id = IDC_SIZENWSE;
        break;
    case crSizeWE:
    case crHSplit:
        id = IDC_SIZEWE;
        break;
    case crUpArrow:
        id = IDC_UPARROW;
        break;
    case crHourGlass:
    case crSQLWait:
        id = IDC_WAIT;
        break;
    case crNoDrop:
    case crNo:
        id = IDC_NO;
        break;
    case crAppStart:
        id = IDC_APPSTARTING;
        break;
    case crHelp:
        id = IDC_HELP;
        break;
    case crHandPoint:
        id = IDC_HAND;
        break;
    case crSizeAll:
        id = IDC_SIZEALL;
        break;
    default:
        break;
    }
    HCURSOR c = LoadCursor(nullptr, MAKEINTATOM(static_cast<ATOM>(id)));
    FCursors[Index] = c;
    return c;
}

void TScreen::SetCursors(int Index, HCURSOR Handle) {
    if (Handle)
        FCursors[Index] = Handle;
    else
        FCursors.erase(Index);
}

void TScreen::SetCursor(TCursor v) {
    if (FCursor == v) return;
    FCursor = v;
    ::SetCursor(Cursors(v == crDefault ? crArrow : v));
}

int TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}
int TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}
TRect TScreen::DesktopRect() const {
    return FMonitor.BoundsRect();
}
TRect TScreen::WorkAreaRect() const {
    return FMonitor.WorkareaRect();
}

void TScreen::AddForm(TCustomForm* Form) {
    FForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    if (FActiveForm == Form) SetActiveForm(nullptr);
}

void TScreen::SetActiveForm(TCustomForm* Form) {
    if (FActiveForm == Form) return;
    FActiveForm = Form;
    if (Form) {
        // the active form goes to the front of the list
        FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
        FForms.insert(FForms.begin(), Form);
    }
    if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) return;
    FActiveControl = Control;
    if (OnActiveControlChange) OnActiveControlChange(this);
}
