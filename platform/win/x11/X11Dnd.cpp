// Files dropped from other programs (XDND, target side), delivered as WM_DROPFILES.
#include "win/x11/X11Backend.h"

namespace win::x11 {

static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Local paths of a text/uri-list; other schemes and remote hosts are left out.
std::vector<std::string> ParseUriList(const std::string& data) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
            line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        constexpr std::string_view kScheme = "file://";
        if (line.compare(0, kScheme.size(), kScheme) != 0) continue;
        std::string rest = line.substr(kScheme.size());
        size_t slash = rest.find('/');
        if (slash == std::string::npos) continue;
        std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") continue;
        std::string path;
        bool bad = false;
        for (size_t i = slash; i < rest.size(); ++i) {
            if (rest[i] == '%') {
                int hi = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
                int lo = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    bad = true;
                    break;
                }
                char c = static_cast<char>(hi * 16 + lo);
                if (c == '\0') {
                    bad = true;
                    break;
                }
                path += c;
                i += 2;
            } else {
                path += rest[i];
            }
        }
        if (!bad && !path.empty()) out.push_back(path);
    }
    return out;
}

// The window of ours that takes files at a root point, if any.
static HWND DropTarget(int x, int y) {
    HWND t = WindowAt({x, y});
    while (t && !(GetWindowLongPtr(t, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        t = GetAncestor(t, GA_PARENT);
    return t;
}

static bool OffersUriList(TX11Backend& b, const XClientMessageEvent& e) {
    Window source = static_cast<Window>(e.data.l[0]);
    if (!(e.data.l[1] & 1)) {
        for (int i = 2; i <= 4; ++i)
            if (static_cast<Atom>(e.data.l[i]) == b.A.UriList) return true;
        return false;
    }
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(b.Dpy, source, b.A.XdndTypeList, 0, 1024, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
            found = found || atoms[i] == b.A.UriList;
    }
    if (data) XFree(data);
    return found;
}

void DndClientMessage(TX11Backend& b, const XClientMessageEvent& e) {
    TDndState& d = b.Dnd;
    Window source = static_cast<Window>(e.data.l[0]);
    if (e.message_type == b.A.XdndEnter) {
        d = TDndState{};
        d.Source = source;
        d.Target = e.window;
        d.HasUriList = OffersUriList(b, e);
    } else if (e.message_type == b.A.XdndPosition) {
        if (source != d.Source) return;
        d.X = static_cast<int>((e.data.l[2] >> 16) & 0xFFFF);
        d.Y = static_cast<int>(e.data.l[2] & 0xFFFF);
        d.Target = e.window;
        d.Accepted = d.HasUriList && DropTarget(d.X, d.Y) != nullptr;
        b.SendClient(source, b.A.XdndStatus, static_cast<long>(e.window), d.Accepted ? 1 : 0, 0, 0,
                     d.Accepted ? static_cast<long>(b.A.XdndActionCopy) : 0);
    } else if (e.message_type == b.A.XdndLeave) {
        if (source == d.Source) d = TDndState{};
    } else if (e.message_type == b.A.XdndDrop) {
        if (source != d.Source) return;
        if (!d.Accepted) {
            b.SendClient(source, b.A.XdndFinished, static_cast<long>(e.window), 0, 0, 0, 0);
            d = TDndState{};
            return;
        }
        XConvertSelection(b.Dpy, b.A.XdndSelection, b.A.UriList, b.A.VcDrop, e.window,
                          static_cast<Time>(e.data.l[2]));
        XFlush(b.Dpy);
    }
}

void DndSelectionNotify(TX11Backend& b, const XSelectionEvent& e) {
    TDndState& d = b.Dnd;
    if (!d.Source) return;
    std::vector<std::string> files;
    if (e.property) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(b.Dpy, e.requestor, e.property, 0, 1 << 24, True, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 8)
            files = ParseUriList(std::string(reinterpret_cast<char*>(data), count));
        if (data) XFree(data);
    }
    if (!files.empty()) WinInjectDrop(d.X, d.Y, files);
    b.SendClient(d.Source, b.A.XdndFinished, static_cast<long>(d.Target), files.empty() ? 0 : 1, 0,
                 files.empty() ? 0 : static_cast<long>(b.A.XdndActionCopy), 0);
    d = TDndState{};
}

} // namespace win::x11
