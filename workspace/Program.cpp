// Entry point of the program: the command line, the interface thread, the framework on a
// display, the main window, and the message loop until the window closes.
#include <cstdio>
#include <cstdlib>

#include "controls/QZMsgBox.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTables.h"
#include "engine/MediaTaskPro.h"
#include "foundation/BuiltInForms.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangResource.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "foundation/XFormReader.h"
#include "gdiplus/Image.h"
#include "rtl/OwnTempFile.h"
#include "rtl/Resources.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "rtl/Threads.h"
#include "skin/ARGBBlend.h"
#include "skin/GPGraphic.h"
#include "skin/SkinAnimator.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"
#include "dvd/Diagrams.h"
#include "workspace/DeviceChange.h"

const TResourceEntry* VcResources_program(size_t& Count);

namespace {
// Until the configuration names it ("System" "FullName"), the window carries this name.
const char* const DefaultProductName = "Video Converter";

std::string EngineLangText(const std::string& name, const std::string& def) { return GetLangStringDef(name, def); }

std::string VersionText() {
    uint64_t v = ProgramFileVersion();
    return Format("%d.%d.%d", {static_cast<int>(v >> 48), static_cast<int>((v >> 32) & 0xFFFF),
                               static_cast<int>((v >> 16) & 0xFFFF)});
}

// A form class's built-in stream, compiled into the program.
bool LoadBuiltInForm(TComponent* Instance, const TClassInfo* Class) {
    const TBuiltInForm* f = FindBuiltInForm(Class->Name);
    if (!f || !IsBuiltInFormStream(*f)) return false;
    TMemoryStream s;
    s.WriteBuffer(f->Data, static_cast<int32_t>(f->Size));
    s.SetPosition(0);
    ReadFormStream(s, Instance);
    return true;
}

// The export switches end the program with a notice: an information box when a display opens
// (it comes before the program's own start), else the standard output.
void ShowInformationBox(const std::string& Caption, const std::string& Text) {
    if (!AppStartup(TAppDisplay::Auto, true)) {
        std::fputs((Text + "\n").c_str(), stdout);
        return;
    }
    ShowMsgBox(Caption, Text, 0);
    AppShutdown();
}

// Form files beside the program replace the built-in forms.
bool LoadFormFile(TComponent* Instance, const TClassInfo* RootAncestor) {
    std::string fileName;
    return LoadXFormComponent(Instance, RootAncestor, "", fileName);
}
} // namespace

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    InitMainThread();
    RemoveOwnTempLeftovers(); // the half-written files of a run that was killed
    // What the units set up before anything runs.
    InitBlendFunctions();
    RegisterPictureFormats();
    InitSkinEngine();
    uintptr_t gdiplusToken = 0;
    GdiplusStartupInput gdiplusInput{};
    GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
    engine::RegisterMediaTableUnloads();
    engine::SetEngineLangTextFunc(&EngineLangText);

    InitMainConfig();
    std::string productName = DefaultProductName;
    try {
        MainConfig.WriteString("System", "MC", "MC");
        productName = MainConfig.ReadString("System", "FullName", DefaultProductName);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", DefaultProductName, e.Message().c_str());
    }
    LogInit("", -1, 0, 0);
    WriteLog(Format("==%s(Version: %s)===", {productName, VersionText()}));
    // The language and forms file switches write their file and end here.
    SetShowInformationProc(&ShowInformationBox);
    InitLanguages(GetAppFileNameW("Languages/*.dat"));
    SetLanguage(MainConfig.ReadString("System", "DefLanguage", "ENU"));
    LoadStartSkin(GetAppFileNameW(MainConfig.ReadString("System", "SkinPath", "Skin") + "/" +
                                  MainConfig.ReadString("System", "DefSkin", "Default")));

    int code = 0;
    if (!AppStartup(TAppDisplay::Auto, true)) {
        const char* display = std::getenv("DISPLAY");
        if (display && *display)
            std::fprintf(stderr, "%s: no display could be opened (DISPLAY is \"%s\")\n", productName.c_str(),
                         display);
        else
            std::fprintf(stderr, "%s: no display could be opened (DISPLAY is not set)\n", productName.c_str());
        code = 1;
    } else {
        AppCloseOnStopSignals();
        StartDeviceNotices();
        RegisterResources(&VcResources_program); // the program's own pictures and cursors
        dvd::InitDiagramCursors();
        RegisterFormLoader(&LoadBuiltInForm);
        SetFormFileLoader(&LoadFormFile);
        try {
            Application->Title = productName;
            TForm* mainForm = nullptr;
            Application->CreateForm(mainForm);
            mainForm->SetCaption(productName);
            mainForm->SetBounds(0, 0, 640, 480);
            mainForm->SetPosition(poScreenCenter);
            Application->Run();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", productName.c_str(), e.what());
            code = 1;
        }
        dvd::DoneDiagramCursors();
        StopDeviceNotices();
        ShutdownSkinAnimatorThread();
        AppShutdown();
    }

    // Finalization, in reverse order.
    engine::UnloadAllMediaLibraries();
    FinalizeLanguages();
    FinalizeMainConfig();
    FinalizeSkinEngine();
    UnregisterPictureFormats();
    GdiplusShutdown(gdiplusToken);
    return code;
}
