// The standard controls' registration and the helpers their window procedures share.
#include <algorithm>

#include "vcl/ComCtlImpl.h"
#include "vcl/StdWindows.h"

extern "C" void InitCommonControls() {
    static bool done = false;
    if (done) return;
    done = true;
    comctl::RegisterHeaderClass();
    comctl::RegisterListViewClass();
    comctl::RegisterTabClass();
    comctl::RegisterToolBarClass();
    RegisterStdWindowClasses(); // the in-place editors are real edits
}

namespace comctl {

LRESULT Notify(HWND From, UINT Code, NMHDR* Header) {
    Header->hwndFrom = From;
    Header->idFrom = static_cast<UINT_PTR>(GetWindowLong(From, GWL_ID));
    Header->code = Code;
    HWND parent = GetParent(From);
    if (!parent) return 0;
    return SendMessage(parent, WM_NOTIFY, Header->idFrom, reinterpret_cast<LPARAM>(Header));
}

void CopyText(const std::string& Text, char* Buffer, int Size) {
    if (!Buffer || Size <= 0) return;
    size_t n = std::min(Text.size(), static_cast<size_t>(Size - 1));
    // Never end inside a multi-byte character.
    while (n > 0 && n < Text.size() && (static_cast<unsigned char>(Text[n]) & 0xC0) == 0x80)
        --n;
    Text.copy(Buffer, n);
    Buffer[n] = 0;
}

std::string TextOf(const char* Text) {
    if (!Text || Text == LPSTR_TEXTCALLBACK) return {};
    return Text;
}

HFONT UsedFont(HFONT Font) {
    return Font ? Font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int FontHeight(HFONT Font) {
    TEXTMETRIC tm;
    if (!GetFontMetrics(UsedFont(Font), &tm) || tm.tmHeight <= 0) return 13;
    return tm.tmHeight;
}

int TextWidth(HDC DC, const std::string& Text) {
    SIZE s;
    if (Text.empty() || !GetTextExtentPoint32(DC, Text.data(), static_cast<int>(Text.size()), &s)) return 0;
    return s.cx;
}

TPaintDC::TPaintDC(HWND Wnd, WPARAM WParam) : FWnd(Wnd), FDC(reinterpret_cast<HDC>(WParam)), FOwn(!FDC) {
    if (FOwn) FDC = BeginPaint(Wnd, &FPs);
}

TPaintDC::~TPaintDC() {
    if (FOwn) EndPaint(FWnd, &FPs);
}

void FillSolid(HDC DC, const RECT& R, COLORREF Color) {
    HBRUSH b = CreateSolidBrush(Color);
    FillRect(DC, &R, b);
    DeleteObject(b);
}

void DrawArrow(HDC DC, const RECT& R, TArrow Dir, COLORREF Color) {
    int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
    int s = std::max(2, std::min(R.Right - R.Left, R.Bottom - R.Top) / 4);
    POINT p[3];
    switch (Dir) {
    case TArrow::Up:
        p[0] = {cx - s, cy + s / 2}, p[1] = {cx + s, cy + s / 2}, p[2] = {cx, cy - s / 2 - 1};
        break;
    case TArrow::Down:
        p[0] = {cx - s, cy - s / 2}, p[1] = {cx + s, cy - s / 2}, p[2] = {cx, cy + s / 2 + 1};
        break;
    case TArrow::Left:
        p[0] = {cx + s / 2, cy - s}, p[1] = {cx + s / 2, cy + s}, p[2] = {cx - s / 2 - 1, cy};
        break;
    case TArrow::Right:
        p[0] = {cx - s / 2, cy - s}, p[1] = {cx - s / 2, cy + s}, p[2] = {cx + s / 2 + 1, cy};
        break;
    }
    HBRUSH b = CreateSolidBrush(Color);
    HPEN pen = CreatePen(PS_SOLID, 1, Color);
    {
        TSelect sb(DC, b), sp(DC, pen);
        Polygon(DC, p, 3);
    }
    DeleteObject(pen);
    DeleteObject(b);
}

bool AskMouseLeave(HWND Wnd) {
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = Wnd;
    return TrackMouseEvent(&t) != 0;
}

std::optional<int> ScrolledPosition(int Code, int Pos, int Line, int Page, const SCROLLINFO& Bar) {
    switch (Code) {
    case SB_LINEUP:
        return Pos - Line;
    case SB_LINEDOWN:
        return Pos + Line;
    case SB_PAGEUP:
        return Pos - Page;
    case SB_PAGEDOWN:
        return Pos + Page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return Bar.nTrackPos;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return Bar.nMax;
    default:
        return std::nullopt;
    }
}

void RegisterControlClass(const char* Name, WNDPROC Proc, UINT Style) {
    WNDCLASS wc;
    wc.style = Style | CS_DBLCLKS;
    wc.lpfnWndProc = Proc;
    wc.hCursor = LoadCursor(nullptr, MAKEINTATOM(static_cast<ATOM>(IDC_ARROW)));
    wc.lpszClassName = Name;
    RegisterClass(&wc);
}

bool PtIn(const RECT& R, POINT P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

} // namespace comctl
