#pragma once
// Watches a program's windows from a connection of the test's own, as a window manager does:
// asks a window whether its message loop still turns (_NET_WM_PING, answered to the root window),
// lists the program's windows on screen (by _NET_WM_PID) and tells which window the pointer is
// over. Kept apart from Xlib's headers, whose macros (None, Bool) clash with GoogleTest.
#include <sys/types.h>

#include <string>
#include <vector>

class TWindowWatch {
public:
    TWindowWatch();
    ~TWindowWatch();
    TWindowWatch(const TWindowWatch&) = delete;
    TWindowWatch& operator=(const TWindowWatch&) = delete;

    bool Ok() const { return FDisplay != nullptr; }
    // Sends the window a ping and waits for the answer; false when none came in the time.
    bool Answered(unsigned long Window, int Seconds);

    struct TWindow {
        unsigned long Id = 0;
        int X = 0, Y = 0, Width = 0, Height = 0; // on the screen
        std::string Name;
    };
    // The process's windows on screen, bottom first (in the server's stacking order).
    std::vector<TWindow> WindowsOf(pid_t Pid);
    // The process owns the top-level window the pointer is over (its shape counted).
    bool PointerOver(pid_t Pid);

private:
    void* FDisplay = nullptr;
    unsigned long FProtocols = 0, FPing = 0, FPid = 0, FNetName = 0, FUtf8 = 0;
    long FStamp = 0;
    pid_t PidOf(unsigned long Window);
    unsigned long ClientOf(unsigned long Window, pid_t Pid); // the window or a child of it with that pid
};
