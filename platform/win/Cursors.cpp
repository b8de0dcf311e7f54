// Cursors made from pictures: the window core keeps their pixels under a handle of its own
// range; the display backend turns them into native cursors when one is shown. Names that are
// not system cursors are resolved by a loader the drawing side installs (embedded resources).
#include <algorithm>
#include <map>
#include <mutex>

#include "win/Internal.h"

namespace win {
namespace {
constexpr uintptr_t FirstImageCursor = 0x7C000000;
constexpr int MaxCursorSide = 256;

struct TImageCursors {
    std::mutex Lock;
    std::map<uintptr_t, TWinImageCursor> Items;
    uintptr_t Next = FirstImageCursor;
    TCursorLoader Loader = nullptr;
};
TImageCursors& Cursors() {
    static auto* c = new TImageCursors;
    return *c;
}
} // namespace
} // namespace win

using namespace win;

bool WinImageCursor(HCURSOR cursor, TWinImageCursor& out) {
    TImageCursors& c = Cursors();
    std::lock_guard lock(c.Lock);
    auto it = c.Items.find(reinterpret_cast<uintptr_t>(cursor));
    if (it == c.Items.end()) return false;
    out = it->second;
    return true;
}

void SetCursorLoader(TCursorLoader loader) {
    Cursors().Loader = loader;
}

HCURSOR LoadNamedCursor(const char* name) {
    TCursorLoader l = Cursors().Loader;
    return l && name ? l(name) : nullptr;
}

extern "C" {

HCURSOR CreateImageCursor(int width, int height, int hotX, int hotY, const uint32_t* argb) {
    if (!argb || width <= 0 || height <= 0 || width > MaxCursorSide || height > MaxCursorSide) return nullptr;
    TWinImageCursor img;
    img.Width = width;
    img.Height = height;
    img.HotX = std::clamp(hotX, 0, width - 1);
    img.HotY = std::clamp(hotY, 0, height - 1);
    img.Argb.assign(argb, argb + static_cast<size_t>(width) * height);
    TImageCursors& c = Cursors();
    std::lock_guard lock(c.Lock);
    uintptr_t id = c.Next++;
    c.Items[id] = std::move(img);
    return reinterpret_cast<HCURSOR>(id);
}

BOOL DestroyCursor(HCURSOR cursor) {
    uintptr_t id = reinterpret_cast<uintptr_t>(cursor);
    if (id < FirstImageCursor) return TRUE; // system cursors are shared
    {
        TImageCursors& c = Cursors();
        std::lock_guard lock(c.Lock);
        if (!c.Items.erase(id)) return FALSE;
    }
    TState& s = State();
    if (s.CurrentCursor == cursor) SetCursor(LoadCursor(nullptr, reinterpret_cast<const char*>(IDC_ARROW)));
    if (Backend()) Backend()->CursorGone(cursor);
    return TRUE;
}

} // extern "C"
