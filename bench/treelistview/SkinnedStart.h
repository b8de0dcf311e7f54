#pragma once
// The headless framework with the Default skin, started once per benchmark program.
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

inline void StartSkinnedFramework() {
    static bool started = [] {
        AppStartup(TAppDisplay::Headless, false);
        InitSkinEngine();
        SkinEngine->SetSkinFolder(VC_BENCH_SKIN_DIR);
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            SkinEngine->LoadSkinFile(f);
        return true;
    }();
    (void)started;
}
