#include "skin/CommonFuncs.h"

#include <cmath>
#include <cstdio>

#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "vcl/Forms.h"
#include "vcl/Themes.h"

namespace {
int Half(int X) {
    return X / 2;
} // toward zero
int GCachedDPI = 0;

bool IsClassNamed(const TObject* Obj, const char* Name) {
    for (const TClassInfo* c = Obj->ClassInfo(); c; c = c->Parent)
        if (SameText(c->Name, Name)) return true;
    return false;
}
} // namespace

namespace {
// Alignment codes shared by both axes: 0 start, 1 end, 2 centre.
int AlignCode(int A) {
    return A == 0 || A == 1 ? A : 2;
}

// The axis on which glyph and caption follow each other (G and T their sizes there).
void AlongAxis(int Align, bool GlyphFirst, int Size, int G, int T, int O, int M, int S, int& GPos,
               int& TPos) {
    int& first = GlyphFirst ? GPos : TPos;
    int& second = GlyphFirst ? TPos : GPos;
    int a = GlyphFirst ? G : T, b = GlyphFirst ? T : G;
    switch (AlignCode(Align)) {
    case 0:
        first = M + O;
        second = M + a + S + O;
        break;
    case 1:
        second = Size - b - M + O;
        first = Size - b - a - M - S + O;
        break;
    default: {
        int c = Half(Size - T - G - S);
        first = c + O;
        second = c + a + S + O;
    }
    }
}

// The other axis: glyph and caption placed each on its own.
void AcrossAxis(int Align, int Size, int G, int T, int O, int M, int& GPos, int& TPos) {
    switch (AlignCode(Align)) {
    case 0:
        GPos = TPos = M + O;
        break;
    case 1:
        TPos = Size - T - M + O;
        GPos = Size - G - M + O;
        break;
    default:
        TPos = Half(Size - T) + O;
        GPos = Half(Size - G) + O;
    }
}
} // namespace

TButtonLayoutResult CalcButtonLayout(TFSButtonLayout Layout, TAlignment HAlign, TVerticalAlignment VAlign,
                                     int W, int H, int gw, int gh, int tw, int th, int o, int m, int s) {
    TButtonLayoutResult r;
    if (Layout == blGlyphLeft || Layout == blGlyphRight) {
        AlongAxis(HAlign, Layout == blGlyphLeft, W, gw, tw, o, m, s, r.Glyph.X, r.Caption.X);
        AcrossAxis(VAlign, H, gh, th, o, m, r.Glyph.Y, r.Caption.Y);
    } else {
        AlongAxis(VAlign, Layout == blGlyphTop, H, gh, th, o, m, s, r.Glyph.Y, r.Caption.Y);
        AcrossAxis(HAlign, W, gw, tw, o, m, r.Glyph.X, r.Caption.X);
    }
    return r;
}

TRect CalcImageRect(const TRect& Rect, int W, int H, TImageFit Fit, TImageAspect Aspect) {
    int RW = Rect.Width(), RH = Rect.Height();
    int w = W, h = H;
    bool proportional = Aspect == TImageAspect::Proportional;
    if (Fit == TImageFit::Stretch || (proportional && (W > RW || H > RH))) {
        if (!proportional || W < 1 || H < 1) {
            w = RW;
            h = RH;
        } else {
            double r = static_cast<double>(W) / H;
            if (H < W) {
                w = RW;
                h = static_cast<int>(std::trunc(RW / r));
                if (h > RH) {
                    h = RH;
                    w = static_cast<int>(std::trunc(RH * r));
                }
            } else {
                h = RH;
                w = static_cast<int>(std::trunc(RH * r));
                if (w > RW) {
                    w = RW;
                    h = static_cast<int>(std::trunc(RW / r));
                }
            }
        }
    }
    int l = Rect.Left + Half(RW - w), t = Rect.Top + Half(RH - h);
    return ::Rect(l, t, l + w, t + h);
}

bool BitInSet(int Bit, const uint8_t (&Set)[32]) {
    if (Bit < 0 || Bit > 255) return false;
    return (Set[Bit >> 3] >> (Bit & 7)) & 1;
}

static int ScreenDPI() {
    if (Screen) return Screen->PixelsPerInch();
    if (!GCachedDPI) {
        HDC dc = GetDC(nullptr);
        GCachedDPI = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc) ReleaseDC(nullptr, dc);
        if (GCachedDPI <= 0) GCachedDPI = 96;
    }
    return GCachedDPI;
}

int ScaleByDPI(int Value) {
    return MulDiv(Value, ScreenDPI(), 96);
}
void ScaleVarByDPI(int& Value) {
    Value = ScaleByDPI(Value);
}
void ResetCachedDPI() {
    GCachedDPI = 0;
}

bool GetClientRectInWindow(HWND Wnd, TRect& Rect) {
    RECT wr;
    if (!GetWindowRect(Wnd, &wr)) return false;
    POINT a{Rect.Left, Rect.Top}, b{Rect.Right, Rect.Bottom};
    ClientToScreen(Wnd, &a);
    ClientToScreen(Wnd, &b);
    Rect = ::Rect(a.X - wr.Left, a.Y - wr.Top, b.X - wr.Left, b.Y - wr.Top);
    return true;
}

void ScreenToWindowPoint(HWND Wnd, TPoint& P) {
    RECT wr;
    if (!GetWindowRect(Wnd, &wr)) return;
    P.X -= wr.Left;
    P.Y -= wr.Top;
}

void WindowToScreenPoint(HWND Wnd, TPoint& P) {
    RECT wr;
    if (!GetWindowRect(Wnd, &wr)) return;
    P.X += wr.Left;
    P.Y += wr.Top;
}

TSize GetIconSize(HICON Icon) {
    TSize s;
    if (!Icon) return s;
    ICONINFO info{};
    if (!GetIconInfo(Icon, &info)) return s;
    if (info.hbmColor) {
        BITMAP bm{};
        if (GetObject(info.hbmColor, sizeof(bm), &bm)) s = {bm.bmWidth, bm.bmHeight};
        DeleteObject(info.hbmColor);
    }
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return s;
}

// Themes are never active here, so only the classic faces are drawn.
void DrawButtonFrame(TControl*, HDC DC, const TRect& Rect, bool, bool, bool Pressed, bool, bool, bool) {
    RECT r = Rect;
    DrawFrameControl(DC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed ? static_cast<UINT>(DFCS_PUSHED) : 0u));
}

// The window layer has no themes, so the active skin's check box stands in for the themed one:
// check boxes drawn by hand (tree and list rows) then match the skinned ones beside them.
void DrawCheckFrame(TControl*, HDC DC, const TRect& Rect, bool Enabled, bool Hot, bool Pressed, bool Checked,
                    bool Transparent) {
    TSkinItem* item = SkinEngine ? SkinEngine->FindItem("CheckBox") : nullptr;
    if (TSkinItemState* s = item ? item->GetPartStateFor(Checked ? 0 : 1, Enabled, Hot, Pressed) : nullptr) {
        const int w = s->GetWidth(), h = s->GetHeight();
        if (w > 0 && h > 0) {
            const int left = Rect.Left + Half(Rect.Width() - w), top = Rect.Top + Half(Rect.Height() - h);
            s->DrawDC(DC, TRect(left, top, left + w, top + h), TStateDrawParams{});
            return;
        }
    }
    RECT r = Rect;
    UINT flags = DFCS_BUTTONCHECK | (Transparent ? static_cast<UINT>(DFCS_TRANSPARENT) : 0u);
    if (!Enabled)
        flags |= DFCS_INACTIVE;
    else if (Checked)
        flags |= DFCS_CHECKED;
    DrawFrameControl(DC, &r, DFC_BUTTON, flags);
}

void DrawBorder(HDC DC, const TRect& Rect, TColor InnerColor, TInnerLine InnerLine, TColor OuterColor) {
    if (OuterColor != clNone) {
        HBRUSH b = CreateSolidBrush(ColorToRGB(OuterColor));
        FrameRect(DC, &Rect, b);
        DeleteObject(b);
    }
    if (InnerColor == clNone || InnerColor == clWindowFrame) return;
    TRect r = ::Rect(Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1);
    HBRUSH b = CreateSolidBrush(ColorToRGB(InnerColor));
    FrameRect(DC, &r, b);
    DeleteObject(b);
    if (InnerLine == TInnerLine::Yes) {
        HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(InnerColor));
        HGDIOBJ old = SelectObject(DC, pen);
        MoveToEx(DC, r.Left + 1, r.Bottom - 2, nullptr);
        LineTo(DC, r.Left + 1, r.Top + 1);
        LineTo(DC, r.Right - 1, r.Top + 1);
        SelectObject(DC, old);
        DeleteObject(pen);
    }
}

HDC GetNCDC(HWND Wnd, HRGN Region) {
    if (reinterpret_cast<uintptr_t>(Region) > 1)
        return GetDCEx(Wnd, Region,
                       DCX_WINDOW | DCX_CACHE | DCX_INTERSECTRGN | DCX_USESTYLE | DCX_KEEPCLIPRGN);
    return GetWindowDC(Wnd);
}

void DrawWindowBorder(HWND Wnd, HRGN UpdateRegion, TColor InnerColor, TInnerLine InnerLine,
                      TColor OuterColor) {
    if (InnerColor == clNone && OuterColor == clNone) return;
    RECT wr;
    if (!GetWindowRect(Wnd, &wr)) return;
    HDC dc = GetNCDC(Wnd, UpdateRegion);
    if (!dc) return;
    DrawBorder(dc, Rect(0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top), InnerColor, InnerLine, OuterColor);
    ReleaseDC(Wnd, dc);
}

void DrawFocusRectDC(HDC DC, const TRect& Rect) {
    int saved = SaveDC(DC);
    SetBkColor(DC, RGB(255, 255, 255));
    SetTextColor(DC, RGB(0, 0, 0));
    DrawFocusRect(DC, &Rect);
    RestoreDC(DC, saved);
}

void DrawFocusRectOn(TCanvas* Canvas, const TRect& Rect) {
    DrawFocusRectDC(Canvas->GetHandle(), Rect);
}

void DrawDesignFrame(TControl* Control, TCanvas* Canvas) {
    if (!Control->ComponentState().Contains(csDesigning)) return;
    Canvas->Pen()->SetStyle(psDash);
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Rectangle(0, 0, Control->Width(), Control->Height());
}

void PaintParentBackground(TControl* Control, HDC DC) {
    TWinControl* parent = Control->Parent();
    if (!parent) return;
    int saved = SaveDC(DC);
    POINT old;
    OffsetWindowOrgEx(DC, Control->Left(), Control->Top(), &old);
    IntersectClipRect(DC, Control->Left(), Control->Top(), Control->Left() + Control->Width(),
                      Control->Top() + Control->Height());
    WPARAM w = reinterpret_cast<WPARAM>(DC);
    parent->Perform(WM_ERASEBKGND, w, static_cast<LPARAM>(w));
    parent->Perform(WM_PAINT, w, 0);
    SetWindowOrgEx(DC, old.X, old.Y, nullptr);
    RestoreDC(DC, saved);
}

void PrintChildControls(TWinControl* Parent, HDC DC, UINT Flags) {
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(Parent->Controls(i));
        if (!child || ((Flags & PRF_CHECKVISIBLE) && !child->Visible())) continue;
        int saved = SaveDC(DC);
        bool db = child->DoubleBuffered;
        child->DoubleBuffered = false;
        OffsetWindowOrgEx(DC, -child->Left(), -child->Top(), nullptr);
        IntersectClipRect(DC, 0, 0, child->Width(), child->Height());
        child->Perform(WM_PRINT, reinterpret_cast<WPARAM>(DC), Flags | PRF_ERASEBKGND | PRF_NONCLIENT);
        child->DoubleBuffered = db;
        RestoreDC(DC, saved);
    }
}

bool CopyScreenToDC(HDC DC, const TRect& ScreenRect) {
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    bool ok = BitBlt(DC, 0, 0, ScreenRect.Width(), ScreenRect.Height(), screen, ScreenRect.Left,
                     ScreenRect.Top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return ok;
}

void RedrawRegionExcept(HWND Wnd, const TRect& Rect, const TRect& Excluded, UINT Flags) {
    HRGN a = CreateRectRgnIndirect(&Rect), b = CreateRectRgnIndirect(&Excluded);
    CombineRgn(a, a, b, RGN_DIFF);
    RedrawWindow(Wnd, nullptr, a, Flags);
    DeleteObject(a);
    DeleteObject(b);
}

TColor ContrastColor(TColor Color) {
    COLORREF c = ColorToRGB(Color);
    auto ch = [](int v) { return v > 180 ? 0 : 255; };
    return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

TColor TextColorOn(TColor Background) {
    COLORREF c = ColorToRGB(Background);
    // Relative luminance of sRGB; black wins where its contrast is the larger (above ~0.18).
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double l =
        0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) + 0.0722 * linear(GetBValue(c));
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? clBlack : clWhite;
}

void EnableChildControls(TWinControl* Parent, bool Enable, const std::vector<TControl*>& Excluded) {
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* c = Parent->Controls(i);
        bool skip = false;
        for (TControl* e : Excluded)
            skip = skip || e == c;
        if (skip) continue;
        c->SetEnabled(Enable);
        if (IsClassNamed(c, "TCustomEdit") || IsClassNamed(c, "TCustomCombo") ||
            IsClassNamed(c, "TFSCustomCombo"))
            c->SetColor(Enable ? clWindow : Parent->Color());
        if (auto* w = dynamic_cast<TWinControl*>(c)) EnableChildControls(w, Enable, Excluded);
    }
}

DWORD QueryUIState(HWND Wnd) {
    return static_cast<DWORD>(SendMessage(Wnd, WM_QUERYUISTATE, 0, 0));
}
bool IsFocusVisible(HWND Wnd) {
    return !(QueryUIState(Wnd) & UISF_HIDEFOCUS);
}
bool IsAccelVisible(HWND Wnd) {
    return !(QueryUIState(Wnd) & UISF_HIDEACCEL);
}

bool GetKeyboardCues() {
    BOOL cues = FALSE;
    SystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &cues, 0);
    return cues != FALSE;
}

int FindFreeCursorSlot() {
    if (!Screen) return 1;
    HCURSOR base = Screen->Cursors(0);
    for (int i = 65533; i >= 32768; --i)
        if (Screen->Cursors(static_cast<int16_t>(i)) == base) return static_cast<int16_t>(i);
    for (int i = 1; i <= 32767; ++i)
        if (Screen->Cursors(i) == base) return i;
    return 1;
}

int AddCursor(HCURSOR Cursor) {
    int slot = FindFreeCursorSlot();
    if (Screen) Screen->SetCursors(slot, Cursor);
    return slot;
}

std::string FormatByteSize(int Decimals, uint64_t Bytes) {
    if (Bytes == 0) return "0";
    if (Bytes < 1024) return std::to_string(Bytes) + "B";
    const char* unit = "KB";
    long double div = 1024.0L;
    if (Bytes >= (1ULL << 40)) {
        unit = "TB";
        div = 1099511627776.0L;
    } else if (Bytes >= (1ULL << 30)) {
        unit = "GB";
        div = 1073741824.0L;
    } else if (Bytes >= (1ULL << 20)) {
        unit = "MB";
        div = 1048576.0L;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Lf", Decimals < 0 ? 0 : Decimals,
                  static_cast<long double>(Bytes) / div);
    std::string s = buf;
    if (size_t dot = s.find('.'); dot != std::string::npos) {
        while (s.size() > dot + 1 && (s.back() == '0' || s.back() == ' '))
            s.pop_back();
        if (s.size() == dot + 1) s.pop_back();
    }
    return s + unit;
}

int32_t CallDwmIsCompositionEnabled(bool& Enabled) {
    Enabled = IsDesktopComposited() != FALSE;
    return 0;
}

int32_t CallDwmSetWindowAttribute(HWND, DWORD, const void*, DWORD) {
    return E_NOTIMPL_RESULT;
}
