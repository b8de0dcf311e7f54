// Start and stop of the window and drawing layers for the framework. Kept apart from the
// control headers: the window layer's input-injection names are not the framework's.
#include "gdi/WinGlue.h"
#include "vcl/ResourceCursors.h"
#include "win/WinSystem.h"

bool VclWinLayerStart(int Kind, bool RequireDisplay) {
    TWinBackendKind k = Kind == 1   ? TWinBackendKind::Headless
                        : Kind == 2 ? TWinBackendKind::X11
                                    : TWinBackendKind::Auto;
    TWinBackendKind got = WinStartup(k);
    if (RequireDisplay && got != TWinBackendKind::X11) {
        WinShutdown();
        return false;
    }
    InstallGdiWindowHooks();
    SetCursorLoader(&LoadResourceCursor);
    return true;
}

void VclWinLayerStop() {
    WinShutdown();
}

bool VclHasDisplay() {
    return WinBackendKind() == TWinBackendKind::X11;
}
