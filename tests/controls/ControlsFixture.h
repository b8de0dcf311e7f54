#pragma once
// The framework started headless with a manual clock and the Default skin loaded, for the
// skinned controls' tests.
#include <gtest/gtest.h>

#include <string>

#include "VclTestInput.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

class SkinnedControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        VclTestInstallClock();
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            SkinEngine->LoadSkinFile(f);
    }
    void TearDown() override {
        FinalizeSkinEngine();
        AppShutdown();
        VclTestRemoveClock();
    }
    static void Pump() { Application->ProcessMessages(); }
    static void Key(UINT Vk, char32_t Ch = 0) {
        VclTestKey(Vk, Ch);
        Pump();
    }
};

inline uint32_t PixelAt(TBitmap& B, int X, int Y) {
    return reinterpret_cast<uint32_t*>(B.ScanLine(Y))[X] & 0xFFFFFF;
}

// Paints a control into a fresh white 32-bit bitmap of its size.
template <class C> void PaintInto(C& Control, TBitmap& B) {
    B.SetPixelFormat(pf32bit);
    B.SetSize(Control.Width(), Control.Height());
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect(Rect(0, 0, Control.Width(), Control.Height()));
    Control.Perform(WM_PAINT, reinterpret_cast<WPARAM>(B.Canvas()->GetHandle()), 0);
}

// A mouse message's position.
inline LPARAM At(int X, int Y) {
    return static_cast<LPARAM>((static_cast<uint32_t>(Y) << 16) | static_cast<uint16_t>(X));
}
