#pragma once
// A headless window layer with a manual clock for each test, and a window class whose
// procedure records every message it gets.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "win/WinApi.h"
#include "win/WinSystem.h"

class TManualClock : public IWinClock {
public:
    uint64_t NowMs() override { return FNow.load(); }
    void Advance(uint64_t ms) { FNow += ms; }

private:
    std::atomic<uint64_t> FNow{1000};
};

struct TLogEntry {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

// Per-test recording: messages seen by windows of the "Recorder" class, and an optional hook
// that may answer a message itself.
struct TRecorder {
    std::vector<TLogEntry> Log;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> Hook;
    static TRecorder*& Current() {
        static TRecorder* r = nullptr;
        return r;
    }
    std::vector<UINT> MessagesOf(HWND w, const std::vector<UINT>& only) const {
        std::vector<UINT> out;
        for (const TLogEntry& e : Log)
            if ((!w || e.Wnd == w) &&
                (only.empty() || std::find(only.begin(), only.end(), e.Msg) != only.end()))
                out.push_back(e.Msg);
        return out;
    }
    size_t Count(HWND w, UINT msg) const {
        size_t n = 0;
        for (const TLogEntry& e : Log)
            n += (e.Wnd == w && e.Msg == msg);
        return n;
    }
};

inline LRESULT RecorderProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    TRecorder* r = TRecorder::Current();
    if (r) {
        r->Log.push_back({w, msg, wp, lp});
        LRESULT res = 0;
        if (r->Hook && r->Hook(w, msg, wp, lp, res)) return res;
    }
    return DefWindowProc(w, msg, wp, lp);
}

class WinTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetWinClock(&Clock);
        WinStartup(TWinBackendKind::Headless);
        HeadlessSetScreen({0, 0, 1024, 768}, {0, 0, 1024, 740});
        TRecorder::Current() = &Rec;
        for (auto [name, style, bg] : {std::tuple{"Recorder", CS_DBLCLKS, COLOR_WINDOW + 1},
                                       std::tuple{"Dark", 0u, COLOR_3DDKSHADOW + 1}}) {
            WNDCLASS wc;
            wc.style = style;
            wc.lpfnWndProc = RecorderProc;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(bg));
            wc.lpszClassName = name;
            RegisterClass(&wc);
        }
    }
    void TearDown() override {
        Rec.Hook = nullptr; // it may hold the test's locals
        WinShutdown();
        TRecorder::Current() = nullptr;
        SetWinClock(nullptr);
    }
    // Runs every message that is ready, without waiting.
    static int Pump() {
        MSG m;
        int n = 0;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
            ++n;
        }
        return n;
    }
    static HWND MakeTop(DWORD style, int x, int y, int w, int h, const char* cls = "Recorder", DWORD ex = 0) {
        return CreateWindowEx(ex, cls, "top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    }
    static HWND MakeChild(HWND parent, int x, int y, int w, int h, const char* cls = "Recorder",
                          DWORD style = 0) {
        return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, nullptr, nullptr,
                              nullptr);
    }
    TManualClock Clock;
    TRecorder Rec;
};
