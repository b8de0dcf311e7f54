// The diagram item: geometry in floating point, handles, the drag protocol with its panel,
// decorations and rendering to a picture.
#include <algorithm>
#include <cmath>

#include "dvd/Diagrams.h"
#include "dvd/DrawingHelpers.h"
#include "vcl/Screen.h"

namespace dvd {

namespace {
constexpr double Pi = 3.14159265358979323846;

int Sign16(WPARAM W, int Shift) {
    return static_cast<int16_t>((W >> Shift) & 0xFFFF);
}
WPARAM PackStep(int DX, int DY) {
    return static_cast<WPARAM>(static_cast<uint16_t>(DX)) |
           (static_cast<WPARAM>(static_cast<uint16_t>(DY)) << 16);
}
} // namespace

bool PointInRect(const TPoint& P, const TRect& R) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

TPoint CenterPointRounded(const TRect& R) {
    return TPoint(RoundI((R.Left + R.Right) / 2.0), RoundI((R.Top + R.Bottom) / 2.0));
}

TPointF RotatePoint(TPointF P, TPointF C, double Angle) {
    double a = Angle * Pi / 180, c = std::cos(a), s = std::sin(a);
    double dx = P.X - C.X, dy = P.Y - C.Y;
    return {C.X + dx * c - dy * s, C.Y + dx * s + dy * c};
}

void RotatePoints(TPointF* Points, int Count, TPointF Center, double Angle) {
    for (int i = 0; i < Count; ++i)
        Points[i] = RotatePoint(Points[i], Center, Angle);
}

void RectFCorners(const TRectF& R, TPointF C[4]) {
    C[0] = {R.X, R.Y};
    C[1] = {R.X + R.W, R.Y};
    C[2] = {R.X + R.W, R.Y + R.H};
    C[3] = {R.X, R.Y + R.H};
}

TRectF BoundsOfPoints(const TPointF* P, int Count) {
    double x0 = P[0].X, y0 = P[0].Y, x1 = x0, y1 = y0;
    for (int i = 1; i < Count; ++i) {
        x0 = std::min(x0, P[i].X), x1 = std::max(x1, P[i].X);
        y0 = std::min(y0, P[i].Y), y1 = std::max(y1, P[i].Y);
    }
    return {float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
}

LRESULT BroadcastToGraphicChildren(TWinControl* Panel, TMessage& M) {
    if (!Panel) return 0;
    for (int i = 0; i < Panel->ControlCount(); ++i) {
        TControl* c = Panel->Controls(i);
        if (dynamic_cast<TWinControl*>(c)) continue;
        c->WindowProc(M);
        if (M.Result) return M.Result;
    }
    return 0;
}

int FindFreeCursorIndex() {
    HCURSOR def = Screen->Cursors(crDefault);
    for (int i = -3; i >= -32768; --i)
        if (Screen->Cursors(i) == def) return i;
    for (int i = 1; i <= 32767; ++i)
        if (Screen->Cursors(i) == def) return i;
    return 1;
}

int RegisterCursor(HCURSOR Handle) {
    int i = FindFreeCursorIndex();
    Screen->SetCursors(i, Handle);
    return i;
}

std::vector<uint8_t> EncodePng(GpImage* Image) {
    std::vector<uint8_t> out;
    if (!Image) return out;
    CLSID png = ImageFormatPNG; // the encoders are looked up by format
    uint32_t n = 0, size = 0;
    GdipGetImageEncodersSize(&n, &size);
    std::vector<uint8_t> buf(size);
    auto* enc = reinterpret_cast<ImageCodecInfo*>(buf.data());
    GdipGetImageEncoders(n, size, enc);
    for (uint32_t i = 0; i < n; ++i)
        if (enc[i].FormatID == ImageFormatPNG) png = enc[i].Clsid;
    if (GdipSaveImageToStream(Image, &out, &png, nullptr) != Ok) out.clear();
    return out;
}

// ---------------------------------------------------------------------------------------------

VC_PUBLISH(TDiagramItem) {}

TDiagramItem::TDiagramItem(TComponent* AOwner) : TControl(AOwner) {
    Constraints()->SetMinWidth(14);
    Constraints()->SetMinHeight(14);
    SetIntBounds(FLeft, FTop, 100, 50);
    FBoundsF = {float(FLeft), float(FTop), 100, 50};
    FDesignFontSize = float(Font()->Size());
}

TDiagramPanel* TDiagramItem::Panel() const {
    return dynamic_cast<TDiagramPanel*>(Parent());
}

bool TDiagramItem::IsEditing() const {
    return Parent() && Parent()->Perform(CM_DG_ISEDITING) != 0;
}

double TDiagramItem::GetScale() const {
    if (!Parent()) return 1.0;
    LRESULT s = Parent()->Perform(CM_DG_GETSCALE);
    return s == 0 ? 1.0 : double(s) / 65536.0;
}

TRect TDiagramItem::PageRect() const {
    TRect r(0, 0, 0, 0);
    if (Parent())
        Parent()->Perform(CM_DG_GETPAGERECT, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&r));
    return r;
}

TPoint TDiagramItem::PointerPos() const {
    if (TDiagramPanel* p = Panel()) return p->ClientToScreen(p->LastMousePos());
    POINT pt{};
    GetCursorPos(&pt);
    return TPoint(pt.X, pt.Y);
}

void TDiagramItem::SetState(int Bit, bool Value) {
    if (Bit < 0 || Bit > 7 || HasState(Bit) == Value) return;
    FStates = Value ? (FStates | (1 << Bit)) : (FStates & ~(1 << Bit));
    Invalidate();
}

void TDiagramItem::SetOption(int Bit, bool Value) {
    if (Bit < 0 || Bit > 7 || HasOption(Bit) == Value) return;
    FOptions = Value ? (FOptions | (1 << Bit)) : (FOptions & ~(1 << Bit));
    Invalidate();
}

void TDiagramItem::SetBoundsF(float X, float Y, float W, float H) {
    int l = RoundI(X), t = RoundI(Y), w = RoundI(W), h = RoundI(H);
    if ((l != Left() || t != Top() || w != Width() || h != Height()) && Visible()) InvalidateItem();
    FBoundsF = {X, Y, W, H};
    SetIntBounds(l, t, w, h);
}

void TDiagramItem::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if ((ALeft != Left() || ATop != Top() || AWidth != Width() || AHeight != Height()) && Visible())
        InvalidateItem();
    SetIntBounds(ALeft, ATop, AWidth, AHeight);
    FBoundsF = {float(Left()), float(Top()), float(Width()), float(Height())};
}

void TDiagramItem::FollowScroll() {
    // Scrolling moved the integer bounds; the float ones follow by the same amount.
    FBoundsF = {FSavedBounds.X + float(Left() - FSavedPos.X), FSavedBounds.Y + float(Top() - FSavedPos.Y),
                FSavedBounds.W, FSavedBounds.H};
}

TRectF TDiagramItem::GetItemRectF() {
    TRect page = PageRect();
    double s = GetScale();
    return {float((FBoundsF.X + page.Left) / s), float((FBoundsF.Y + page.Top) / s), float(FBoundsF.W / s),
            float(FBoundsF.H / s)};
}

void TDiagramItem::SetItemRectF(const TRectF& R) {
    TRect page = PageRect();
    double s = GetScale();
    SetBoundsF(float(R.X * s - page.Left), float(R.Y * s - page.Top), float(R.W * s), float(R.H * s));
}

void TDiagramItem::SetItemRect(const TRect& R) {
    SetItemRectF({float(R.Left), float(R.Top), float(R.Right - R.Left), float(R.Bottom - R.Top)});
}

TRect TDiagramItem::GetItemRect() {
    TRectF r = GetItemRectF();
    int x = RoundI(r.X), y = RoundI(r.Y);
    return TRect(x, y, x + RoundI(r.W), y + RoundI(r.H));
}

TRect TDiagramItem::GetRotatedBounds() {
    if (FAngle == 0) return GetItemRect();
    TRectF r = GetItemRectF();
    TPointF c[4];
    RectFCorners(r, c);
    RotatePoints(c, 4, {r.X + r.W / 2.0, r.Y + r.H / 2.0}, FAngle);
    TRectF b = BoundsOfPoints(c, 4);
    int x = RoundI(b.X), y = RoundI(b.Y);
    return TRect(x, y, x + RoundI(b.W), y + RoundI(b.H));
}

TRectF TDiagramItem::GetPaintRect() const {
    TRectF r = FBoundsF;
    if (std::fabs(r.X - Left()) > 1) r.X = float(Left());
    if (std::fabs(r.Y - Top()) > 1) r.Y = float(Top());
    return r;
}

void TDiagramItem::SetAngle(double Value) {
    // The remainder of a turn, sign kept; fmod is exact where scaling by 1/360 is not.
    double v = std::fmod(Value, 360.0);
    if (v == FAngle) return;
    if (Visible()) InvalidateItem();
    FAngle = v;
    Perform(CM_DG_ANGLECHANGED);
    Invalidate();
}

void TDiagramItem::SetDesignFontSize(float Size) {
    if (Size == FDesignFontSize) return;
    FDesignFontSize = Size;
    int size = RoundI(GetScale() * Size);
    // Text is drawn at the design size: items that measure their text hear of it even when the
    // rounded font size stays the same.
    if (Font()->Size() == size)
        Perform(CM_FONTCHANGED);
    else
        Font()->SetSize(size);
    Invalidate();
}

void TDiagramItem::RestoreStartBounds() {
    if (!HasState(disMoving) && !HasState(disResizing) && !HasState(disRotating)) return;
    FAngle = FStartAngle;
    SetBoundsF(FStartBounds.X, FStartBounds.Y, FStartBounds.W, FStartBounds.H);
    Invalidate();
}

TRect TDiagramItem::HandleRect(int Code) const {
    int W = Width(), H = Height();
    auto at = [](int x, int y) { return TRect(x, y, x + 7, y + 7); };
    switch (Code) {
    case dhTopLeft:
        return at(-3, -3);
    case dhTop:
        return W >= 29 ? at((W - 7) / 2, -3) : TRect();
    case dhTopRight:
        return at(W - 4, -3);
    case dhLeft:
        return H >= 29 ? at(-3, (H - 7) / 2) : TRect();
    case dhRight:
        return H >= 29 ? at(W - 4, (H - 7) / 2) : TRect();
    case dhBottomLeft:
        return at(-3, H - 4);
    case dhBottom:
        return W >= 29 ? at((W - 7) / 2, H - 4) : TRect();
    case dhBottomRight:
        return at(W - 4, H - 4);
    case dhRotate:
        return W > 21 ? at((W - 7) / 2, -23) : TRect();
    default:
        return TRect();
    }
}

int TDiagramItem::HitTest(int X, int Y) {
    if (!HasState(disSelected) || !IsEditing()) return dhNone;
    TPoint p(X, Y);
    if (HasOption(dioRotatable) && PointInRect(p, HandleRect(dhRotate))) return dhRotate;
    if (HasOption(dioResizable))
        for (int c = dhTopLeft; c <= dhBottomRight; ++c)
            if (PointInRect(p, HandleRect(c))) return c;
    if (HasOption(dioMovable) && PointInRect(p, TRect(0, 0, Width(), Height()))) return dhBody;
    return dhNone;
}

TCursor TDiagramItem::GetHandleCursor(int Code) {
    if (Code == dhBody) return crSizeAll;
    if (Code >= dhTopLeft && Code <= dhBottomRight) {
        // Direction numbers clockwise from the top.
        static const int Dir[] = {7, 0, 1, 6, 2, 5, 4, 3};
        int d = (Dir[Code - dhTopLeft] + int(Round(FAngle / 45))) % 8;
        if (d < 0) d += 8;
        static const TCursor Cycle[] = {crSizeNS, crSizeNESW, crSizeWE, crSizeNWSE};
        return Cycle[d % 4];
    }
    if (Code == dhRotate) return HasState(disPressed) ? crDiagramRotating : crDiagramRotate;
    return crDefault;
}

TPoint TDiagramItem::PanelToItem(const TPoint& P) const {
    TPointF c{FBoundsF.X + FBoundsF.W / 2.0, FBoundsF.Y + FBoundsF.H / 2.0};
    TPointF q = RotatePoint({double(P.X), double(P.Y)}, c, -FAngle);
    return TPoint(int(std::floor(q.X - FBoundsF.X)), int(std::floor(q.Y - FBoundsF.Y)));
}

void TDiagramItem::MouseActivate(TShiftState Shift) {
    TWinControl* p = Parent();
    if (Shift.Contains(ssCtrl)) {
        SetState(disSelected, !HasState(disSelected));
        if (p) p->Perform(CM_DG_SELECTIONCHANGED, reinterpret_cast<WPARAM>(this));
    } else if (!HasState(disSelected)) {
        SetState(disSelected, true);
        if (p) p->Perform(CM_FOCUSCHANGED, reinterpret_cast<WPARAM>(this));
    }
}

void TDiagramItem::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControl::MouseDown(Button, Shift, X, Y);
    TWinControl* p = Parent();
    if (p && p->CanFocus() && p->HandleAllocated()) p->SetFocus();
    SetState(disPressed, Button == mbLeft);
    if (HasState(disPressed) && IsEditing()) {
        FStartCursor = PointerPos();
        FStartBounds = FBoundsF;
        FStartAngle = FAngle;
        FDragCode = HitTest(X, Y);
        SetCursor(GetHandleCursor(FDragCode));
        TMessage m{CM_DG_BEGINDRAG, reinterpret_cast<WPARAM>(&FStartCursor), FDragCode, 0};
        BroadcastToGraphicChildren(p, m);
    }
}

void TDiagramItem::BeginDrag(const TPoint& Start, int Code) {
    FStartBounds = FBoundsF;
    FStartAngle = FAngle;
    FStartCursor = Start;
    FDragCode = Code;
    if (!HasState(disSelected) || !IsEditing()) return;
    if (Code == dhBody) {
        if (HasOption(dioMovable)) SetState(disMoving, true);
    } else if (Code >= dhTopLeft && Code <= dhBottomRight) {
        if (HasOption(dioResizable)) {
            SetState(disResizing, true);
            RectFCorners(FStartBounds, FStartCorners);
        }
    } else if (Code == dhRotate && HasOption(dioRotatable)) {
        SetState(disRotating, true);
    }
}

void TDiagramItem::MouseMove(TShiftState Shift, int X, int Y) {
    if (IsEditing()) {
        if (HasState(disPressed)) {
            TPoint p = PointerPos();
            int dx = 0, dy = 0;
            if (FDragCode == dhBody) {
                dx = p.X - FStartCursor.X, dy = p.Y - FStartCursor.Y;
            } else if (FDragCode >= dhTopLeft && FDragCode <= dhBottomRight) {
                TPointF s{double(FStartCursor.X), double(FStartCursor.Y)};
                TPointF q = RotatePoint({double(p.X), double(p.Y)}, s, -FAngle);
                dx = RoundI(q.X - s.X), dy = RoundI(q.Y - s.Y);
            } else if (FDragCode == dhRotate && Parent()) {
                TPoint pp = Parent()->ScreenToClient(p);
                TRect b = BoundsRect();
                TPointF c{(b.Left + b.Right) / 2.0, (b.Top + b.Bottom) / 2.0};
                TPointF q = RotatePoint({double(pp.X), double(pp.Y)}, c, -FStartAngle);
                dx = RoundI(q.X) - RoundI(c.X), dy = RoundI(q.Y) - RoundI(c.Y);
            }
            DragBy(FDragCode, dx, dy);
        } else {
            FDragCode = HitTest(X, Y);
            SetCursor(GetHandleCursor(FDragCode));
        }
    } else {
        SetCursor(HasOption(dioHandCursor) ? crHandPoint : crDefault);
    }
    TControl::MouseMove(Shift, X, Y);
}

void TDiagramItem::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControl::MouseUp(Button, Shift, X, Y);
    SetState(disPressed, false);
    if (!IsEditing()) return;
    FDragCode = HitTest(X, Y);
    SetCursor(GetHandleCursor(FDragCode));
    TPoint p = Parent() ? Parent()->ScreenToClient(PointerPos()) : TPoint(X, Y);
    TMessage m{CM_DG_ENDDRAG, PackStep(p.X, p.Y), FDragCode, 0};
    if (Parent()) Parent()->WindowProc(m);
    m.Result = 0;
    BroadcastToGraphicChildren(Parent(), m);
}

void TDiagramItem::DragBy(int Code, int DX, int DY) {
    if (!IsEditing() || !HasState(disPressed) || !Parent()) return;
    TMessage m{CM_DG_DRAGQUERY, PackStep(DX, DY), Code, 0};
    Parent()->WindowProc(m);
    if (m.Result) return;
    BroadcastToGraphicChildren(Parent(), m);
    if (m.Result) return;
    m.Msg = CM_DG_DRAGAPPLY;
    BroadcastToGraphicChildren(Parent(), m);
    m.Result = 0;
    Parent()->WindowProc(m);
}

void TDiagramItem::LimitStep(int Code, int& DX, int& DY) {
    TRect page = PageRect();
    bool centreOnly = Parent() && Parent()->Perform(CM_DG_GETOPTION, dpoCenterInPage) != 0;
    if (Code == dhBody && HasOption(dioMovable)) {
        auto limit = [](double lo, double hi, double range, int& d) {
            // lo and hi: the start edges (or the centre twice) in page pixels.
            if (lo + d < 0)
                d = -RoundI(lo);
            else if (range > 0 && hi + d > range)
                d = RoundI(range - hi);
        };
        double x0 = FStartBounds.X + page.Left, y0 = FStartBounds.Y + page.Top;
        if (centreOnly) {
            double cx = x0 + FStartBounds.W / 2.0, cy = y0 + FStartBounds.H / 2.0;
            limit(cx, cx, page.Right, DX);
            limit(cy, cy, page.Bottom, DY);
        } else {
            limit(x0, x0 + FStartBounds.W, page.Right, DX);
            limit(y0, y0 + FStartBounds.H, page.Bottom, DY);
        }
    } else if (Code >= dhTopLeft && Code <= dhBottomRight && HasOption(dioResizable) && FAngle == 0 &&
               !centreOnly) {
        ClampResizeRect(Code, DX, DY);
    }
}

void TDiagramItem::ClampResizeRect(int Code, int& DX, int& DY) {
    TRect page = PageRect();
    double l = FStartBounds.X + page.Left, t = FStartBounds.Y + page.Top;
    double r = l + FStartBounds.W, b = t + FStartBounds.H;
    bool top = Code == dhTopLeft || Code == dhTop || Code == dhTopRight;
    bool left = Code == dhTopLeft || Code == dhLeft || Code == dhBottomLeft;
    bool right = Code == dhTopRight || Code == dhRight || Code == dhBottomRight;
    bool bottom = Code == dhBottomLeft || Code == dhBottom || Code == dhBottomRight;
    if (left && l + DX < 0) DX = -RoundI(l);
    if (right && page.Right > 0 && r + DX > page.Right) DX = RoundI(page.Right - r);
    if (top && t + DY < 0) DY = -RoundI(t);
    if (bottom && page.Bottom > 0 && b + DY > page.Bottom) DY = RoundI(page.Bottom - b);
}

void TDiagramItem::ApplyStep(int Code, int DX, int DY) {
    if (Code == dhBody && HasOption(dioMovable)) {
        SetBoundsF(FStartBounds.X + DX, FStartBounds.Y + DY, FStartBounds.W, FStartBounds.H);
    } else if (Code == dhRotate && HasOption(dioRotatable)) {
        double a;
        if (DX == 0)
            a = DY > 0 ? 180 : 0;
        else {
            a = std::atan2(double(DY), double(DX)) * 180 / Pi + 90;
            // Straight left is -90, not 270: angles stay in -180 to 180 before the start is added.
            if (a > 180) a -= 360;
        }
        SetAngle(a + FStartAngle);
    } else if (Code >= dhTopLeft && Code <= dhBottomRight && HasOption(dioResizable) &&
               HasState(disResizing)) {
        bool left = Code == dhTopLeft || Code == dhLeft || Code == dhBottomLeft;
        bool right = Code == dhTopRight || Code == dhRight || Code == dhBottomRight;
        bool top = Code == dhTopLeft || Code == dhTop || Code == dhTopRight;
        bool bottom = Code == dhBottomLeft || Code == dhBottom || Code == dhBottomRight;
        auto limit = [](int sign, double start, int mn, int mx, int& d) {
            if (sign == 0) return;
            if (mn != 0 && start + sign * d < mn) d = int((mn - start) * sign);
            if (mx != 0 && start + sign * d > mx) d = int((mx - start) * sign);
        };
        limit(left    ? -1
              : right ? 1
                      : 0,
              FStartBounds.W, Constraints()->MinWidth(), Constraints()->MaxWidth(), DX);
        limit(top      ? -1
              : bottom ? 1
                       : 0,
              FStartBounds.H, Constraints()->MinHeight(), Constraints()->MaxHeight(), DY);
        TPointF c[4];
        std::copy(FStartCorners, FStartCorners + 4, c);
        // c: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
        if (left) c[0].X += DX, c[3].X += DX;
        if (right) c[1].X += DX, c[2].X += DX;
        if (top) c[0].Y += DY, c[1].Y += DY;
        if (bottom) c[3].Y += DY, c[2].Y += DY;
        TPointF c0{(FStartCorners[0].X + FStartCorners[2].X) / 2,
                   (FStartCorners[0].Y + FStartCorners[2].Y) / 2};
        TPointF c1{(c[0].X + c[2].X) / 2, (c[0].Y + c[2].Y) / 2};
        c1 = RotatePoint(c1, c0, FAngle);
        double w = c[2].X - c[0].X, h = c[2].Y - c[0].Y;
        SetBoundsF(float(c1.X - w / 2), float(c1.Y - h / 2), float(w), float(h));
    }
}

void TDiagramItem::Invalidate() {
    if (Visible()) InvalidateItem();
}

bool TDiagramItem::InvalidateItem() {
    TWinControl* p = Parent();
    if (!p || !p->HandleAllocated()) return true;
    if (FAngle != 0) {
        InvalidateRect(p->Handle(), nullptr, !ControlStyle.Contains(csOpaque));
        return true;
    }
    int W = Width(), H = Height();
    bool editing = IsEditing();
    int g = editing ? 5 : 2;
    auto inv = [&](TRect r) {
        if (r.Right <= r.Left || r.Bottom <= r.Top) return;
        r = TRect(r.Left + Left(), r.Top + Top(), r.Right + Left(), r.Bottom + Top());
        InvalidateRect(p->Handle(), &r, !p->ControlStyle.Contains(csOpaque));
    };
    inv(TRect(-g, -g, W + g, H + g));
    if (editing) {
        TRect h = HandleRect(dhRotate);
        if (h.Right > h.Left) inv(TRect(h.Left - 4, h.Top - 1, h.Right + 4, h.Bottom + 1 + 20));
    }
    return true;
}

void TDiagramItem::PaintDecorations(GpGraphics* G) {
    int W = Width(), H = Height();
    if (W == 0 || H == 0 || !IsEditing()) return;
    bool sel = HasState(disSelected);
    GpPen* pen = nullptr;
    GpSolidFill* white = nullptr;
    GdipCreateSolidFill(0xFFFFFFFF, &white);
    if (HasOption(dioFrame) && (sel || HasState(disHot))) {
        GdipCreatePen1(sel ? 0xFFFF0000 : 0xFF0000FF, 1, UnitPixel, &pen);
        GdipSetPenDashStyle(pen, DashStyleDash);
        GdipDrawRectangleI(G, pen, 0, 0, W, H);
        GdipDeletePen(pen);
    }
    GdipCreatePen1(0xFFFF0000, 1, UnitPixel, &pen);
    if (sel && HasOption(dioRotatable)) {
        TRect h = HandleRect(dhRotate);
        if (h.Right > h.Left) {
            int cx = (h.Left + h.Right) / 2;
            GdipDrawLineI(G, pen, cx, h.Bottom, cx, h.Bottom + 17);
            GdipFillEllipseI(G, white, h.Left, h.Top, 6, 6);
            GdipDrawEllipseI(G, pen, h.Left, h.Top, 6, 6);
        }
    }
    if (sel && HasOption(dioResizable))
        for (int c = dhTopLeft; c <= dhBottomRight; ++c) {
            TRect h = HandleRect(c);
            if (h.Right <= h.Left) continue;
            GdipFillRectangleI(G, white, h.Left, h.Top, 6, 6);
            GdipDrawRectangleI(G, pen, h.Left, h.Top, 6, 6);
        }
    GdipDeletePen(pen);
    GdipDeleteBrush(white);
}

TGPBitmapPtr TDiagramItem::RenderToBitmap(ARGB BackColor, float Scale) {
    TRectF r = GetItemRectF();
    r.X = r.Y = 0;
    TPointF c[4];
    RectFCorners(r, c);
    TPointF centre{r.W / 2.0, r.H / 2.0};
    RotatePoints(c, 4, centre, FAngle);
    TRectF b = BoundsOfPoints(c, 4);
    int w = RoundI(b.W * Scale), h = RoundI(b.H * Scale);
    if (w <= 0 || h <= 0) return nullptr;
    GpImage* img = NewGpImage(w, h, PixelFormat32bppARGB);
    if (!img) return nullptr;
    TGPBitmapPtr out(img);
    GpGraphics* g = nullptr;
    if (GdipGetImageGraphicsContext(img, &g) != Ok) return nullptr;
    GdipGraphicsClear(g, BackColor);
    GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
    GdipSetTextRenderingHint(g, TextRenderingHintAntiAlias);
    GdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
    // Points go: item pixels -> page units -> rotated about the centre -> moved to the
    // bitmap's origin -> the output scale, which applies last.
    GdipScaleWorldTransform(g, Scale, Scale, MatrixOrderPrepend);
    GdipTranslateWorldTransform(g, -b.X, -b.Y, MatrixOrderPrepend);
    GdipTranslateWorldTransform(g, float(centre.X), float(centre.Y), MatrixOrderPrepend);
    GdipRotateWorldTransform(g, float(FAngle), MatrixOrderPrepend);
    GdipTranslateWorldTransform(g, float(-centre.X), float(-centre.Y), MatrixOrderPrepend);
    double ps = GetScale();
    GdipScaleWorldTransform(g, float(1.0 / ps), float(1.0 / ps), MatrixOrderPrepend);
    // The item draws over its integer size; stretch it onto the float page rectangle.
    if (Width() > 0 && Height() > 0)
        GdipScaleWorldTransform(g, float(FBoundsF.W / Width()), float(FBoundsF.H / Height()),
                                MatrixOrderPrepend);
    Paint(g);
    GdipDeleteGraphics(g);
    return out;
}

std::vector<uint8_t> TDiagramItem::SaveToStream() {
    TGPBitmapPtr bmp = RenderToBitmap(0x00FFFFFF, 1.0f);
    return EncodePng(bmp.get());
}

void TDiagramItem::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TDiagramItem::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TDiagramItem::KeyPress(char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TDiagramItem::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CM_DG_BEGINDRAG:
        BeginDrag(*reinterpret_cast<TPoint*>(M.WParam), int(M.LParam));
        return;
    case CM_DG_DRAGQUERY:
        if (HasState(disSelected)) {
            int dx = Sign16(M.WParam, 0), dy = Sign16(M.WParam, 16);
            LimitStep(int(M.LParam), dx, dy);
            M.WParam = PackStep(dx, dy);
        }
        return;
    case CM_DG_DRAGAPPLY:
        if (HasState(disSelected)) ApplyStep(int(M.LParam), Sign16(M.WParam, 0), Sign16(M.WParam, 16));
        return;
    case CM_DG_ENDDRAG:
        SetState(disMoving, false);
        SetState(disResizing, false);
        SetState(disRotating, false);
        return;
    case CM_FOCUSCHANGED: {
        auto* c = reinterpret_cast<TControl*>(M.WParam);
        if (c && c != this) {
            SetState(disSelected, false);
            SetState(disHot, false);
        }
        return;
    }
    case CM_MOUSEENTER:
        TControl::WndProc(M);
        if (M.LParam == 0) SetState(disHot, true);
        return;
    case CM_MOUSELEAVE:
        TControl::WndProc(M);
        if (M.LParam == 0) SetState(disHot, false);
        return;
    case CM_HITTEST: {
        TControl::WndProc(M);
        if (M.Result == 0) M.Result = HitTest(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
        return;
    }
    case CM_VISIBLECHANGED:
        InvalidateItem();
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
        if (ControlStyle.Contains(csNoStdEvents)) break;
        Word key = Word(M.WParam);
        TShiftState shift = KeyDataToShiftState(M.LParam);
        if (M.Msg == WM_KEYDOWN)
            KeyDown(key, shift);
        else if (M.Msg == WM_KEYUP)
            KeyUp(key, shift);
        else {
            char ch = char(key);
            KeyPress(ch);
            key = Word(uint8_t(ch));
        }
        M.WParam = key;
        M.Result = key == 0 ? 1 : 0;
        return;
    }
    default:
        break;
    }
    TControl::WndProc(M);
}

} // namespace dvd
