// System metrics and colours (one classic table), system parameters, memory blocks and the
// clipboard.
#include <cstdlib>
#include <cstring>
#include <locale>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rtl/SysUtils.h"
#include "win/Internal.h"

namespace win {

// Classic metrics at 96 pixels per inch; screen-dependent ones are computed.
static int FixedMetric(int index) {
    switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 19;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
        return 1;
    case SM_SWAPBUTTON:
        return 0;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: {
        // The rectangle around the first press that the second must fall in.
        IWinBackend* b = Backend();
        return 2 * (b ? b->DoubleClick().Distance : IWinBackend::TDoubleClick{}.Distance);
    }
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXSMSIZE:
        return 12;
    case SM_CYSMSIZE:
        return 14;
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINIMIZED:
        return 24;
    default:
        return 0;
    }
}

// Classic colours as 0x00BBGGRR, except the selection (highlight, its text, the menu's
// highlight): a light fill with the normal text, blue enough to show on white, and the thin
// window frame: a soft grey line, as today's desktops show them.
static const COLORREF kSysColors[COLOR_COUNT] = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0xCABFB8, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0xFFD7B3, 0x28231F, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xFFD7B3, 0xC8D0D4};

struct TClipboard {
    HWND Owner = nullptr;
    bool Open = false;
    DWORD OpenThread = 0;
    std::map<UINT, HGLOBAL> Data;
};
static TClipboard& Clip() {
    static auto* c = new TClipboard;
    return *c;
}

struct TGlobalBlock {
    uint32_t Magic;
    size_t Size;
};
constexpr uint32_t kGlobalMagic = 0x474C4F42;
static TGlobalBlock* Block(HGLOBAL h) {
    auto* b = static_cast<TGlobalBlock*>(h);
    return b && b->Magic == kGlobalMagic ? b : nullptr;
}

static HGLOBAL TextBlock(const void* data, size_t bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (h) std::memcpy(GlobalLock(h), data, bytes);
    return h;
}

// A block holding text in the form the format names: UTF-8 for CF_TEXT, UTF-16 for CF_UNICODETEXT.
// The text of a CF_TEXT or CF_UNICODETEXT block as UTF-8, read no further than the block: data
// put on the clipboard need not end in a terminator.
static std::string BlockText(UINT format, HGLOBAL block) {
    const void* p = GlobalLock(block);
    if (!p) return {};
    size_t bytes = GlobalSize(block);
    if (format == CF_UNICODETEXT) {
        auto* u = static_cast<const char16_t*>(p);
        size_t n = 0, max = bytes / sizeof(char16_t);
        while (n < max && u[n])
            ++n;
        return Utf16ToUtf8(std::u16string_view(u, n));
    }
    auto* c = static_cast<const char*>(p);
    size_t n = 0;
    while (n < bytes && c[n])
        ++n;
    return std::string(c, n);
}

static HGLOBAL TextBlockFor(UINT format, const std::string& text) {
    if (format == CF_TEXT) return TextBlock(text.c_str(), text.size() + 1);
    std::u16string u = Utf8ToUtf16(text);
    return TextBlock(u.c_str(), (u.size() + 1) * 2);
}

} // namespace win

using namespace win;

extern "C" {

int GetSystemMetrics(int index) {
    TState& s = State();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return s.Screen.Width();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return s.Screen.Height();
    case SM_XVIRTUALSCREEN:
        return s.Screen.Left;
    case SM_YVIRTUALSCREEN:
        return s.Screen.Top;
    case SM_CXFULLSCREEN:
        return s.WorkArea.Width();
    case SM_CYFULLSCREEN:
        return s.WorkArea.Height() - FixedMetric(SM_CYCAPTION);
    case SM_CXMAXTRACK:
        return s.Screen.Width() + 12;
    case SM_CYMAXTRACK:
        return s.Screen.Height() + 12;
    case SM_CXMAXIMIZED:
        return s.WorkArea.Width() + 8;
    case SM_CYMAXIMIZED:
        return s.WorkArea.Height() + 8;
    default:
        return FixedMetric(index);
    }
}

COLORREF GetSysColor(int index) {
    return index >= 0 && index < COLOR_COUNT ? kSysColors[index] : 0;
}

BOOL SystemParametersInfo(UINT action, UINT, void* pv, UINT) {
    static int animation = 1;
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pv) return FALSE;
        *static_cast<RECT*>(pv) = Backend() ? Backend()->WorkArea() : State().WorkArea;
        return TRUE;
    case SPI_GETANIMATION:
        if (!pv) return FALSE;
        static_cast<ANIMATIONINFO*>(pv)->iMinAnimate = animation;
        return TRUE;
    case SPI_SETANIMATION:
        if (!pv) return FALSE;
        animation = static_cast<ANIMATIONINFO*>(pv)->iMinAnimate;
        return TRUE;
    case SPI_GETWHEELSCROLLLINES:
        if (pv) *static_cast<UINT*>(pv) = 3;
        return pv != nullptr;
    case SPI_GETKEYBOARDCUES:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
        if (pv) *static_cast<BOOL*>(pv) = FALSE;
        return pv != nullptr;
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETHOTTRACKING:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
        if (pv) *static_cast<BOOL*>(pv) = TRUE;
        return pv != nullptr;
    default:
        return FALSE;
    }
}

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    auto* b = static_cast<TGlobalBlock*>(std::malloc(sizeof(TGlobalBlock) + bytes + 2));
    if (!b) return nullptr;
    b->Magic = kGlobalMagic;
    b->Size = bytes;
    if (flags & GMEM_ZEROINIT) std::memset(b + 1, 0, bytes + 2);
    return b;
}

void* GlobalLock(HGLOBAL mem) {
    TGlobalBlock* b = Block(mem);
    return b ? static_cast<void*>(b + 1) : nullptr;
}

BOOL GlobalUnlock(HGLOBAL) {
    return FALSE;
}

size_t GlobalSize(HGLOBAL mem) {
    TGlobalBlock* b = Block(mem);
    return b ? b->Size : 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    TGlobalBlock* b = Block(mem);
    if (!b) return mem;
    b->Magic = 0;
    std::free(b);
    return nullptr;
}

BOOL OpenClipboard(HWND owner) {
    TClipboard& c = Clip();
    std::lock_guard lock(State().Lock);
    if (c.Open && c.OpenThread != ThisThreadId()) return FALSE;
    c.Open = true;
    c.OpenThread = ThisThreadId();
    c.Owner = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    TClipboard& c = Clip();
    std::lock_guard lock(State().Lock);
    if (!c.Open) return FALSE;
    c.Open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    TClipboard& c = Clip();
    std::lock_guard lock(State().Lock);
    if (!c.Open) return FALSE;
    for (auto& [f, h] : c.Data)
        GlobalFree(h);
    c.Data.clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    TClipboard& c = Clip();
    std::string text;
    bool isText = false;
    {
        std::lock_guard lock(State().Lock);
        if (!c.Open) return nullptr;
        if (auto it = c.Data.find(format); it != c.Data.end() && it->second != data) GlobalFree(it->second);
        c.Data[format] = data;
        if ((format == CF_TEXT || format == CF_UNICODETEXT) && GlobalLock(data)) {
            text = BlockText(format, data);
            isText = true;
        }
    }
    if (isText && Backend()) Backend()->ClipboardOwned(text);
    return data;
}

HANDLE GetClipboardData(UINT format) {
    TClipboard& c = Clip();
    bool isText = format == CF_TEXT || format == CF_UNICODETEXT;
    std::string outside;
    if (isText && c.Open && Backend() && Backend()->ClipboardText(outside)) {
        // Another program owns the clipboard now: its text replaces what we held.
        std::lock_guard lock(State().Lock);
        for (auto& [f, h] : c.Data)
            GlobalFree(h);
        c.Data.clear();
        return c.Data[format] = TextBlockFor(format, outside);
    }
    {
        std::lock_guard lock(State().Lock);
        if (!c.Open) return nullptr;
        if (auto it = c.Data.find(format); it != c.Data.end()) return it->second;
        // One text form answers for the other.
        UINT other = format == CF_TEXT ? CF_UNICODETEXT : format == CF_UNICODETEXT ? CF_TEXT : 0;
        if (auto it = c.Data.find(other); other && it != c.Data.end()) {
            std::string t = BlockText(other, it->second);
            return c.Data[format] = TextBlockFor(format, t);
        }
    }
    return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    {
        std::lock_guard lock(State().Lock);
        if (Clip().Data.count(format)) return TRUE;
        if ((format == CF_TEXT && Clip().Data.count(CF_UNICODETEXT)) ||
            (format == CF_UNICODETEXT && Clip().Data.count(CF_TEXT)))
            return TRUE;
    }
    std::string t;
    return (format == CF_TEXT || format == CF_UNICODETEXT) && Backend() && Backend()->ClipboardText(t);
}

UINT RegisterClipboardFormat(const char* name) {
    if (!name || IS_INTATOM(name) || !*name) return 0;
    return GlobalAddAtom(name);
}

int GetClipboardFormatName(UINT format, char* buffer, int size) {
    if (format < 0xC000) return 0;
    return static_cast<int>(GlobalGetAtomName(static_cast<ATOM>(format), buffer, size));
}

} // extern "C"

namespace {
thread_local int gComCount = 0;
}

extern "C" {

HRESULT CoInitialize(void*) {
    return gComCount++ == 0 ? S_OK : S_FALSE;
}
void CoUninitialize() {
    if (gComCount > 0) --gComCount;
}
HRESULT OleInitialize(void* reserved) {
    return CoInitialize(reserved);
}
void OleUninitialize() {
    CoUninitialize();
}

} // extern "C"

namespace {
const HMONITOR kPrimary = reinterpret_cast<HMONITOR>(uintptr_t{0x4D4F4E31});
}

extern "C" {

HMONITOR MonitorFromWindow(HWND, DWORD) {
    return kPrimary;
}
HMONITOR MonitorFromPoint(POINT, DWORD) {
    return kPrimary;
}
HMONITOR MonitorFromRect(const RECT*, DWORD) {
    return kPrimary;
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    if (monitor != kPrimary || !info) return FALSE;
    info->rcMonitor = Backend() ? Backend()->ScreenRect() : State().Screen;
    info->rcWork = Backend() ? Backend()->WorkArea() : State().WorkArea;
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

int lstrcmpA(const char* a, const char* b) {
    // The user's language is read at each call, as it is where the program may change it; the
    // locale is made again only when the names it comes from changed, since making one takes
    // about a third of a millisecond and a sort compares thousands of times.
    auto named = [](const char* v) {
        const char* s = std::getenv(v);
        return std::string(s ? s : "") + '\n';
    };
    const std::string names = named("LC_ALL") + named("LC_COLLATE") + named("LANG") + named("LOCPATH");
    thread_local std::string madeFrom;
    thread_local std::locale user = std::locale::classic();
    if (names != madeFrom) {
        madeFrom = names;
        try {
            user = std::locale("");
        } catch (const std::runtime_error&) {
            user = std::locale::classic();
        }
    }
    std::string_view x = a ? a : "", y = b ? b : "";
    int r = std::use_facet<std::collate<char>>(user).compare(x.data(), x.data() + x.size(), y.data(),
                                                             y.data() + y.size());
    if (r == 0) r = x.compare(y); // texts the language ranks alike still have one order
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

} // extern "C"
