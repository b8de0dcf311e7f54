// The desktop's input settings as desktop toolkits read them: the XSETTINGS manager's
// Net/DoubleClickTime and Net/DoubleClickDistance, then the X resource multiClickTime, then the
// toolkits' defaults.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "win/x11/X11Backend.h" // first: Xlib's macros would change our names

namespace win::x11 {
namespace {

// Integer settings of an XSETTINGS block by name; nothing for a name it does not hold or a
// block that does not parse.
std::optional<int32_t> XSettingsInt(const unsigned char* data, size_t size, const std::string& name) {
    if (size < 12) return std::nullopt;
    const bool msb = data[0] == 1;
    auto card16 = [&](size_t at) {
        return msb ? uint16_t(data[at] << 8 | data[at + 1]) : uint16_t(data[at + 1] << 8 | data[at]);
    };
    auto card32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(data[at + (msb ? 3 - i : i)]) << (8 * i);
        return v;
    };
    auto pad4 = [](size_t n) { return (n + 3) & ~size_t(3); };
    const uint32_t count = card32(8);
    size_t at = 12;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 4 > size) return std::nullopt;
        const unsigned type = data[at];
        const size_t nameLength = card16(at + 2);
        const size_t nameAt = at + 4;
        at = nameAt + pad4(nameLength) + 4; // the name, then the serial of its last change
        if (at > size) return std::nullopt;
        const bool match =
            nameLength == name.size() && std::memcmp(data + nameAt, name.data(), nameLength) == 0;
        switch (type) {
        case 0: // integer
            if (at + 4 > size) return std::nullopt;
            if (match) return static_cast<int32_t>(card32(at));
            at += 4;
            break;
        case 1: // string
            if (at + 4 > size) return std::nullopt;
            at += 4 + pad4(card32(at));
            break;
        case 2: // colour
            at += 8;
            break;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

IWinBackend::TDoubleClick TX11Backend::DoubleClick() {
    TDoubleClick d;
    if (const char* t = XGetDefault(Dpy, "videoconverter", "multiClickTime"); t && std::atoi(t) > 0)
        d.TimeMs = static_cast<unsigned>(std::atoi(t));
    const std::string selection = "_XSETTINGS_S" + std::to_string(Screen);
    const Window owner = XGetSelectionOwner(Dpy, XInternAtom(Dpy, selection.c_str(), False));
    if (!owner) return d;
    const Atom settings = XInternAtom(Dpy, "_XSETTINGS_SETTINGS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The owner may go away between the two requests: a failed read leaves the defaults.
    if (XGetWindowProperty(Dpy, owner, settings, 0, 1 << 16, False, settings, &type, &format, &count, &after,
                           &data) != Success ||
        !data)
        return d;
    if (format == 8) {
        if (auto t = XSettingsInt(data, count, "Net/DoubleClickTime"); t && *t > 0)
            d.TimeMs = static_cast<unsigned>(*t);
        if (auto p = XSettingsInt(data, count, "Net/DoubleClickDistance"); p && *p >= 0) d.Distance = *p;
    }
    XFree(data);
    return d;
}

} // namespace win::x11
