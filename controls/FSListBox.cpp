#include "controls/FSListBox.h"

#include "skin/CommonFuncs.h"
#include "skin/NCScrollBar.h"
#include "skin/SkinEngine.h"

VC_PUBLISH(TFSListBox) {
    P.Prop("ScrollBar", &TFSListBox::ScrollBar, &TFSListBox::SetScrollBar);
    P.Prop("BorderColor", &TFSListBox::BorderColor, &TFSListBox::SetBorderColor)
        .Type(ColorTypeInfo())
        .Default(clWindowFrame);
}

TFSListBox::TFSListBox(TComponent* AOwner) : TListBox(AOwner) {
    FScrollBar = std::make_unique<TNCScrollBar>(this, SkinEngine);
}

TFSListBox::~TFSListBox() {
    FScrollBar.reset();
}

void TFSListBox::CreateWnd() {
    TListBox::CreateWnd();
    FScrollBar->Attach(this, TTrackThumb::Yes);
}

void TFSListBox::SetScrollBar(TNCScrollBar* Value) {
    if (Value) FScrollBar->Assign(Value);
}

void TFSListBox::SetBorderColor(TColor Value) {
    if (Value == FBorderColor) return;
    FBorderColor = Value;
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void TFSListBox::Print(TMessage& M) {
    bool buffered = DoubleBuffered;
    DoubleBuffered = false;
    TListBox::WndProc(M);
    DoubleBuffered = buffered;
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    if (!dc) return;
    if ((M.LParam & PRF_CHECKVISIBLE) && !Visible()) return;
    if (!(M.LParam & PRF_NONCLIENT)) return;
    DrawBorder(dc, TRect(0, 0, Width(), Height()), Color(), InnerLine(), FBorderColor);
}

// The client edge's inner line takes the list's colour, so the border shows as one flat line.
TInnerLine TFSListBox::InnerLine() const {
    return Color() != clWindowFrame && Color() != clNone ? TInnerLine::Yes : TInnerLine::No;
}

void TFSListBox::WndProc(TMessage& M) {
    if (M.Msg == WM_PRINT) {
        Print(M);
        return;
    }
    TListBox::WndProc(M);
    // Our list box has no 3-D border: a single border is always the flat one drawn here.
    if (M.Msg == WM_NCPAINT && BorderStyle() == bsSingle && HandleAllocated())
        DrawWindowBorder(Handle(), reinterpret_cast<HRGN>(M.WParam), Color(), InnerLine(), FBorderColor);
}
