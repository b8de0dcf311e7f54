// Text of the control windows: what comes from outside made safe, the clipboard's text read
// within its block, the notifications the windows send their parent, and key navigation.
#include <algorithm>

#include "gdi/Gdi.h"
#include "rtl/SysUtils.h"
#include "vcl/StdWindows.h"
#include "vcl/StdWindowsInternal.h"

namespace {
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
} // namespace

bool PutClipboardText(HWND Owner, std::u16string_view Text) {
    if (!OpenClipboard(Owner)) return false;
    EmptyClipboard();
    bool done = false;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (Text.size() + 1) * sizeof(char16_t));
    if (auto* p = static_cast<char16_t*>(GlobalLock(h))) {
        std::copy(Text.begin(), Text.end(), p);
        p[Text.size()] = 0;
        GlobalUnlock(h);
        done = SetClipboardData(CF_UNICODETEXT, h) != nullptr;
    }
    CloseClipboard();
    return done;
}

// Read no further than the block: binary data need not end in a terminator.
std::u16string ClipboardText(HWND Owner) {
    std::u16string out;
    if (!OpenClipboard(Owner)) return out;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        size_t units = GlobalSize(h) / sizeof(char16_t);
        if (auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
            size_t n = 0;
            while (n < units && p[n])
                ++n;
            out.assign(p, n);
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return out;
}

std::string CharText(char32_t Ch) {
    std::u16string u;
    if (Ch > 0x10FFFF || (Ch >= 0xD800 && Ch <= 0xDFFF)) {
        u = u"\xFFFD";
    } else if (Ch >= 0x10000) {
        u += static_cast<char16_t>(0xD800 + ((Ch - 0x10000) >> 10));
        u += static_cast<char16_t>(0xDC00 + ((Ch - 0x10000) & 0x3FF));
    } else {
        u += static_cast<char16_t>(Ch);
    }
    return Utf16ToUtf8(u);
}

std::u16string SanitizeControlText(std::u16string_view Text, TKeepLines Keep) {
    std::u16string out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        char16_t c = Text[i];
        if (c == u'\r' || c == u'\n') {
            if (Keep == TKeepLines::No) break;
            if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
            out += u"\r\n";
            continue;
        }
        if (c < 0x20 && c != u'\t') continue;
        if (c == 0x7F) continue;
        // A lone surrogate is not a character.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < Text.size() && IsLow(Text[i + 1])) {
                out += c;
                out += Text[++i];
            } else {
                out += u'\xFFFD';
            }
            continue;
        }
        if (IsLow(c)) c = u'\xFFFD';
        out += c;
    }
    return out;
}

void NotifyParent(HWND Wnd, UINT Code) {
    HWND parent = GetParent(Wnd);
    if (!parent) parent = reinterpret_cast<HWND>(GetWindowLongPtr(Wnd, GWLP_HWNDPARENT));
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetWindowLong(Wnd, GWL_ID), Code),
                reinterpret_cast<LPARAM>(Wnd));
}

int NavigatedIndex(WPARAM Key, int Current, int Count, int Page) {
    if (Count <= 0) return -1;
    int cur = Current < 0 ? 0 : Current, to;
    switch (Key) {
    case VK_UP:
        to = Current < 0 ? 0 : cur - 1;
        break;
    case VK_DOWN:
        to = Current < 0 ? 0 : cur + 1;
        break;
    case VK_PRIOR:
        to = cur - std::max(1, Page);
        break;
    case VK_NEXT:
        to = cur + std::max(1, Page);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = Count - 1;
        break;
    default:
        return -1;
    }
    return std::clamp(to, 0, Count - 1);
}
