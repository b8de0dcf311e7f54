// Keys from the X server to the router. An input method turns key events into text: a server
// named by XMODIFIERS, else Xlib's own, which composes from the locale's table; its text
// reaches the focused window as characters. Without any, key symbols give the characters.
#include "win/x11/X11Backend.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <clocale>
#include <cstring>

namespace win::x11 {

// The virtual key of a key that types a character no other key names (a desktop's packet key).
constexpr UINT PacketKey = 0xE7;

// Virtual keys from key symbols.
static UINT VirtualKey(KeySym k) {
    if (k >= XK_a && k <= XK_z) return static_cast<UINT>('A' + (k - XK_a));
    if (k >= XK_A && k <= XK_Z) return static_cast<UINT>('A' + (k - XK_A));
    if (k >= XK_0 && k <= XK_9) return static_cast<UINT>('0' + (k - XK_0));
    if (k >= XK_F1 && k <= XK_F24) return VK_F1 + static_cast<UINT>(k - XK_F1);
    if (k >= XK_KP_0 && k <= XK_KP_9) return VK_NUMPAD0 + static_cast<UINT>(k - XK_KP_0);
    switch (k) {
    case XK_BackSpace:
        return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Shift_L:
        return VK_LSHIFT;
    case XK_Shift_R:
        return VK_RSHIFT;
    case XK_Control_L:
        return VK_LCONTROL;
    case XK_Control_R:
        return VK_RCONTROL;
    case XK_Alt_L:
    case XK_Meta_L:
        return VK_LMENU;
    case XK_Alt_R:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
        return VK_RMENU;
    case XK_Pause:
        return VK_PAUSE;
    case XK_Caps_Lock:
        return VK_CAPITAL;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_space:
        return VK_SPACE;
    case XK_Prior:
    case XK_KP_Prior:
        return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
        return VK_NEXT;
    case XK_End:
    case XK_KP_End:
        return VK_END;
    case XK_Home:
    case XK_KP_Home:
        return VK_HOME;
    case XK_Left:
    case XK_KP_Left:
        return VK_LEFT;
    case XK_Up:
    case XK_KP_Up:
        return VK_UP;
    case XK_Right:
    case XK_KP_Right:
        return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down:
        return VK_DOWN;
    case XK_Insert:
    case XK_KP_Insert:
        return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete:
        return VK_DELETE;
    case XK_Menu:
        return VK_APPS;
    case XK_Super_L:
        return VK_LWIN;
    case XK_Super_R:
        return VK_RWIN;
    case XK_Num_Lock:
        return VK_NUMLOCK;
    case XK_Scroll_Lock:
        return VK_SCROLL;
    case XK_KP_Multiply:
        return VK_MULTIPLY;
    case XK_KP_Add:
        return VK_ADD;
    case XK_KP_Subtract:
        return VK_SUBTRACT;
    case XK_KP_Decimal:
        return VK_DECIMAL;
    case XK_KP_Divide:
        return VK_DIVIDE;
    case XK_semicolon:
    case XK_colon:
        return VK_OEM_1;
    case XK_equal:
    case XK_plus:
        return VK_OEM_PLUS;
    case XK_comma:
    case XK_less:
        return VK_OEM_COMMA;
    case XK_minus:
    case XK_underscore:
        return VK_OEM_MINUS;
    case XK_period:
    case XK_greater:
        return VK_OEM_PERIOD;
    case XK_slash:
    case XK_question:
        return VK_OEM_2;
    case XK_grave:
    case XK_asciitilde:
        return VK_OEM_3;
    case XK_bracketleft:
    case XK_braceleft:
        return VK_OEM_4;
    case XK_backslash:
    case XK_bar:
        return VK_OEM_5;
    case XK_bracketright:
    case XK_braceright:
        return VK_OEM_6;
    case XK_apostrophe:
    case XK_quotedbl:
        return VK_OEM_7;
    default:
        return 0;
    }
}

// What a key may type: never a control character but those the edits take as commands (Ctrl+A
// and the like, Backspace, Tab, Enter, Esc); Delete and the C1 range type nothing.
static bool Typable(char32_t c) {
    return c != 0 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

static std::u32string DecodeUtf8(const char* s, int n) {
    std::u32string out;
    for (int i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > n) {
            ++i; // a stray byte is no character
            continue;
        }
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += len;
    }
    return out;
}

// A server that goes away takes its contexts with it; the keys go on without.
static void InputMethodGone(XIM, XPointer backend, XPointer) {
    auto* b = reinterpret_cast<TX11Backend*>(backend);
    b->Im = nullptr;
    for (auto& [x, n] : b->ByWindow)
        n->Ic = nullptr;
}

void TX11Backend::OpenInputMethod() {
    // The program runs in the C locale unless told; the input method needs the user's (else its
    // composing table and the text it gives are the C locale's).
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    if (now && (!std::strcmp(now, "C") || !std::strcmp(now, "POSIX"))) {
        if (!std::setlocale(LC_CTYPE, "") || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C");
    }
    if (!XSupportsLocale()) return;
    XSetLocaleModifiers("");
    Im = XOpenIM(Dpy, nullptr, nullptr, nullptr);
    if (!Im) {
        // The server named is not running: Xlib's own still composes.
        XSetLocaleModifiers("@im=none");
        Im = XOpenIM(Dpy, nullptr, nullptr, nullptr);
    }
    if (!Im) return;
    XIMCallback gone{reinterpret_cast<XPointer>(this), InputMethodGone};
    XSetIMValues(Im, XNDestroyCallback, &gone, nullptr);
    XIMStyles* styles = nullptr;
    if (XGetIMValues(Im, XNQueryInputStyle, &styles, nullptr) || !styles) {
        XCloseIM(Im);
        Im = nullptr;
        return;
    }
    // The text being composed is the method's to show (we draw no preedit of our own).
    for (XIMStyle want : {XIMPreeditNothing | XIMStatusNothing, XIMPreeditNone | XIMStatusNone,
                          XIMPreeditNothing | XIMStatusNone, XIMPreeditNone | XIMStatusNothing})
        for (unsigned short i = 0; i < styles->count_styles && !ImStyle; ++i)
            if (styles->supported_styles[i] == want) ImStyle = want;
    XFree(styles);
    if (!ImStyle) {
        XCloseIM(Im);
        Im = nullptr;
    }
}

void TX11Backend::CloseInputMethod() {
    for (auto& [x, n] : ByWindow)
        DropInputContext(*n);
    if (Im) XCloseIM(Im);
    Im = nullptr;
}

void TX11Backend::MakeInputContext(TNative& n, long eventMask) {
    if (!Im || n.Ic) return;
    n.Ic = XCreateIC(Im, XNInputStyle, ImStyle, XNClientWindow, n.Win, XNFocusWindow, n.Win, nullptr);
    if (!n.Ic) return;
    // The method may want events of its own from the window.
    long wants = 0;
    if (!XGetICValues(n.Ic, XNFilterEvents, &wants, nullptr) && (wants & ~eventMask))
        XSelectInput(Dpy, n.Win, eventMask | wants);
}

void TX11Backend::DropInputContext(TNative& n) {
    if (n.Ic && Im) XDestroyIC(n.Ic);
    n.Ic = nullptr;
}

void TX11Backend::ImFocus(Window w, bool in) {
    TNative* n = NativeOf(w);
    if (!n || !n->Ic) return;
    if (in)
        XSetICFocus(n->Ic);
    else
        XUnsetICFocus(n->Ic);
}

void TX11Backend::KeysHeld(const char (&keys)[32]) {
    std::vector<UINT> held;
    for (int code = 8; code < 256; ++code) {
        if (!(keys[code / 8] & (1 << (code % 8)))) continue;
        if (UINT vk = VirtualKey(XkbKeycodeToKeysym(Dpy, static_cast<KeyCode>(code), 0, 0)))
            held.push_back(vk);
    }
    WinInjectKeysHeld(held);
}

void TX11Backend::Key(XKeyEvent& e) {
    LastInputTime = e.time;
    const bool down = e.type == KeyPress;
    // Auto-repeat arrives as release and press at the same time: only the press counts, so a
    // held key gives repeated key-downs without key-ups in between.
    if (!down && XEventsQueued(Dpy, QueuedAfterReading)) {
        XEvent next;
        XPeekEvent(Dpy, &next);
        if (next.type == KeyPress && next.xkey.keycode == e.keycode && next.xkey.time == e.time) return;
    }
    KeySym sym = 0;
    std::u32string text;
    TNative* n = NativeOf(e.window);
    if (XIC ic = n ? n->Ic : nullptr; down && ic) {
        char small[64];
        std::string big;
        char* buf = small;
        Status status = 0;
        int len = Xutf8LookupString(ic, &e, small, sizeof small, &sym, &status);
        if (status == XBufferOverflow) {
            big.resize(static_cast<size_t>(len));
            buf = big.data();
            len = Xutf8LookupString(ic, &e, buf, len, &sym, &status);
        }
        if (status == XLookupChars || status == XLookupBoth) text = DecodeUtf8(buf, len);
        if (status != XLookupKeySym && status != XLookupBoth) sym = 0;
    } else {
        char one[8];
        int len = XLookupString(&e, one, sizeof one, &sym, nullptr);
        // Latin-1 bytes; other characters come from the Unicode key symbols.
        if (len == 1)
            text = std::u32string(1, static_cast<unsigned char>(one[0]));
        else if ((sym & 0xFF000000) == 0x01000000)
            text = std::u32string(1, static_cast<char32_t>(sym & 0xFFFFFF));
        if (!down) text.clear();
    }
    std::erase_if(text, [](char32_t c) { return !Typable(c); });
    UINT vk = VirtualKey(sym);
    // A key of another script: its place on the first group names it, else it is a key that
    // types (as a desktop's packet key does).
    if (!vk && e.keycode) vk = VirtualKey(XLookupKeysym(&e, 0));
    if (!vk && e.keycode && (!text.empty() || !down)) vk = PacketKey;
    if (!vk) {
        // Text the input method composed comes without a key of its own.
        if (down && !text.empty()) WinInjectText(text);
        return;
    }
    if (vk == VK_RETURN) text.assign(1, U'\r');
    if (text.size() > 1) {
        // A key that ends a composition gives its text all at once.
        WinInjectKey(vk, down, 0);
        WinInjectText(text);
        return;
    }
    WinInjectKey(vk, down, down && !text.empty() ? text[0] : 0);
}

} // namespace win::x11
