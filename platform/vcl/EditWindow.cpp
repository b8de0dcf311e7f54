// The edit window: single line (and plain multi line without word wrap), a caret, selection by
// mouse and keyboard with an anchor and an active end, one level of undo that redoes when asked
// again, the clipboard, read-only, password and number-only input, a length limit, margins and
// the EM_ messages. Text is kept as UTF-16 so that positions count as the messages count them.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "gdi/Gdi.h"
#include "rtl/SysUtils.h"
#include "vcl/ControlMessages.h"
#include "vcl/StdWindows.h"
#include "vcl/StdWindowsInternal.h"

namespace {
const char* const EditStateProp = "vc.edit";
constexpr int DefaultLimit = 30000;
constexpr int MaxLimit = 0x7FFFFFFE;

struct TLine {
    int Start = 0, Length = 0; // units, without the line break
};

struct TEditState {
    HWND Wnd = nullptr;
    std::u16string Text;
    int Anchor = 0, Active = 0; // selection ends; Active carries the caret
    std::u16string UndoText;
    int UndoAnchor = 0, UndoActive = 0;
    bool CanUndo = false;
    bool Modified = false;
    bool Focused = false;
    bool MouseSelecting = false;
    int Limit = DefaultLimit;
    char32_t PasswordChar = U'*';
    HFONT Font = nullptr;
    int LeftMargin = 1, RightMargin = 1;
    int ScrollX = 0, TopLine = 0;
    bool HasFormatRect = false;
    TRect FormatRect;
    int DesiredX = -1;    // kept across Up and Down
    bool VScroll = false; // made with a vertical scroll bar (SetScrollInfo hides it when not needed)
    uint64_t Version = 0; // changes with the text, the font and the password character
    struct TMeasured {
        uint64_t Version = ~uint64_t{0};
        DWORD Style = 0;
        std::map<int, std::vector<int>> Lines; // by line start
    };
    mutable TMeasured Measured;
};

TEditState* StateOf(HWND Wnd) {
    return static_cast<TEditState*>(GetProp(Wnd, EditStateProp));
}
DWORD StyleOf(HWND Wnd) {
    return static_cast<DWORD>(GetWindowLong(Wnd, GWL_STYLE));
}
bool IsMulti(HWND Wnd) {
    return (StyleOf(Wnd) & ES_MULTILINE) != 0;
}
int Len(const TEditState& S) {
    return static_cast<int>(S.Text.size());
}
int SelStart(const TEditState& S) {
    return std::min(S.Anchor, S.Active);
}
int SelEnd(const TEditState& S) {
    return std::max(S.Anchor, S.Active);
}

bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
// A position moved off the second half of a surrogate pair.
int Snap(const std::u16string& t, int p, int dir) {
    p = std::clamp(p, 0, static_cast<int>(t.size()));
    if (p > 0 && p < static_cast<int>(t.size()) && IsLow(t[p])) p += dir < 0 ? -1 : 1;
    return p;
}

std::vector<TLine> Lines(HWND Wnd, const TEditState& S) {
    std::vector<TLine> out;
    if (!IsMulti(Wnd)) {
        out.push_back({0, Len(S)});
        return out;
    }
    int start = 0;
    for (int i = 0; i <= Len(S); ++i) {
        if (i == Len(S) || S.Text[i] == u'\n') {
            int end = i;
            if (end > start && S.Text[end - 1] == u'\r') --end;
            out.push_back({start, end - start});
            start = i + 1;
        }
    }
    return out;
}
int LineOf(const std::vector<TLine>& lines, int pos) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (pos <= lines[i].Start + lines[i].Length) return static_cast<int>(i);
    return static_cast<int>(lines.size()) - 1;
}

// The text as drawn: the password character in place of every character.
std::string Shown(HWND Wnd, const TEditState& S, const TLine& L) {
    std::u16string_view part(S.Text.data() + L.Start, L.Length);
    if (StyleOf(Wnd) & ES_PASSWORD) {
        std::string one;
        std::u16string pc;
        char32_t ch = S.PasswordChar ? S.PasswordChar : U'*';
        pc += ch < 0x10000 ? static_cast<char16_t>(ch) : u'*';
        one = Utf16ToUtf8(pc);
        std::string out;
        for (size_t i = 0; i < part.size(); ++i)
            if (!IsLow(part[i])) out += one;
        return out;
    }
    return Utf16ToUtf8(part);
}

// A device context for measuring with the edit's font.
struct TMeasureDC {
    HDC DC;
    HGDIOBJ Old;
    explicit TMeasureDC(const TEditState& S) {
        DC = CreateCompatibleDC(nullptr);
        Old = SelectObject(DC, S.Font ? static_cast<HGDIOBJ>(S.Font) : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~TMeasureDC() {
        SelectObject(DC, Old);
        DeleteDC(DC);
    }
};

int LineHeight(const TEditState& S) {
    TMeasureDC m(S);
    TEXTMETRIC tm{};
    GetTextMetrics(m.DC, &tm);
    return std::max(1, static_cast<int>(tm.tmHeight));
}

// X offsets of every unit boundary of one stretch of a line, from 0 (size Length + 1).
std::vector<int> MeasureStretch(HWND Wnd, const TEditState& S, const TLine& L) {
    std::vector<int> x(L.Length + 1, 0);
    if (L.Length == 0) return x;
    std::string shown = Shown(Wnd, S, L);
    TMeasureDC m(S);
    std::vector<int> dx(shown.size() + 1, 0);
    GetTextExtentExPoint(m.DC, shown.data(), static_cast<int>(shown.size()), -1, nullptr, dx.data(), nullptr);
    // Walk units and bytes together: each character's right edge is the dx of its last byte.
    bool password = StyleOf(Wnd) & ES_PASSWORD;
    size_t byte = 0;
    std::string one;
    if (password) one = Shown(Wnd, S, TLine{L.Start, 1});
    for (int u = 0; u < L.Length;) {
        char16_t c = S.Text[L.Start + u];
        int units = (c >= 0xD800 && c <= 0xDBFF && u + 1 < L.Length) ? 2 : 1;
        size_t bytes;
        if (password) {
            bytes = one.size();
        } else {
            char32_t cp = units == 2 ? 0x10000 : c;
            bytes = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        }
        byte += bytes;
        int right = dx[std::min(byte, shown.size()) - 1];
        for (int k = 1; k <= units; ++k)
            x[u + k] = right;
        u += units;
    }
    return x;
}

// X offsets of every unit boundary of a line (size Length + 1). Long lines are measured in
// stretches so that the cost stays linear; the result is kept until the text or font changes.
const std::vector<int>& Offsets(HWND Wnd, const TEditState& S, const TLine& L) {
    auto& cache = S.Measured;
    DWORD key = StyleOf(Wnd) & ES_PASSWORD;
    if (cache.Version != S.Version || cache.Style != key) {
        cache.Lines.clear();
        cache.Version = S.Version;
        cache.Style = key;
    }
    if (auto it = cache.Lines.find(L.Start);
        it != cache.Lines.end() && it->second.size() == size_t(L.Length) + 1)
        return it->second;
    constexpr int Stretch = 512;
    std::vector<int> x;
    if (L.Length <= 2 * Stretch) {
        x = MeasureStretch(Wnd, S, L);
    } else {
        x.assign(L.Length + 1, 0);
        int done = 0;
        while (done < L.Length) {
            int n = std::min(Stretch, L.Length - done);
            if (done + n < L.Length && IsLow(S.Text[L.Start + done + n])) ++n;
            auto part = MeasureStretch(Wnd, S, TLine{L.Start + done, n});
            for (int k = 1; k <= n; ++k)
                x[done + k] = x[done] + part[k];
            done += n;
        }
    }
    if (cache.Lines.size() > 64) cache.Lines.clear();
    return cache.Lines[L.Start] = std::move(x);
}

TRect FormatRect(HWND Wnd, const TEditState& S) {
    if (S.HasFormatRect) return S.FormatRect;
    RECT c{};
    GetClientRect(Wnd, &c);
    TRect r(c.Left + S.LeftMargin, c.Top + (IsMulti(Wnd) ? 0 : 1), c.Right - S.RightMargin, c.Bottom);
    if (r.Right < r.Left) r.Right = r.Left;
    return r;
}

// Left edge of a line's text in client coordinates (alignment and horizontal scroll applied).
int LineLeft(HWND Wnd, const TEditState& S, int width) {
    TRect f = FormatRect(Wnd, S);
    DWORD st = StyleOf(Wnd);
    int free = (f.Right - f.Left) - width;
    if ((st & ES_RIGHT) && free > 0) return f.Left + free;
    if ((st & ES_CENTER) && free > 0) return f.Left + free / 2;
    return f.Left - S.ScrollX;
}

TPoint PosToPoint(HWND Wnd, const TEditState& S, int pos) {
    auto lines = Lines(Wnd, S);
    int li = LineOf(lines, pos);
    const auto& x = Offsets(Wnd, S, lines[li]);
    TRect f = FormatRect(Wnd, S);
    int lh = LineHeight(S);
    return TPoint(LineLeft(Wnd, S, x.back()) + x[pos - lines[li].Start], f.Top + (li - S.TopLine) * lh);
}

int PointToPos(HWND Wnd, const TEditState& S, TPoint p) {
    auto lines = Lines(Wnd, S);
    TRect f = FormatRect(Wnd, S);
    int lh = LineHeight(S);
    int li = S.TopLine + (p.Y >= f.Top ? (p.Y - f.Top) / lh : -1);
    li = std::clamp(li, 0, static_cast<int>(lines.size()) - 1);
    const TLine& L = lines[li];
    const auto& x = Offsets(Wnd, S, L);
    int rel = p.X - LineLeft(Wnd, S, x.back());
    int best = 0;
    for (int i = 0; i <= L.Length; ++i) {
        if (i < L.Length && IsLow(S.Text[L.Start + i])) continue; // inside a surrogate pair
        if (std::abs(x[i] - rel) < std::abs(x[best] - rel)) best = i;
    }
    return L.Start + best;
}

void Notify(HWND Wnd, UINT Code) {
    NotifyParent(Wnd, Code);
}

void UpdateCaret(TEditState& S) {
    if (!S.Focused) return;
    TPoint p = PosToPoint(S.Wnd, S, S.Active);
    SetCaretPos(p.X, p.Y);
}

// Scrolls so that the caret shows; true when the view moved.
bool ScrollToCaret(TEditState& S) {
    HWND w = S.Wnd;
    TRect f = FormatRect(w, S);
    bool moved = false;
    auto lines = Lines(w, S);
    int li = LineOf(lines, S.Active);
    if (IsMulti(w)) {
        int lh = LineHeight(S);
        int visible = std::max(1, (f.Bottom - f.Top) / lh);
        if (li < S.TopLine) S.TopLine = li, moved = true;
        if (li >= S.TopLine + visible) S.TopLine = li - visible + 1, moved = true;
    }
    DWORD st = StyleOf(w);
    const auto& x = Offsets(w, S, lines[li]);
    int width = f.Right - f.Left;
    if ((st & (ES_RIGHT | ES_CENTER)) && x.back() <= width) {
        if (S.ScrollX != 0) S.ScrollX = 0, moved = true;
    } else {
        int cx = x[S.Active - lines[li].Start];
        if (cx < S.ScrollX) S.ScrollX = std::max(0, cx - width / 3), moved = true;
        if (cx > S.ScrollX + width - 1) S.ScrollX = cx - width + 1 + width / 3, moved = true;
        if (S.ScrollX > 0 && x.back() - S.ScrollX < width - 1 && !IsMulti(w)) {
            int want = std::max(0, x.back() - width + 1);
            if (want < S.ScrollX) S.ScrollX = std::max(want, cx - width + 1), moved = true;
        }
    }
    return moved;
}

int VisibleLines(const TEditState& S) {
    TRect f = FormatRect(S.Wnd, S);
    return std::max(1, (f.Bottom - f.Top) / LineHeight(S));
}

// The vertical scroll bar of a multi-line edit follows its lines through SetScrollInfo.
void UpdateScrollBar(TEditState& S) {
    if (!IsMulti(S.Wnd) || !S.VScroll) return;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    si.nMax = std::max(0, static_cast<int>(Lines(S.Wnd, S).size()) - 1);
    si.nPage = static_cast<UINT>(VisibleLines(S));
    si.nPos = S.TopLine;
    SetScrollInfo(S.Wnd, SB_VERT, &si, TRUE);
}

void Changed(TEditState& S, bool scroll = true) {
    if (scroll) ScrollToCaret(S);
    InvalidateRect(S.Wnd, nullptr, TRUE);
    UpdateCaret(S);
    UpdateScrollBar(S);
}

void ScrollLines(TEditState& S, int top) {
    int n = static_cast<int>(Lines(S.Wnd, S).size());
    top = std::clamp(top, 0, std::max(0, n - VisibleLines(S)));
    if (top == S.TopLine) return;
    S.TopLine = top;
    Changed(S, false);
    NotifyParent(S.Wnd, EN_VSCROLL);
}

void SetSelection(TEditState& S, int anchor, int active) {
    int a = Snap(S.Text, anchor, -1), c = Snap(S.Text, active, active < S.Active ? -1 : 1);
    if (a == S.Anchor && c == S.Active) return;
    S.Anchor = a;
    S.Active = c;
    Changed(S);
}

bool ReadOnly(HWND Wnd) {
    return (StyleOf(Wnd) & ES_READONLY) != 0;
}

// Replaces the selection. Limit applies to what is typed or pasted; Undo keeps the old state.
enum class TUndoable { No, Yes };
void ReplaceSelection(TEditState& S, std::u16string ins, TUndoable undo) {
    HWND w = S.Wnd;
    DWORD st = StyleOf(w);
    if (st & ES_UPPERCASE) ins = Utf8ToUtf16(WideUpperCase(Utf16ToUtf8(ins)));
    if (st & ES_LOWERCASE) ins = Utf8ToUtf16(WideLowerCase(Utf16ToUtf8(ins)));
    int s = SelStart(S), e = SelEnd(S);
    int room = std::max(0, S.Limit - (Len(S) - (e - s)));
    bool cut = static_cast<int>(ins.size()) > room;
    if (cut) {
        int n = room;
        if (n > 0 && n < static_cast<int>(ins.size()) && IsLow(ins[n])) --n;
        ins.resize(n);
    }
    if (ins.empty() && s == e) {
        if (cut) Notify(w, EN_MAXTEXT);
        return;
    }
    if (undo == TUndoable::Yes) {
        S.UndoText = S.Text;
        S.UndoAnchor = S.Anchor;
        S.UndoActive = S.Active;
        S.CanUndo = true;
    } else {
        // What came before cannot be undone across a change that cannot.
        S.CanUndo = false;
        S.UndoText.clear();
    }
    S.Text.replace(s, e - s, ins);
    ++S.Version;
    S.Anchor = S.Active = s + static_cast<int>(ins.size());
    S.Modified = true;
    S.DesiredX = -1;
    Changed(S);
    if (cut) Notify(w, EN_MAXTEXT);
    Notify(w, EN_UPDATE);
    Notify(w, EN_CHANGE);
}

void Undo(TEditState& S) {
    if (!S.CanUndo) return;
    std::swap(S.Text, S.UndoText);
    ++S.Version;
    std::swap(S.Anchor, S.UndoAnchor);
    std::swap(S.Active, S.UndoActive);
    S.Modified = true;
    Changed(S);
    Notify(S.Wnd, EN_UPDATE);
    Notify(S.Wnd, EN_CHANGE);
}

void Copy(TEditState& S) {
    if (SelStart(S) == SelEnd(S) || (StyleOf(S.Wnd) & ES_PASSWORD)) return;
    PutClipboardText(S.Wnd, std::u16string_view(S.Text).substr(SelStart(S), SelEnd(S) - SelStart(S)));
}

void Paste(TEditState& S) {
    if (ReadOnly(S.Wnd)) return;
    std::u16string t =
        SanitizeControlText(ClipboardText(S.Wnd), IsMulti(S.Wnd) ? TKeepLines::Yes : TKeepLines::No);
    if (StyleOf(S.Wnd) & ES_NUMBER)
        for (char16_t c : t)
            if (c < u'0' || c > u'9') {
                MessageBeep(0);
                return;
            }
    ReplaceSelection(S, t, TUndoable::Yes);
}

bool IsWordChar(char16_t c) {
    return c > u' ' && c != u'\t';
}
int WordLeft(const TEditState& S, int p) {
    while (p > 0 && !IsWordChar(S.Text[p - 1]))
        --p;
    while (p > 0 && IsWordChar(S.Text[p - 1]))
        --p;
    return p;
}
int WordRight(const TEditState& S, int p) {
    while (p < Len(S) && IsWordChar(S.Text[p]))
        ++p;
    while (p < Len(S) && !IsWordChar(S.Text[p]))
        ++p;
    return p;
}

void MoveTo(TEditState& S, int pos, bool extend) {
    SetSelection(S, extend ? S.Anchor : pos, pos);
}

bool KeyDown(TEditState& S, WPARAM vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    HWND w = S.Wnd;
    auto lines = Lines(w, S);
    int li = LineOf(lines, S.Active);
    switch (vk) {
    case VK_LEFT:
        if (!shift && SelStart(S) != SelEnd(S))
            MoveTo(S, SelStart(S), false);
        else
            MoveTo(S, ctrl ? WordLeft(S, S.Active) : Snap(S.Text, S.Active - 1, -1), shift);
        if (S.Active > 0 && S.Text[S.Active - 1] == u'\r' && S.Active < Len(S) && S.Text[S.Active] == u'\n')
            MoveTo(S, S.Active - 1, shift);
        break;
    case VK_RIGHT:
        if (!shift && SelStart(S) != SelEnd(S))
            MoveTo(S, SelEnd(S), false);
        else {
            int p = ctrl ? WordRight(S, S.Active) : Snap(S.Text, S.Active + 1, 1);
            if (p < Len(S) && p > 0 && S.Text[p - 1] == u'\r' && S.Text[p] == u'\n') ++p;
            MoveTo(S, p, shift);
        }
        break;
    case VK_HOME:
        MoveTo(S, ctrl ? 0 : lines[li].Start, shift);
        break;
    case VK_END:
        MoveTo(S, ctrl ? Len(S) : lines[li].Start + lines[li].Length, shift);
        break;
    case VK_UP:
    case VK_DOWN: {
        if (!IsMulti(w)) {
            MoveTo(S, vk == VK_UP ? Snap(S.Text, S.Active - 1, -1) : Snap(S.Text, S.Active + 1, 1), shift);
            break;
        }
        int target = li + (vk == VK_UP ? -1 : 1);
        if (target < 0 || target >= static_cast<int>(lines.size())) break;
        TPoint p = PosToPoint(w, S, S.Active);
        if (S.DesiredX < 0) S.DesiredX = p.X;
        int keep = S.DesiredX;
        int lh = LineHeight(S);
        MoveTo(S, PointToPos(w, S, TPoint(keep, p.Y + (vk == VK_UP ? -lh : lh))), shift);
        S.DesiredX = keep;
        return true;
    }
    case VK_DELETE:
        if (ReadOnly(w)) break;
        if (shift) {
            Copy(S);
            ReplaceSelection(S, u"", TUndoable::Yes);
            break;
        }
        if (SelStart(S) == SelEnd(S)) {
            int e = Snap(S.Text, S.Active + 1, 1);
            if (e < Len(S) && S.Text[e - 1] == u'\r' && S.Text[e] == u'\n') ++e;
            S.Anchor = e;
        }
        ReplaceSelection(S, u"", TUndoable::Yes);
        break;
    case VK_INSERT:
        if (ctrl)
            Copy(S);
        else if (shift)
            Paste(S);
        break;
    default:
        return false;
    }
    S.DesiredX = -1;
    return true;
}

void Char(TEditState& S, char32_t ch) {
    HWND w = S.Wnd;
    switch (ch) {
    case 1: // Ctrl+A
        SetSelection(S, 0, Len(S));
        return;
    case 3: // Ctrl+C
        Copy(S);
        return;
    case 22: // Ctrl+V
        Paste(S);
        return;
    case 24: // Ctrl+X
        if (ReadOnly(w)) return;
        Copy(S);
        if (!(StyleOf(w) & ES_PASSWORD)) ReplaceSelection(S, u"", TUndoable::Yes);
        return;
    case 26: // Ctrl+Z
        if (!ReadOnly(w)) Undo(S);
        return;
    case 8: // Backspace
        if (ReadOnly(w)) return;
        if (SelStart(S) == SelEnd(S)) {
            int s = Snap(S.Text, S.Active - 1, -1);
            if (s > 0 && S.Text[s] == u'\n' && S.Text[s - 1] == u'\r') --s;
            S.Anchor = s;
        }
        ReplaceSelection(S, u"", TUndoable::Yes);
        return;
    default:
        break;
    }
    if (ReadOnly(w)) return;
    if (ch == U'\r' || ch == U'\n') {
        if (IsMulti(w)) ReplaceSelection(S, u"\r\n", TUndoable::Yes);
        return;
    }
    if ((ch < 0x20 && ch != U'\t') || ch == 0x7F || (ch >= 0x80 && ch < 0xA0)) return; // keys, not text
    if (ch == U'\t' && !IsMulti(w)) return;
    if ((StyleOf(w) & ES_NUMBER) && (ch < U'0' || ch > U'9')) {
        MessageBeep(0);
        return;
    }
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
    std::u16string ins;
    if (ch >= 0x10000) {
        ins += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
        ins += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    } else {
        ins += static_cast<char16_t>(ch);
    }
    ReplaceSelection(S, ins, TUndoable::Yes);
}

HBRUSH ColorBrush(TEditState& S, HDC dc) {
    HWND w = S.Wnd;
    bool statik = ReadOnly(w) || !IsWindowEnabled(w);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(w) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(statik ? COLOR_BTNFACE : COLOR_WINDOW));
    HWND parent = GetParent(w);
    HBRUSH b = nullptr;
    if (parent)
        b = reinterpret_cast<HBRUSH>(SendMessage(parent, statik ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                 reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(w)));
    if (!b) b = GdiSysColorBrush(statik ? COLOR_BTNFACE : COLOR_WINDOW);
    return b;
}

void Paint(TEditState& S, HDC dc) {
    HWND w = S.Wnd;
    RECT c{};
    GetClientRect(w, &c);
    HGDIOBJ oldFont =
        SelectObject(dc, S.Font ? static_cast<HGDIOBJ>(S.Font) : GetStockObject(DEFAULT_GUI_FONT));
    HBRUSH b = ColorBrush(S, dc);
    FillRect(dc, &c, b);
    COLORREF text = GetTextColor(dc);
    int mode = GetBkMode(dc);
    TRect f = FormatRect(w, S);
    SaveDC(dc);
    IntersectClipRect(dc, f.Left, f.Top, f.Right, f.Bottom);
    auto lines = Lines(w, S);
    int lh = LineHeight(S);
    bool showSel = S.Focused || (StyleOf(w) & ES_NOHIDESEL);
    int s = SelStart(S), e = SelEnd(S);
    for (int li = S.TopLine; li < static_cast<int>(lines.size()); ++li) {
        int y = f.Top + (li - S.TopLine) * lh;
        if (y >= f.Bottom) break;
        const TLine& L = lines[li];
        const auto& x = Offsets(w, S, L);
        int left = LineLeft(w, S, x.back());
        // Only the visible stretch of a long line is drawn.
        int a = static_cast<int>(std::upper_bound(x.begin(), x.end(), f.Left - left) - x.begin()) - 1;
        int b = static_cast<int>(std::lower_bound(x.begin(), x.end(), f.Right - left) - x.begin()) + 1;
        a = Snap(S.Text, L.Start + std::clamp(a, 0, L.Length), -1) - L.Start;
        b = Snap(S.Text, L.Start + std::clamp(b, a, L.Length), 1) - L.Start;
        std::string shown = Shown(w, S, TLine{L.Start + a, b - a});
        int tx = left + x[a];
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text);
        TextOut(dc, tx, y, shown.data(), static_cast<int>(shown.size()));
        int ls = std::clamp(s - L.Start, 0, L.Length), le = std::clamp(e - L.Start, 0, L.Length);
        if (showSel && ls < le) {
            RECT sel{left + x[ls], y, left + x[le], y + lh};
            SaveDC(dc);
            IntersectClipRect(dc, sel.Left, sel.Top, sel.Right, sel.Bottom);
            FillRect(dc, &sel, GdiSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            TextOut(dc, tx, y, shown.data(), static_cast<int>(shown.size()));
            RestoreDC(dc, -1);
        }
    }
    RestoreDC(dc, -1);
    SetBkMode(dc, mode);
    SelectObject(dc, oldFont);
}

void SetText(TEditState& S, const char* text) {
    S.Text = Utf8ToUtf16(text ? text : "");
    ++S.Version;
    S.Anchor = S.Active = 0;
    S.ScrollX = S.TopLine = 0;
    S.CanUndo = false;
    S.UndoText.clear();
    S.Modified = false;
    Changed(S, false);
}

// The edit's own menu (undo, clipboard, delete, select all); the choice is sent as its message.
void ContextMenu(TEditState& S, LPARAM at) {
    HWND w = S.Wnd;
    if (GetFocus() != w) SetFocus(w);
    bool sel = SelStart(S) != SelEnd(S), ro = ReadOnly(w), pw = StyleOf(w) & ES_PASSWORD;
    auto state = [](bool on) { return on ? MF_STRING : MF_STRING | MF_GRAYED; };
    HMENU m = CreatePopupMenu();
    AppendMenu(m, state(S.CanUndo && !ro), WM_UNDO, "&Undo");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, state(sel && !ro && !pw), WM_CUT, "Cu&t");
    AppendMenu(m, state(sel && !pw), WM_COPY, "&Copy");
    AppendMenu(m, state(!ro && IsClipboardFormatAvailable(CF_UNICODETEXT)), WM_PASTE, "&Paste");
    AppendMenu(m, state(sel && !ro), WM_CLEAR, "&Delete");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, state(Len(S) > 0 && SelEnd(S) - SelStart(S) < Len(S)), EM_SETSEL, "Select &All");
    POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {
        p = PosToPoint(w, S, S.Active);
        ClientToScreen(w, &p);
    }
    UINT id = static_cast<UINT>(TrackPopupMenuEx(m, TPM_RETURNCMD | TPM_NONOTIFY, p.X, p.Y, w, nullptr));
    DestroyMenu(m);
    if (!id || !IsWindow(w)) return;
    if (id == EM_SETSEL)
        SendMessage(w, EM_SETSEL, 0, -1);
    else
        SendMessage(w, id, 0, 0);
}

LRESULT SelResult(const TEditState& S, WPARAM wParam, LPARAM lParam) {
    if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelStart(S));
    if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelEnd(S));
    return static_cast<LRESULT>(
        static_cast<uint32_t>(MAKELPARAM(std::min(SelStart(S), 0xFFFF), std::min(SelEnd(S), 0xFFFF))));
}

int LineIndexArg(HWND w, const TEditState& S, WPARAM wParam) {
    auto lines = Lines(w, S);
    int line = static_cast<int>(static_cast<intptr_t>(wParam));
    if (line == -1) line = LineOf(lines, S.Active);
    if (line < 0 || line >= static_cast<int>(lines.size())) return -1;
    return lines[line].Start;
}
} // namespace

namespace {
int LiveEditStates = 0; // made on WM_NCCREATE, freed on WM_NCDESTROY
} // namespace

int LiveEditWindows() {
    return LiveEditStates;
}

LRESULT EditWindowProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    TEditState* S = StateOf(w);
    if (msg == WM_NCCREATE) {
        auto* st = new TEditState;
        ++LiveEditStates;
        st->Wnd = w;
        SetProp(w, EditStateProp, st);
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName) st->Text = Utf8ToUtf16(cs->lpszName);
        if (IsMulti(w)) st->Limit = MaxLimit;
        st->VScroll = cs && (static_cast<DWORD>(cs->style) & WS_VSCROLL);
        return DefWindowProc(w, msg, wParam, lParam);
    }
    if (!S) return DefWindowProc(w, msg, wParam, lParam);
    switch (msg) {
    case WM_NCDESTROY: {
        std::unique_ptr<TEditState> gone(S);
        --LiveEditStates;
        RemoveProp(w, EditStateProp);
        return DefWindowProc(w, msg, wParam, lParam);
    }
    case WM_GETDLGCODE: {
        LRESULT r = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (IsMulti(w)) r |= DLGC_WANTALLKEYS;
        return r;
    }
    case WM_SETTEXT:
        DefWindowProc(w, msg, wParam, lParam);
        SetText(*S, reinterpret_cast<const char*>(lParam));
        if (!IsMulti(w)) {
            Notify(w, EN_UPDATE);
            Notify(w, EN_CHANGE);
        }
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Utf16ToUtf8(S->Text).size());
    case WM_GETTEXT: {
        if (!lParam || wParam == 0) return 0;
        std::string t = Utf16ToUtf8(S->Text);
        size_t n = std::min(t.size(), static_cast<size_t>(wParam) - 1);
        // Never end inside a character.
        while (n > 0 && n < t.size() && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80)
            --n;
        std::copy_n(t.data(), n, reinterpret_cast<char*>(lParam));
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_SETFONT:
        S->Font = reinterpret_cast<HFONT>(wParam);
        ++S->Version;
        if (S->Focused) {
            DestroyCaret();
            CreateCaret(w, nullptr, 1, LineHeight(*S));
            ShowCaret(w);
        }
        if (LOWORD(lParam))
            Changed(*S);
        else
            UpdateCaret(*S);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(S->Font);
    case WM_SETFOCUS:
        S->Focused = true;
        CreateCaret(w, nullptr, 1, LineHeight(*S));
        UpdateCaret(*S);
        ShowCaret(w);
        InvalidateRect(w, nullptr, TRUE);
        Notify(w, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        S->Focused = false;
        S->MouseSelecting = false;
        if (GetCaretOwner() == w) DestroyCaret();
        InvalidateRect(w, nullptr, TRUE);
        Notify(w, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_SIZE:
        Changed(*S);
        return 0;
    case WM_NCPAINT:
        return PaintClientEdge(w, wParam, lParam);
    case WM_ERASEBKGND:
        return 1; // painted with the text
    case WM_PAINT:
    case WM_PRINTCLIENT: // always with a context
        return PaintControlWindow(w, wParam, [&](HDC dc) { Paint(*S, dc); });
    case WM_LBUTTONDOWN: {
        if (GetFocus() != w) SetFocus(w);
        if (GetFocus() != w) return 0;
        int pos = PointToPos(w, *S, TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        SetSelection(*S, (wParam & MK_SHIFT) ? S->Anchor : pos, pos);
        S->MouseSelecting = true;
        SetCapture(w);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (S->MouseSelecting) {
            int pos = PointToPos(w, *S, TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            SetSelection(*S, S->Anchor, pos);
        }
        return 0;
    case WM_LBUTTONUP:
        if (S->MouseSelecting) {
            S->MouseSelecting = false;
            if (GetCapture() == w) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        S->MouseSelecting = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        int pos = PointToPos(w, *S, TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        int s = pos, e = pos;
        while (s > 0 && IsWordChar(S->Text[s - 1]))
            --s;
        while (e < Len(*S) && IsWordChar(S->Text[e]))
            ++e;
        SetSelection(*S, s, e);
        return 0;
    }
    case WM_CONTEXTMENU:
        ContextMenu(*S, lParam);
        return 0;
    case WM_KEYDOWN:
        if (KeyDown(*S, wParam)) return 0;
        return DefWindowProc(w, msg, wParam, lParam);
    case WM_CHAR:
        Char(*S, static_cast<char32_t>(wParam));
        return 0;
    case WM_CUT:
        if (!ReadOnly(w)) {
            Copy(*S);
            ReplaceSelection(*S, u"", TUndoable::Yes);
        }
        return 0;
    case WM_COPY:
        Copy(*S);
        return 0;
    case WM_PASTE:
        Paste(*S);
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(w)) ReplaceSelection(*S, u"", TUndoable::Yes);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (!S->CanUndo) return FALSE;
        Undo(*S);
        return TRUE;
    case EM_CANUNDO:
        return S->CanUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        S->CanUndo = false;
        S->UndoText.clear();
        return 0;
    case EM_GETSEL:
        return SelResult(*S, wParam, lParam);
    case EM_SETSEL: {
        int s = static_cast<int>(static_cast<intptr_t>(static_cast<int32_t>(wParam)));
        int e = static_cast<int>(static_cast<intptr_t>(static_cast<int32_t>(lParam)));
        if (s == -1) {
            SetSelection(*S, S->Active, S->Active);
            return 0;
        }
        if (s < 0 || s > Len(*S)) s = Len(*S);
        if (e < 0 || e > Len(*S)) e = Len(*S);
        SetSelection(*S, s, e);
        return 0;
    }
    case EM_REPLACESEL: {
        std::u16string t = Utf8ToUtf16(lParam ? reinterpret_cast<const char*>(lParam) : "");
        int saved = S->Limit;
        S->Limit = MaxLimit; // text set by the program is not held to the typing limit
        ReplaceSelection(*S, t, wParam ? TUndoable::Yes : TUndoable::No);
        S->Limit = saved;
        return 0;
    }
    case EM_GETMODIFY:
        return S->Modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        S->Modified = wParam != 0;
        return 0;
    case EM_SETLIMITTEXT: {
        int64_t n = static_cast<int64_t>(wParam);
        S->Limit = (n <= 0 || n > MaxLimit) ? MaxLimit : static_cast<int>(n);
        return 0;
    }
    case EM_GETLIMITTEXT:
        return S->Limit;
    case EM_SETPASSWORDCHAR: {
        auto ch = static_cast<char32_t>(wParam);
        DWORD st = StyleOf(w);
        SetWindowLong(w, GWL_STYLE, static_cast<LONG>(ch ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD)));
        if (ch) S->PasswordChar = ch;
        ++S->Version;
        Changed(*S);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return (StyleOf(w) & ES_PASSWORD) ? static_cast<LRESULT>(S->PasswordChar) : 0;
    case EM_SETREADONLY: {
        DWORD st = StyleOf(w);
        SetWindowLong(w, GWL_STYLE, static_cast<LONG>(wParam ? (st | ES_READONLY) : (st & ~ES_READONLY)));
        InvalidateRect(w, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN) S->LeftMargin = LOWORD(lParam) == EC_USEFONTINFO ? 1 : LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN) S->RightMargin = HIWORD(lParam) == EC_USEFONTINFO ? 1 : HIWORD(lParam);
        Changed(*S);
        return 0;
    case EM_GETMARGINS:
        return MAKELPARAM(S->LeftMargin, S->RightMargin);
    case EM_GETRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(w, *S);
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (lParam) {
            S->FormatRect = *reinterpret_cast<const RECT*>(lParam);
            S->HasFormatRect = true;
        } else {
            S->HasFormatRect = false;
        }
        if (msg == EM_SETRECT) Changed(*S);
        return 0;
    case EM_POSFROMCHAR: {
        int pos = static_cast<int>(static_cast<intptr_t>(wParam));
        if (pos < 0 || pos > Len(*S)) return -1;
        TPoint p = PosToPoint(w, *S, Snap(S->Text, pos, -1));
        return MAKELPARAM(p.X, p.Y);
    }
    case EM_CHARFROMPOS: {
        TPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        int pos = PointToPos(w, *S, p);
        return MAKELPARAM(pos, LineOf(Lines(w, *S), pos));
    }
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(Lines(w, *S).size());
    case EM_LINEINDEX:
        return LineIndexArg(w, *S, wParam);
    case EM_LINELENGTH: {
        auto lines = Lines(w, *S);
        int pos = static_cast<int>(static_cast<intptr_t>(wParam));
        if (pos < 0) pos = S->Active;
        if (pos > Len(*S)) return 0;
        return lines[LineOf(lines, pos)].Length;
    }
    case EM_LINEFROMCHAR: {
        int pos = static_cast<int>(static_cast<intptr_t>(wParam));
        if (pos < 0) pos = SelStart(*S);
        return LineOf(Lines(w, *S), std::min(pos, Len(*S)));
    }
    case EM_GETLINE: {
        // The buffer's first word holds its size in bytes; the line is copied without a terminator.
        auto lines = Lines(w, *S);
        int line = static_cast<int>(static_cast<intptr_t>(wParam));
        if (!lParam || line < 0 || line >= static_cast<int>(lines.size())) return 0;
        auto* buf = reinterpret_cast<char*>(lParam);
        Word size = 0;
        std::copy_n(buf, sizeof(Word), reinterpret_cast<char*>(&size));
        std::string t =
            Utf16ToUtf8(std::u16string_view(S->Text).substr(lines[line].Start, lines[line].Length));
        size_t n = std::min(t.size(), static_cast<size_t>(size));
        std::copy_n(t.data(), n, buf);
        return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE:
        return IsMulti(w) ? S->TopLine : 0;
    case EM_LINESCROLL:
        S->ScrollX = std::max(0, S->ScrollX + static_cast<int>(static_cast<intptr_t>(wParam)) * 8);
        if (IsMulti(w))
            ScrollLines(*S, S->TopLine + static_cast<int>(std::clamp<intptr_t>(lParam, -1000000, 1000000)));
        Changed(*S, false);
        return TRUE;
    case EM_SCROLLCARET:
        Changed(*S);
        return TRUE;
    case WM_VSCROLL:
        if (!IsMulti(w)) return 0;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            ScrollLines(*S, S->TopLine - 1);
            break;
        case SB_LINEDOWN:
            ScrollLines(*S, S->TopLine + 1);
            break;
        case SB_PAGEUP:
            ScrollLines(*S, S->TopLine - VisibleLines(*S));
            break;
        case SB_PAGEDOWN:
            ScrollLines(*S, S->TopLine + VisibleLines(*S));
            break;
        case SB_TOP:
            ScrollLines(*S, 0);
            break;
        case SB_BOTTOM:
            ScrollLines(*S, INT32_MAX / 2);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si{};
            si.cbSize = sizeof(si);
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(w, SB_VERT, &si);
            ScrollLines(*S, si.nTrackPos);
            break;
        }
        default:
            break;
        }
        return 0;
    case WM_MOUSEWHEEL:
        // One line has nothing to scroll: the wheel goes on to the parent (a combo box's edit).
        if (!IsMulti(w)) break;
        ScrollLines(*S, S->TopLine - GET_WHEEL_DELTA_WPARAM(wParam) / 120 * 3);
        return 0;
    default:
        break;
    }
    return DefWindowProc(w, msg, wParam, lParam);
}
