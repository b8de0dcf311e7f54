// A small single-line editor for the controls' in-place editing, used while the full edit
// control's class is not registered: text, a caret position, typing, deleting and moving.
#include <algorithm>

#include "vcl/ComCtlImpl.h"

namespace comctl {
namespace {

const char* const ClassName = "ComCtlEditBox";
constexpr UINT EM_SETSEL_ = 0x00B1;

struct TEditBox {
    explicit TEditBox(HWND W) : Wnd(W) {}
    HWND Wnd = nullptr;
    HFONT Font = nullptr;
    size_t Caret = 0, Anchor = 0;

    std::string Text() const {
        int n = GetWindowTextLength(Wnd);
        std::string t(static_cast<size_t>(n) + 1, '\0');
        GetWindowText(Wnd, t.data(), n + 1);
        t.resize(static_cast<size_t>(n));
        return t;
    }
    void Replace(const std::string& With) {
        std::string t = Text();
        size_t a = std::min({Caret, Anchor, t.size()}), b = std::min(std::max(Caret, Anchor), t.size());
        t = t.substr(0, a) + With + t.substr(b);
        Caret = Anchor = a + With.size();
        DefWindowProc(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
        InvalidateRect(Wnd, nullptr, TRUE);
    }
    static size_t Prev(const std::string& T, size_t P) {
        if (P == 0) return 0;
        --P;
        while (P > 0 && (static_cast<unsigned char>(T[P]) & 0xC0) == 0x80)
            --P;
        return P;
    }
    static size_t Next(const std::string& T, size_t P) {
        if (P >= T.size()) return T.size();
        ++P;
        while (P < T.size() && (static_cast<unsigned char>(T[P]) & 0xC0) == 0x80)
            ++P;
        return P;
    }

    LRESULT Proc(UINT Msg, WPARAM WParam, LPARAM LParam) {
        switch (Msg) {
        case WM_CREATE:
            Caret = Anchor = Text().size();
            break;
        case WM_SETFONT:
            Font = reinterpret_cast<HFONT>(WParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(Font);
        case WM_SETTEXT: {
            LRESULT r = DefWindowProc(Wnd, Msg, WParam, LParam);
            Caret = Anchor = Text().size();
            InvalidateRect(Wnd, nullptr, TRUE);
            return r;
        }
        case EM_SETSEL_: {
            size_t n = Text().size();
            auto a = static_cast<intptr_t>(WParam), b = static_cast<intptr_t>(LParam);
            Anchor = a < 0 ? n : std::min(static_cast<size_t>(a), n);
            Caret = b < 0 ? n : std::min(static_cast<size_t>(b), n);
            InvalidateRect(Wnd, nullptr, TRUE);
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_WANTARROWS;
        case WM_LBUTTONDOWN:
            SetFocus(Wnd);
            return 0;
        case WM_CHAR: {
            auto ch = static_cast<char32_t>(WParam);
            if (ch == 8) {
                std::string t = Text();
                if (Caret == Anchor) Anchor = Prev(t, Caret);
                Replace("");
            } else if (ch >= 0x20 && ch != 0x7F) {
                std::string u;
                if (ch < 0x80)
                    u = static_cast<char>(ch);
                else if (ch < 0x800)
                    u = {static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F))};
                else if (ch < 0x10000)
                    u = {static_cast<char>(0xE0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (ch & 0x3F))};
                else
                    u = {static_cast<char>(0xF0 | (ch >> 18)), static_cast<char>(0x80 | ((ch >> 12) & 0x3F)),
                         static_cast<char>(0x80 | ((ch >> 6) & 0x3F)), static_cast<char>(0x80 | (ch & 0x3F))};
                Replace(u);
            }
            return 0;
        }
        case WM_KEYDOWN: {
            std::string t = Text();
            bool shift = GetKeyState(VK_SHIFT) < 0;
            switch (WParam) {
            case VK_LEFT:
                Caret = Prev(t, Caret);
                break;
            case VK_RIGHT:
                Caret = Next(t, Caret);
                break;
            case VK_HOME:
                Caret = 0;
                break;
            case VK_END:
                Caret = t.size();
                break;
            case VK_DELETE:
                if (Caret == Anchor) Anchor = Next(t, Caret);
                Replace("");
                return 0;
            default:
                return 0;
            }
            if (!shift) Anchor = Caret;
            InvalidateRect(Wnd, nullptr, TRUE);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(Wnd, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            TPaintDC dc(Wnd, WParam);
            if (!dc.DC()) return 0;
            RECT c;
            GetClientRect(Wnd, &c);
            FillSolid(dc.DC(), c, GetSysColor(COLOR_WINDOW));
            TSelect sf(dc.DC(), UsedFont(Font));
            SetBkMode(dc.DC(), TRANSPARENT);
            std::string t = Text();
            size_t a = std::min(Caret, Anchor), b = std::max(Caret, Anchor);
            int x0 = 2 + TextWidth(dc.DC(), t.substr(0, a)), x1 = 2 + TextWidth(dc.DC(), t.substr(0, b));
            if (b > a && GetFocus() == Wnd)
                FillSolid(dc.DC(), RECT{x0, 1, x1, c.Bottom - 1}, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc.DC(), GetSysColor(COLOR_WINDOWTEXT));
            RECT r{2, 0, c.Right, c.Bottom};
            DrawText(dc.DC(), t, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            if (GetFocus() == Wnd) {
                int cx = 2 + TextWidth(dc.DC(), t.substr(0, Caret));
                FillSolid(dc.DC(), RECT{cx, 2, cx + 1, c.Bottom - 2}, GetSysColor(COLOR_WINDOWTEXT));
            }
            return 0;
        }
        default:
            break;
        }
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
};

} // namespace

void RegisterEditBoxClass() {
    WNDCLASS wc;
    wc.lpfnWndProc = CALLBACK_ControlProc<TEditBox>;
    wc.hCursor = LoadCursor(nullptr, MAKEINTATOM(static_cast<ATOM>(IDC_IBEAM)));
    wc.lpszClassName = ClassName;
    RegisterClass(&wc);
}

const char* EditBoxClass() {
    WNDCLASS wc;
    return GetClassInfo(nullptr, "Edit", &wc) ? "Edit" : ClassName;
}

} // namespace comctl
