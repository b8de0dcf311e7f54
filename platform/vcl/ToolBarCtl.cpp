// The tool bar: a row of buttons (push, check, check groups, drop-downs, separators) that
// sends WM_COMMAND with the button's command on release, TBN_DROPDOWN for a drop-down part,
// and TBN_HOTITEMCHANGE when the hot button changes (the parent may refuse). With
// TBSTYLE_TRANSPARENT the parent's background shows behind the buttons.
#include <algorithm>
#include <vector>

#include "vcl/ComCtlImpl.h"
#include "vcl/ImgList.h"

namespace comctl {
namespace {

constexpr int DropWidth = 12;
constexpr int SeparatorWidth = 8;

struct TButton {
    TBBUTTON Info;
    std::string Text;
};

struct TToolBarCtl {
    explicit TToolBarCtl(HWND W) : Wnd(W) {}
    HWND Wnd = nullptr;
    HFONT Font = nullptr;
    TCustomImageList* Images = nullptr;
    std::vector<TButton> Buttons;
    SIZE ButtonSize{23, 22};
    SIZE BitmapSize{16, 15};
    DWORD ExStyle = 0;
    int Hot = -1;
    int Pressed = -1; // index of the button the mouse holds
    bool PressedIn = false;
    bool Tracking = false;

    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(Wnd, GWL_STYLE)); }
    bool Valid(int I) const { return I >= 0 && I < static_cast<int>(Buttons.size()); }
    bool Separator(int I) const { return (Buttons[I].Info.fsStyle & BTNS_SEP) != 0; }
    bool Hidden(int I) const { return (Buttons[I].Info.fsState & TBSTATE_HIDDEN) != 0; }
    bool Enabled(int I) const { return (Buttons[I].Info.fsState & TBSTATE_ENABLED) != 0; }
    bool HasArrow(int I) const {
        Byte st = Buttons[I].Info.fsStyle;
        return (st & BTNS_WHOLEDROPDOWN) || ((st & BTNS_DROPDOWN) && (ExStyle & TBSTYLE_EX_DRAWDDARROWS));
    }
    int IndexOf(int Command) const {
        for (size_t i = 0; i < Buttons.size(); ++i)
            if (Buttons[i].Info.idCommand == Command) return static_cast<int>(i);
        return -1;
    }

    int Width(int I) const {
        if (Hidden(I)) return 0;
        if (Separator(I)) return Buttons[I].Info.iBitmap > 0 ? Buttons[I].Info.iBitmap : SeparatorWidth;
        int w = ButtonSize.cx;
        const std::string& t = Buttons[I].Text;
        if (!t.empty()) {
            HDC dc = GetDC(Wnd);
            int tw = static_cast<int>(t.size()) * 7;
            if (dc) {
                {
                    TSelect sf(dc, UsedFont(Font));
                    tw = TextWidth(dc, t);
                }
                ReleaseDC(Wnd, dc);
            }
            bool image = Images && Buttons[I].Info.iBitmap >= 0;
            if (Style() & TBSTYLE_LIST)
                w = (image ? BitmapSize.cx + 10 : 6) + tw + 6;
            else
                w = std::max(w, tw + 12);
        }
        if (HasArrow(I)) w += DropWidth;
        return w;
    }
    int Height() const {
        int h = ButtonSize.cy;
        bool anyText =
            std::any_of(Buttons.begin(), Buttons.end(), [](const TButton& b) { return !b.Text.empty(); });
        if (anyText && !(Style() & TBSTYLE_LIST) && Images)
            h = std::max(h, BitmapSize.cy + FontHeight(Font) + 10);
        if (anyText) h = std::max(h, FontHeight(Font) + 8);
        return h;
    }

    RECT ItemRect(int I) const {
        RECT c;
        GetClientRect(Wnd, &c);
        int x = 0, y = 0, h = Height();
        bool wrap = (Style() & TBSTYLE_WRAPABLE) != 0;
        for (int k = 0; k <= I && k < static_cast<int>(Buttons.size()); ++k) {
            int w = Width(k);
            if (wrap && x > 0 && x + w > c.Right) x = 0, y += h;
            if (k == I) return RECT{x, y, x + w, y + h};
            x += w;
            if (Buttons[k].Info.fsState & TBSTATE_WRAP) x = 0, y += h;
        }
        return RECT{};
    }

    int HitTest(POINT P) const {
        for (int i = 0; i < static_cast<int>(Buttons.size()); ++i)
            if (!Hidden(i) && PtIn(ItemRect(i), P)) return Separator(i) ? -i - 1 : i;
        return -1;
    }

    void SetHot(int I) {
        if (I == Hot) return;
        NMTBHOTITEM nm;
        nm.idOld = Valid(Hot) ? Buttons[Hot].Info.idCommand : 0;
        nm.idNew = Valid(I) ? Buttons[I].Info.idCommand : 0;
        nm.dwFlags = Valid(I) ? 0 : 0x20; // HICF_LEAVING
        if (Notify(Wnd, TBN_HOTITEMCHANGE, &nm.hdr) != 0) return;
        Hot = I;
        InvalidateRect(Wnd, nullptr, TRUE);
    }

    bool SetState(int I, Byte Bit, bool On) {
        if (!Valid(I)) return false;
        Byte& s = Buttons[I].Info.fsState;
        Byte now = On ? s | Bit : s & ~Bit;
        if (now != s) {
            s = now;
            RECT r = ItemRect(I);
            InvalidateRect(Wnd, &r, TRUE);
        }
        return true;
    }

    // A check button of a group: checking it unchecks the others of its run of group buttons.
    void Check(int I) {
        const TBBUTTON& b = Buttons[I].Info;
        if ((b.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) {
            if (b.fsState & TBSTATE_CHECKED) return; // a group keeps one checked
            int lo = I, hi = I;
            auto inGroup = [&](int k) {
                return Valid(k) && (Buttons[k].Info.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP;
            };
            while (inGroup(lo - 1))
                --lo;
            while (inGroup(hi + 1))
                ++hi;
            for (int k = lo; k <= hi; ++k)
                SetState(k, TBSTATE_CHECKED, k == I);
            return;
        }
        SetState(I, TBSTATE_CHECKED, !(b.fsState & TBSTATE_CHECKED));
    }

    LRESULT DropDown(int I) {
        NMTOOLBAR nm;
        nm.iItem = Buttons[I].Info.idCommand;
        nm.tbButton = Buttons[I].Info;
        nm.rcButton = ItemRect(I);
        SetState(I, TBSTATE_PRESSED, true);
        UpdateWindow(Wnd);
        LRESULT r = Notify(Wnd, TBN_DROPDOWN, &nm.hdr);
        if (Valid(I)) SetState(I, TBSTATE_PRESSED, false);
        return r;
    }

    // NM_CUSTOMDRAW at one stage; the parent's drawing leaves the DC as it found it.
    LRESULT CustomDraw(HDC DC, DWORD Stage, const RECT& R, int I, UINT ItemState) {
        NMCUSTOMDRAW cd;
        cd.dwDrawStage = Stage;
        cd.hdc = DC;
        cd.rc = R;
        cd.dwItemSpec = Valid(I) ? static_cast<UINT_PTR>(Buttons[I].Info.idCommand) : 0;
        cd.uItemState = ItemState;
        cd.lItemlParam = Valid(I) ? static_cast<LPARAM>(Buttons[I].Info.dwData) : 0;
        const int saved = SaveDC(DC);
        const LRESULT r = Notify(Wnd, NM_CUSTOMDRAW, &cd.hdr);
        RestoreDC(DC, saved);
        return r;
    }

    void Paint(HDC DC) {
        TSelect sf(DC, UsedFont(Font));
        SetBkMode(DC, TRANSPARENT);
        bool flat = (Style() & (TBSTYLE_FLAT | TBSTYLE_TRANSPARENT)) != 0;
        RECT client{};
        GetClientRect(Wnd, &client);
        const LRESULT whole = CustomDraw(DC, CDDS_PREPAINT, client, -1, 0);
        if (whole & CDRF_SKIPDEFAULT) return;
        for (int i = 0; i < static_cast<int>(Buttons.size()); ++i) {
            if (Hidden(i)) continue;
            RECT r = ItemRect(i);
            const TBBUTTON& b = Buttons[i].Info;
            if ((whole & CDRF_NOTIFYITEMDRAW) && !Separator(i)) {
                const bool pressed = (b.fsState & TBSTATE_PRESSED) || (i == Pressed && PressedIn);
                const UINT state = (pressed ? CDIS_SELECTED : 0) |
                                   ((b.fsState & TBSTATE_CHECKED) ? CDIS_CHECKED : 0) |
                                   (Enabled(i) ? 0 : CDIS_DISABLED) | (i == Hot && Enabled(i) ? CDIS_HOT : 0);
                if (CustomDraw(DC, CDDS_ITEMPREPAINT, r, i, state) & CDRF_SKIPDEFAULT) continue;
            }
            if (Separator(i)) {
                if (flat) {
                    RECT e{(r.Left + r.Right) / 2 - 1, r.Top + 2, (r.Left + r.Right) / 2 + 1, r.Bottom - 2};
                    DrawEdge(DC, &e, EDGE_ETCHED, BF_LEFT);
                }
                continue;
            }
            bool down = (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0 || (i == Pressed && PressedIn);
            bool enabled = Enabled(i);
            if (b.fsState & TBSTATE_CHECKED) FillSolid(DC, r, GetSysColor(COLOR_3DLIGHT));
            if (down) {
                RECT e = r;
                DrawEdge(DC, &e, BDR_SUNKENOUTER, BF_RECT);
            } else if (!flat || (i == Hot && enabled)) {
                RECT e = r;
                DrawEdge(DC, &e, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
            }
            RECT content = r;
            if (HasArrow(i)) {
                content.Right -= DropWidth;
                RECT a{content.Right, r.Top, r.Right, r.Bottom};
                if (!(b.fsStyle & BTNS_WHOLEDROPDOWN)) {
                    RECT sep{a.Left, a.Top + 2, a.Left + 2, a.Bottom - 2};
                    DrawEdge(DC, &sep, EDGE_ETCHED, BF_LEFT);
                }
                DrawArrow(DC, a, TArrow::Down, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            }
            int off = down ? 1 : 0;
            bool image = Images && b.iBitmap >= 0 && b.iBitmap < Images->Count();
            RECT t = content;
            if (image) {
                int x, y;
                if (Style() & TBSTYLE_LIST || Buttons[i].Text.empty()) {
                    x = Buttons[i].Text.empty() ? (content.Left + content.Right - Images->Width()) / 2
                                                : content.Left + 4;
                    y = (content.Top + content.Bottom - Images->Height()) / 2;
                    t.Left = x + Images->Width() + 4;
                } else {
                    x = (content.Left + content.Right - Images->Width()) / 2;
                    y = content.Top + 3;
                    t.Top = y + Images->Height() + 1;
                }
                int saved = SaveDC(DC);
                {
                    TCanvas canvas;
                    TCanvasOnDC on(canvas, DC);
                    Images->Draw(&canvas, x + off, y + off, b.iBitmap, enabled);
                }
                RestoreDC(DC, saved);
            }
            if (!Buttons[i].Text.empty()) {
                RECT tr{t.Left + off, t.Top + off, t.Right + off, t.Bottom + off};
                SetTextColor(DC, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
                UINT just = image && (Style() & TBSTYLE_LIST) ? DT_LEFT : DT_CENTER;
                DrawText(DC, Buttons[i].Text, &tr, just | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            }
        }
    }

    void Insert(int At, const TBBUTTON& B) {
        At = std::clamp(At, 0, static_cast<int>(Buttons.size()));
        TButton b;
        b.Info = B;
        b.Text = TextOf(B.iString);
        b.Info.iString = nullptr;
        Buttons.insert(Buttons.begin() + At, b);
        if (Hot >= At) ++Hot;
        Pressed = -1;
        InvalidateRect(Wnd, nullptr, TRUE);
    }

    void AutoSize() {
        if (Style() & CCS_NORESIZE) return;
        HWND parent = GetParent(Wnd);
        RECT pc{};
        if (parent) GetClientRect(parent, &pc);
        int h = 0;
        for (int i = 0; i < static_cast<int>(Buttons.size()); ++i)
            h = std::max(h, static_cast<int>(ItemRect(i).Bottom));
        h = std::max(h, Height()) + 2;
        if (Style() & CCS_NOPARENTALIGN) {
            RECT w;
            GetWindowRect(Wnd, &w);
            SetWindowPos(Wnd, nullptr, 0, 0, w.Right - w.Left, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            bool bottom = (Style() & CCS_BOTTOM) == CCS_BOTTOM;
            SetWindowPos(Wnd, nullptr, 0, bottom ? pc.Bottom - h : 0, pc.Right, h,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    LRESULT Proc(UINT Msg, WPARAM WParam, LPARAM LParam) {
        POINT pt{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        int id = static_cast<int>(WParam);
        switch (Msg) {
        case TB_BUTTONSTRUCTSIZE:
            return 0;
        case TB_ADDBUTTONS: {
            auto* b = reinterpret_cast<const TBBUTTON*>(LParam);
            if (!b) return FALSE;
            for (UINT k = 0; k < std::min<UINT>(static_cast<UINT>(WParam), 10000); ++k)
                Insert(static_cast<int>(Buttons.size()), b[k]);
            return TRUE;
        }
        case TB_INSERTBUTTON:
            if (!LParam) return FALSE;
            Insert(id < 0 ? static_cast<int>(Buttons.size()) : id,
                   *reinterpret_cast<const TBBUTTON*>(LParam));
            return TRUE;
        case TB_DELETEBUTTON:
            if (!Valid(id)) return FALSE;
            Buttons.erase(Buttons.begin() + id);
            Hot = Pressed = -1;
            InvalidateRect(Wnd, nullptr, TRUE);
            return TRUE;
        case TB_GETBUTTON: {
            auto* b = reinterpret_cast<TBBUTTON*>(LParam);
            if (!b || !Valid(id)) return FALSE;
            *b = Buttons[id].Info;
            b->iString = Buttons[id].Text.c_str();
            return TRUE;
        }
        case TB_BUTTONCOUNT:
            return static_cast<LRESULT>(Buttons.size());
        case TB_COMMANDTOINDEX:
            return IndexOf(id);
        case TB_GETBUTTONTEXT: {
            int i = IndexOf(id);
            if (i < 0) return -1;
            if (LParam)
                CopyText(Buttons[i].Text, reinterpret_cast<char*>(LParam),
                         static_cast<int>(Buttons[i].Text.size()) + 1);
            return static_cast<LRESULT>(Buttons[i].Text.size());
        }
        case TB_ENABLEBUTTON:
            return SetState(IndexOf(id), TBSTATE_ENABLED, LOWORD(static_cast<uintptr_t>(LParam)) != 0);
        case TB_CHECKBUTTON:
            return SetState(IndexOf(id), TBSTATE_CHECKED, LOWORD(static_cast<uintptr_t>(LParam)) != 0);
        case TB_PRESSBUTTON:
            return SetState(IndexOf(id), TBSTATE_PRESSED, LOWORD(static_cast<uintptr_t>(LParam)) != 0);
        case TB_HIDEBUTTON: {
            bool ok = SetState(IndexOf(id), TBSTATE_HIDDEN, LOWORD(static_cast<uintptr_t>(LParam)) != 0);
            InvalidateRect(Wnd, nullptr, TRUE);
            return ok;
        }
        case TB_ISBUTTONENABLED:
        case TB_ISBUTTONCHECKED:
        case TB_ISBUTTONPRESSED:
        case TB_ISBUTTONHIDDEN: {
            int i = IndexOf(id);
            if (i < 0) return 0;
            Byte bit = Msg == TB_ISBUTTONENABLED   ? TBSTATE_ENABLED
                       : Msg == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                       : Msg == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED
                                                   : TBSTATE_HIDDEN;
            return (Buttons[i].Info.fsState & bit) != 0;
        }
        case TB_SETSTATE: {
            int i = IndexOf(id);
            if (i < 0) return FALSE;
            Buttons[i].Info.fsState = static_cast<Byte>(LOWORD(static_cast<uintptr_t>(LParam)));
            InvalidateRect(Wnd, nullptr, TRUE);
            return TRUE;
        }
        case TB_GETSTATE: {
            int i = IndexOf(id);
            return i < 0 ? -1 : Buttons[i].Info.fsState;
        }
        case TB_GETITEMRECT:
            if (!LParam || !Valid(id)) return FALSE;
            *reinterpret_cast<RECT*>(LParam) = ItemRect(id);
            return TRUE;
        case TB_GETRECT: {
            int i = IndexOf(id);
            if (!LParam || i < 0) return FALSE;
            *reinterpret_cast<RECT*>(LParam) = ItemRect(i);
            return TRUE;
        }
        case TB_SETBUTTONSIZE:
            ButtonSize = SIZE{std::max<int>(1, LOWORD(static_cast<uintptr_t>(LParam))),
                              std::max<int>(1, HIWORD(static_cast<uintptr_t>(LParam)))};
            InvalidateRect(Wnd, nullptr, TRUE);
            return TRUE;
        case TB_SETBITMAPSIZE:
            BitmapSize = SIZE{LOWORD(static_cast<uintptr_t>(LParam)), HIWORD(static_cast<uintptr_t>(LParam))};
            return TRUE;
        case TB_GETBUTTONSIZE:
            return MAKELPARAM(ButtonSize.cx, Height());
        case TB_AUTOSIZE:
            AutoSize();
            return 0;
        case TB_SETIMAGELIST: {
            auto* old = Images;
            Images = reinterpret_cast<TCustomImageList*>(LParam);
            if (Images) BitmapSize = SIZE{Images->Width(), Images->Height()};
            InvalidateRect(Wnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case TB_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(Images);
        case TB_SETSTYLE:
            SetWindowLong(Wnd, GWL_STYLE, static_cast<LONG>(LParam));
            InvalidateRect(Wnd, nullptr, TRUE);
            return 0;
        case TB_GETSTYLE:
            return Style();
        case TB_SETEXTENDEDSTYLE: {
            DWORD old = ExStyle;
            ExStyle = static_cast<DWORD>(LParam);
            InvalidateRect(Wnd, nullptr, TRUE);
            return old;
        }
        case TB_GETEXTENDEDSTYLE:
            return ExStyle;
        case TB_HITTEST:
            return LParam ? HitTest(*reinterpret_cast<const POINT*>(LParam)) : -1;
        case TB_GETHOTITEM:
            return Hot;
        case TB_SETHOTITEM: {
            int old = Hot;
            SetHot(Valid(id) && !Separator(id) ? id : -1);
            return old;
        }
        case WM_SETFONT:
            Font = reinterpret_cast<HFONT>(WParam);
            InvalidateRect(Wnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(Font);
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(WParam);
            RECT c;
            GetClientRect(Wnd, &c);
            HWND parent = GetParent(Wnd);
            if ((Style() & TBSTYLE_TRANSPARENT) && parent) {
                // The parent erases its own background under us.
                POINT o{0, 0};
                MapWindowPoints(Wnd, parent, &o, 1);
                POINT old;
                OffsetViewportOrgEx(dc, -o.X, -o.Y, &old);
                SendMessage(parent, WM_ERASEBKGND, WParam, 0);
                SetViewportOrgEx(dc, old.X, old.Y, nullptr);
                return 1;
            }
            FillSolid(dc, c, GetSysColor(COLOR_BTNFACE));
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
            int i = HitTest(pt);
            if (!Valid(i) || !Enabled(i)) return 0;
            const TBBUTTON& b = Buttons[i].Info;
            RECT r = ItemRect(i);
            bool onArrow = (b.fsStyle & BTNS_WHOLEDROPDOWN) ||
                           ((b.fsStyle & BTNS_DROPDOWN) && !HasArrow(i)) ||
                           ((b.fsStyle & BTNS_DROPDOWN) && pt.X >= r.Right - DropWidth);
            if (onArrow && (b.fsStyle & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN))) {
                if (DropDown(i) != TBDDRET_TREATPRESSED) return 0;
            }
            Pressed = i;
            PressedIn = true;
            SetCapture(Wnd);
            InvalidateRect(Wnd, &r, TRUE);
            return 0;
        }
        case WM_MOUSEMOVE: {
            if (!Tracking) Tracking = AskMouseLeave(Wnd);
            if (Valid(Pressed)) {
                RECT r = ItemRect(Pressed);
                bool in = PtIn(r, pt);
                if (in != PressedIn) {
                    PressedIn = in;
                    InvalidateRect(Wnd, &r, TRUE);
                }
                return 0;
            }
            int i = HitTest(pt);
            if (Style() & (TBSTYLE_FLAT | TBSTYLE_TRANSPARENT)) SetHot(Valid(i) && Enabled(i) ? i : -1);
            return 0;
        }
        case WM_LBUTTONUP: {
            int i = Pressed;
            bool in = PressedIn;
            Pressed = -1;
            if (GetCapture() == Wnd) ReleaseCapture();
            if (!Valid(i)) return 0;
            RECT r = ItemRect(i);
            InvalidateRect(Wnd, &r, TRUE);
            if (!in) return 0;
            if (Buttons[i].Info.fsStyle & BTNS_CHECK) Check(i);
            int cmd = Buttons[i].Info.idCommand;
            Notify(Wnd, NM_CLICK);
            if (HWND parent = GetParent(Wnd))
                SendMessage(parent, WM_COMMAND, MAKEWPARAM(cmd, 0), reinterpret_cast<LPARAM>(Wnd));
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(LParam) != Wnd && Pressed >= 0) {
                Pressed = -1;
                InvalidateRect(Wnd, nullptr, TRUE);
            }
            return 0;
        case WM_MOUSELEAVE:
            Tracking = false;
            if (Pressed < 0) SetHot(-1);
            return 0;
        case WM_SIZE:
            InvalidateRect(Wnd, nullptr, TRUE);
            return 0;
        default:
            break;
        }
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
};

} // namespace

void RegisterToolBarClass() {
    RegisterControlClass(TOOLBARCLASSNAME, CALLBACK_ControlProc<TToolBarCtl>, 0);
}

} // namespace comctl
