// The tab control: a strip of tabs over a page frame. Tabs that do not fit on one line get
// two scroll arrows at the strip's end; a click on them scrolls the strip through WM_HSCROLL
// to the control itself, so a window that subclasses it sees every scroll. A new selection is
// asked for with TCN_SELCHANGING (which may refuse) and told with TCN_SELCHANGE.
#include <algorithm>
#include <vector>

#include "vcl/ComCtlImpl.h"
#include "vcl/ImgList.h"

namespace comctl {
namespace {

constexpr int ArrowSize = 16;

struct TTab {
    std::string Text;
    int Image = -1;
    LPARAM Param = 0;
    DWORD State = 0;
    // The text's width as last measured, with the text and font it was measured for: every
    // paint lays the strip out, and a control painted under its children's backgrounds (an
    // edit's skinned frame) is painted at every keystroke there.
    mutable int TextW = -1;
    mutable std::string TextWFor;
    mutable HFONT TextWFont = nullptr;
};

struct TTabCtl {
    explicit TTabCtl(HWND W) : Wnd(W) {}
    HWND Wnd = nullptr;
    HFONT Font = nullptr;
    TCustomImageList* Images = nullptr;
    std::vector<TTab> Tabs;
    int Sel = -1, FocusTab = -1, Hot = -1;
    int First = 0; // first tab shown when the strip scrolls
    int FixedW = 0, FixedH = 0, MinW = -1;
    int Pressed = 0; // 1 left arrow, 2 right arrow while the mouse holds it
    bool Tracking = false;

    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(Wnd, GWL_STYLE)); }
    bool Vertical() const { return (Style() & TCS_VERTICAL) != 0; }
    bool Bottom() const { return !Vertical() && (Style() & TCS_BOTTOM); }
    bool Multi() const { return (Style() & TCS_MULTILINE) || Vertical(); }
    bool Valid(int I) const { return I >= 0 && I < static_cast<int>(Tabs.size()); }
    RECT Client() const {
        RECT r;
        GetClientRect(Wnd, &r);
        return r;
    }
    int TabHeight() const { return FixedH > 0 ? FixedH : FontHeight(Font) + 8; }

    int TabLength(int I) const {
        if (FixedW > 0 && (Style() & TCS_FIXEDWIDTH)) return FixedW;
        int w = 12;
        const TTab& tab = Tabs[I];
        const HFONT font = UsedFont(Font);
        if (tab.TextW >= 0 && tab.TextWFont == font && tab.TextWFor == tab.Text) {
            w += tab.TextW;
        } else if (HDC dc = GetDC(Wnd)) {
            {
                TSelect sf(dc, font);
                tab.TextW = TextWidth(dc, tab.Text);
            }
            ReleaseDC(Wnd, dc);
            tab.TextWFor = tab.Text;
            tab.TextWFont = font;
            w += tab.TextW;
        } else {
            w += static_cast<int>(tab.Text.size()) * 7;
        }
        if (Images && Tabs[I].Image >= 0) w += Images->Width() + 4;
        int minW = MinW >= 0 ? MinW : 42;
        return std::max(w, minW);
    }

    // Tab rectangles before scrolling, and the number of rows they fill.
    std::vector<RECT> Layout(int& Rows) const {
        std::vector<RECT> out(Tabs.size());
        RECT c = Client();
        int h = TabHeight();
        Rows = Tabs.empty() ? 0 : 1;
        if (Vertical()) {
            int y = 2, col = 0;
            for (size_t i = 0; i < Tabs.size(); ++i) {
                int len = TabLength(static_cast<int>(i));
                if (y + len > c.Bottom - 2 && y > 2) y = 2, ++col, ++Rows;
                out[i] = RECT{2 + col * h, y, 2 + (col + 1) * h, y + len};
                y += len;
            }
            if (Style() & TCS_RIGHT)
                for (RECT& r : out) {
                    int w = r.Right - r.Left;
                    r.Left = c.Right - 2 - (r.Left - 2) - w;
                    r.Right = r.Left + w;
                }
            return out;
        }
        int x = 2, row = 0;
        for (size_t i = 0; i < Tabs.size(); ++i) {
            int len = TabLength(static_cast<int>(i));
            if (Multi() && x + len > c.Right - 2 && x > 2) x = 2, ++row, ++Rows;
            out[i] = RECT{x, 2 + row * h, x + len, 2 + (row + 1) * h};
            x += len;
        }
        if (Bottom())
            for (RECT& r : out) {
                int top = c.Bottom - 2 - (r.Bottom - 2);
                r = RECT{r.Left, top, r.Right, top + h};
            }
        return out;
    }

    bool Overflows() const {
        if (Multi() || Tabs.empty()) return false;
        int rows;
        std::vector<RECT> r = Layout(rows);
        return r.back().Right > Client().Right - 2;
    }

    RECT ArrowsRect() const {
        RECT c = Client();
        int h = TabHeight(), y = Bottom() ? c.Bottom - 2 - h : 2;
        return RECT{c.Right - 2 * ArrowSize - 2, y + (h - ArrowSize) / 2, c.Right - 2,
                    y + (h - ArrowSize) / 2 + ArrowSize};
    }

    // Where tab I stands now, in client coordinates; empty when scrolled out of sight.
    RECT TabRect(int I) const {
        if (!Valid(I)) return RECT{};
        int rows;
        std::vector<RECT> r = Layout(rows);
        RECT t = r[I];
        if (!Multi() && Overflows()) {
            int shift = r[std::clamp(First, 0, static_cast<int>(r.size()) - 1)].Left - 2;
            t.Left -= shift;
            t.Right -= shift;
        }
        return t;
    }

    RECT StripArea(RECT& Display) const {
        RECT c = Client();
        int rows;
        Layout(rows);
        int band = rows * TabHeight() + 2;
        RECT frame = c;
        if (Vertical()) {
            if (Style() & TCS_RIGHT)
                frame.Right -= band;
            else
                frame.Left += band;
        } else if (Bottom()) {
            frame.Bottom -= band;
        } else {
            frame.Top += band;
        }
        Display = RECT{frame.Left + 4, frame.Top + 4, frame.Right - 4, frame.Bottom - 4};
        return frame;
    }

    int HitTest(POINT P, UINT& Flags) const {
        Flags = TCHT_NOWHERE;
        if (!Multi() && Overflows() && PtIn(ArrowsRect(), P)) return -1;
        for (int i = 0; i < static_cast<int>(Tabs.size()); ++i) {
            RECT r = TabRect(i);
            if (!Multi() && Overflows() && r.Left >= ArrowsRect().Left) continue;
            if (PtIn(r, P)) {
                Flags = TCHT_ONITEMLABEL;
                if (Images && Tabs[i].Image >= 0 && P.X < r.Left + 6 + Images->Width())
                    Flags = TCHT_ONITEMICON;
                return i;
            }
        }
        return -1;
    }

    // A selection made by the user: asked, changed, told.
    void Choose(int I) {
        if (!Valid(I) || I == Sel) return;
        if (Notify(Wnd, TCN_SELCHANGING) != 0) return;
        Sel = FocusTab = I;
        EnsureShown(I);
        InvalidateRect(Wnd, nullptr, TRUE);
        Notify(Wnd, TCN_SELCHANGE);
    }

    void EnsureShown(int I) {
        if (Multi() || !Overflows() || !Valid(I)) return;
        int first = First;
        if (I < first) first = I;
        while (first < I && TabRectFrom(first, I).Right > ArrowsRect().Left)
            ++first;
        ScrollTo(first);
    }
    RECT TabRectFrom(int FirstShown, int I) const {
        int rows;
        std::vector<RECT> r = Layout(rows);
        int shift = r[FirstShown].Left - 2;
        return RECT{r[I].Left - shift, r[I].Top, r[I].Right - shift, r[I].Bottom};
    }
    int LastFirst() const {
        // The smallest first tab that still shows the last one whole.
        int n = static_cast<int>(Tabs.size());
        for (int f = 0; f < n; ++f)
            if (TabRectFrom(f, n - 1).Right <= ArrowsRect().Left) return f;
        return n - 1;
    }
    void ScrollTo(int NewFirst) {
        NewFirst = std::clamp(NewFirst, 0, std::max(0, LastFirst()));
        if (NewFirst == First) return;
        SendMessage(Wnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, NewFirst), 0);
    }

    void Paint(HDC DC) {
        RECT c = Client();
        TSelect sf(DC, UsedFont(Font));
        SetBkMode(DC, TRANSPARENT);
        RECT display;
        RECT frame = StripArea(display);
        DrawEdge(DC, &frame, EDGE_RAISED, BF_RECT);
        bool over = Overflows();
        RECT arrows = over ? ArrowsRect() : RECT{};
        int saved = SaveDC(DC);
        if (over) IntersectClipRect(DC, c.Left, c.Top, arrows.Left, c.Bottom);
        for (int i = 0; i < static_cast<int>(Tabs.size()); ++i) {
            if (i != Sel) PaintTab(DC, i);
        }
        if (Valid(Sel)) PaintTab(DC, Sel);
        RestoreDC(DC, saved);
        if (over) {
            RECT l{arrows.Left, arrows.Top, arrows.Left + ArrowSize, arrows.Bottom};
            RECT r{l.Right, arrows.Top, arrows.Right, arrows.Bottom};
            bool canLeft = First > 0, canRight = First < LastFirst();
            for (int k = 0; k < 2; ++k) {
                RECT b = k ? r : l;
                FillSolid(DC, b, GetSysColor(COLOR_BTNFACE));
                RECT e = b;
                DrawEdge(DC, &e, Pressed == k + 1 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
                bool enabled = k ? canRight : canLeft;
                DrawArrow(DC, b, k ? TArrow::Right : TArrow::Left,
                          GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            }
        }
    }

    void PaintTab(HDC DC, int I) {
        RECT r = TabRect(I);
        bool sel = I == Sel;
        if (sel) {
            // The selected tab stands out and opens into the page.
            if (Vertical())
                (Style() & TCS_RIGHT) ? r.Right += 2 : r.Left -= 2;
            else if (Bottom())
                r.Bottom += 2;
            else
                r.Top -= 2;
            r.Left -= 2;
            r.Right += 2;
        }
        if (Style() & TCS_OWNERDRAWFIXED) {
            DRAWITEMSTRUCT d;
            d.CtlType = ODT_TAB;
            d.CtlID = static_cast<UINT>(GetWindowLong(Wnd, GWL_ID));
            d.itemID = static_cast<UINT>(I);
            d.itemAction = ODA_DRAWENTIRE;
            d.itemState = sel ? ODS_SELECTED : 0;
            d.hwndItem = Wnd;
            d.hDC = DC;
            d.rcItem = r;
            d.itemData = static_cast<UINT_PTR>(Tabs[I].Param);
            SendMessage(GetParent(Wnd), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
            return;
        }
        bool hl = (Tabs[I].State & TCIS_HIGHLIGHTED) != 0;
        FillSolid(DC, r, GetSysColor(hl ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        RECT e = r;
        UINT sides = Vertical() ? ((Style() & TCS_RIGHT) ? BF_TOP | BF_RIGHT | BF_BOTTOM
                                                         : BF_TOP | BF_LEFT | BF_BOTTOM)
                     : Bottom() ? BF_LEFT | BF_BOTTOM | BF_RIGHT
                                : BF_LEFT | BF_TOP | BF_RIGHT;
        DrawEdge(DC, &e, EDGE_RAISED, sides);
        RECT t{r.Left + 6, r.Top, r.Right - 4, r.Bottom};
        if (Images && Tabs[I].Image >= 0 && Tabs[I].Image < Images->Count()) {
            int saved = SaveDC(DC);
            {
                TCanvas canvas;
                TCanvasOnDC on(canvas, DC);
                Images->Draw(&canvas, t.Left, (t.Top + t.Bottom - Images->Height()) / 2, Tabs[I].Image);
            }
            RestoreDC(DC, saved);
            t.Left += Images->Width() + 4;
        }
        COLORREF text = hl                                       ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                        : (I == Hot && (Style() & TCS_HOTTRACK)) ? GetSysColor(COLOR_HOTLIGHT)
                                                                 : GetSysColor(COLOR_BTNTEXT);
        SetTextColor(DC, text);
        DrawText(DC, Tabs[I].Text, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (sel && GetFocus() == Wnd && !(SendMessage(Wnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
            RECT f{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 2};
            DrawFocusRect(DC, &f);
        }
    }

    void Fill(int I, TCITEM& It) const {
        const TTab& t = Tabs[I];
        if (It.mask & TCIF_TEXT) CopyText(t.Text, It.pszText, It.cchTextMax);
        if (It.mask & TCIF_IMAGE) It.iImage = t.Image;
        if (It.mask & TCIF_PARAM) It.lParam = t.Param;
        if (It.mask & TCIF_STATE) It.dwState = t.State & It.dwStateMask;
    }
    void Put(TTab& T, const TCITEM& It) {
        if (It.mask & TCIF_TEXT) T.Text = TextOf(It.pszText);
        if (It.mask & TCIF_IMAGE) T.Image = It.iImage;
        if (It.mask & TCIF_PARAM) T.Param = It.lParam;
        if (It.mask & TCIF_STATE) T.State = (T.State & ~It.dwStateMask) | (It.dwState & It.dwStateMask);
    }

    void Changed() {
        First = std::clamp(First, 0, std::max(0, Overflows() ? LastFirst() : 0));
        InvalidateRect(Wnd, nullptr, TRUE);
    }

    LRESULT Proc(UINT Msg, WPARAM WParam, LPARAM LParam) {
        POINT pt{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        int i = static_cast<int>(WParam);
        switch (Msg) {
        case TCM_GETITEMCOUNT:
            return static_cast<LRESULT>(Tabs.size());
        case TCM_INSERTITEM: {
            if (!LParam) return -1;
            int at = std::clamp(i, 0, static_cast<int>(Tabs.size()));
            TTab t;
            Put(t, *reinterpret_cast<const TCITEM*>(LParam));
            Tabs.insert(Tabs.begin() + at, t);
            if (Sel >= at) ++Sel;
            if (FocusTab >= at) ++FocusTab;
            if (Sel < 0) Sel = FocusTab = 0;
            Changed();
            return at;
        }
        case TCM_DELETEITEM:
            if (!Valid(i)) return FALSE;
            Tabs.erase(Tabs.begin() + i);
            if (Sel == i)
                Sel = Tabs.empty() ? -1 : std::min(i, static_cast<int>(Tabs.size()) - 1);
            else if (Sel > i)
                --Sel;
            FocusTab = Sel;
            Changed();
            return TRUE;
        case TCM_DELETEALLITEMS:
            Tabs.clear();
            Sel = FocusTab = Hot = -1;
            First = 0;
            Changed();
            return TRUE;
        case TCM_GETITEM:
            if (!LParam || !Valid(i)) return FALSE;
            Fill(i, *reinterpret_cast<TCITEM*>(LParam));
            return TRUE;
        case TCM_SETITEM:
            if (!LParam || !Valid(i)) return FALSE;
            Put(Tabs[i], *reinterpret_cast<const TCITEM*>(LParam));
            Changed();
            return TRUE;
        case TCM_GETCURSEL:
            return Sel;
        case TCM_SETCURSEL: {
            int old = Sel;
            if (!Valid(i)) return -1;
            Sel = FocusTab = i;
            EnsureShown(i);
            InvalidateRect(Wnd, nullptr, TRUE);
            return old;
        }
        case TCM_GETCURFOCUS:
            return FocusTab;
        case TCM_SETCURFOCUS:
            if (Valid(i)) Choose(i);
            return 0;
        case TCM_GETITEMRECT:
            if (!LParam || !Valid(i)) return FALSE;
            *reinterpret_cast<RECT*>(LParam) = TabRect(i);
            return TRUE;
        case TCM_HITTEST: {
            auto* h = reinterpret_cast<TCHITTESTINFO*>(LParam);
            return h ? HitTest(h->pt, h->flags) : -1;
        }
        case TCM_GETROWCOUNT: {
            int rows;
            Layout(rows);
            return rows;
        }
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(LParam);
            if (!r) return 0;
            RECT display;
            RECT c = Client();
            StripArea(display);
            // The display area's margins inside the client area, applied to the given rectangle.
            int l = display.Left - c.Left, t = display.Top - c.Top, rt = c.Right - display.Right,
                b = c.Bottom - display.Bottom;
            if (WParam)
                *r = RECT{r->Left - l, r->Top - t, r->Right + rt, r->Bottom + b};
            else
                *r = RECT{r->Left + l, r->Top + t, r->Right - rt, r->Bottom - b};
            return 0;
        }
        case TCM_SETITEMSIZE: {
            LRESULT old = MAKELPARAM(FixedW, TabHeight());
            FixedW = LOWORD(static_cast<uintptr_t>(LParam));
            FixedH = HIWORD(static_cast<uintptr_t>(LParam));
            Changed();
            return old;
        }
        case TCM_SETMINTABWIDTH: {
            int old = MinW < 0 ? 42 : MinW;
            MinW = static_cast<int>(LParam);
            Changed();
            return old;
        }
        case TCM_HIGHLIGHTITEM:
            if (!Valid(i)) return FALSE;
            Tabs[i].State = LOWORD(static_cast<uintptr_t>(LParam)) ? Tabs[i].State | TCIS_HIGHLIGHTED
                                                                   : Tabs[i].State & ~TCIS_HIGHLIGHTED;
            InvalidateRect(Wnd, nullptr, TRUE);
            return TRUE;
        case TCM_SETIMAGELIST: {
            auto* old = Images;
            Images = reinterpret_cast<TCustomImageList*>(LParam);
            Changed();
            return reinterpret_cast<LRESULT>(old);
        }
        case TCM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(Images);
        case WM_HSCROLL:
            if (LOWORD(WParam) == SB_THUMBPOSITION) {
                First = std::clamp(static_cast<int>(static_cast<int16_t>(HIWORD(WParam))), 0,
                                   std::max(0, LastFirst()));
                InvalidateRect(Wnd, nullptr, TRUE);
            }
            return 0;
        case WM_SETFONT:
            Font = reinterpret_cast<HFONT>(WParam);
            for (TTab& t : Tabs)
                t.TextW = -1; // a font made anew may come back under an old one's handle
            Changed();
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(Font);
        case WM_SIZE:
            Changed();
            return 0;
        case WM_ERASEBKGND: {
            RECT c = Client();
            FillSolid(reinterpret_cast<HDC>(WParam), c, GetSysColor(COLOR_BTNFACE));
            return 1;
        }
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            TPaintDC dc(Wnd, WParam);
            if (dc.DC()) Paint(dc.DC());
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (!Multi() && Overflows() && PtIn(ArrowsRect(), pt)) {
                RECT a = ArrowsRect();
                Pressed = pt.X < a.Left + ArrowSize ? 1 : 2;
                ScrollTo(First + (Pressed == 1 ? -1 : 1));
                SetCapture(Wnd);
                InvalidateRect(Wnd, &a, TRUE);
                return 0;
            }
            UINT flags;
            int hit = HitTest(pt, flags);
            if (hit >= 0) {
                if (!(Style() & TCS_FOCUSNEVER) && GetFocus() != Wnd) SetFocus(Wnd);
                Choose(hit);
            }
            return 0;
        }
        case WM_LBUTTONUP:
            if (Pressed) {
                Pressed = 0;
                if (GetCapture() == Wnd) ReleaseCapture();
                RECT a = ArrowsRect();
                InvalidateRect(Wnd, &a, TRUE);
            } else {
                Notify(Wnd, NM_CLICK);
            }
            return 0;
        case WM_RBUTTONUP:
            Notify(Wnd, NM_RCLICK);
            return 0;
        case WM_CAPTURECHANGED:
            Pressed = 0;
            return 0;
        case WM_MOUSEMOVE: {
            if (!Tracking) Tracking = AskMouseLeave(Wnd);
            UINT flags;
            int hit = HitTest(pt, flags);
            if (hit != Hot) {
                Hot = hit;
                if (Style() & TCS_HOTTRACK) InvalidateRect(Wnd, nullptr, TRUE);
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            Tracking = false;
            if (Hot != -1) {
                Hot = -1;
                if (Style() & TCS_HOTTRACK) InvalidateRect(Wnd, nullptr, TRUE);
            }
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN: {
            NMTCKEYDOWN kd;
            kd.wVKey = static_cast<Word>(WParam);
            Notify(Wnd, TCN_KEYDOWN, &kd.hdr);
            int n = static_cast<int>(Tabs.size());
            if (n == 0) return 0;
            int to = Sel;
            if (WParam == VK_LEFT || WParam == VK_UP) to = std::max(0, Sel - 1);
            if (WParam == VK_RIGHT || WParam == VK_DOWN) to = std::min(n - 1, Sel + 1);
            if (WParam == VK_HOME) to = 0;
            if (WParam == VK_END) to = n - 1;
            Choose(to);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(Wnd, nullptr, TRUE);
            return 0;
        default:
            break;
        }
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
};

} // namespace

void RegisterTabClass() {
    RegisterControlClass(WC_TABCONTROL, CALLBACK_ControlProc<TTabCtl>, CS_HREDRAW | CS_VREDRAW);
}

} // namespace comctl
