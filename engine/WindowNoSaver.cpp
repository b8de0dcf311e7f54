#include "engine/WindowNoSaver.h"

#include "win/WinApi.h"

namespace engine {

namespace {
// Turns the screen saver back on when it leaves scope, if it was on before.
class TScreenSaverOff {
public:
    TScreenSaverOff() {
        BOOL active = FALSE;
        if (SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0) && active)
            FRestore = SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
    }
    ~TScreenSaverOff() {
        if (FRestore) SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
    }
    TScreenSaverOff(const TScreenSaverOff&) = delete;
    TScreenSaverOff& operator=(const TScreenSaverOff&) = delete;

private:
    BOOL FRestore = FALSE;
};
} // namespace

BOOL ShowWindowNoSaver(HWND Window, int ShowCommand) {
    TScreenSaverOff off;
    return ShowWindow(Window, ShowCommand);
}

} // namespace engine
