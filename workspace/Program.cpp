// Entry point of the program: the command line, the interface thread, the framework on a
// display, the main window, and the message loop until the window closes.
#include <cstdio>
#include <cstdlib>

#include "controls/FSImage.h"
#include "controls/FSListView.h"
#include "controls/FileChooserForm.h"
#include "controls/FontChooserForm.h"
#include "controls/QZMsgBox.h"
#include "dvd/Diagrams.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTables.h"
#include "engine/MediaTaskPro.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangResource.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "gdi/TextPrepare.h"
#include "gdiplus/Image.h"
#include "network/HttpThreadPool.h"
#include "network/SSLClient.h"
#include "rtl/OwnTempFile.h"
#include "rtl/Resources.h"
#include "rtl/SysUtils.h"
#include "rtl/Threads.h"
#include "skin/ARGBBlend.h"
#include "skin/BaseForm.h"
#include "skin/GPGraphic.h"
#include "skin/SkinAnimator.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/services/DeviceChange.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/ProgramStart.h"
#include "workspace/start/Splash.h"

const TResourceEntry* VcResources_program(size_t& Count);

namespace {
std::string EngineLangText(const std::string& name, const std::string& def) {
    return GetLangStringDef(name, def);
}

// The file dialogs keep the folder last used for each purpose in the configuration.
std::string ReadDialogFolder(const std::string& Key) {
    return MainConfig.ReadString("FileDialogs", Key, "");
}
void WriteDialogFolder(const std::string& Key, const std::string& Folder) {
    MainConfig.WriteString("FileDialogs", Key, Folder);
}

// The export switches end the program with a notice: an information box when a display opens
// (it comes before the program's own start), else the standard output. The box comes before
// the skin step: it loads the skin for its frame and its icon.
void ShowInformationBox(const std::string& Caption, const std::string& Text) {
    if (!AppStartup(TAppDisplay::Auto, true)) {
        std::fputs((Text + "\n").c_str(), stdout);
        return;
    }
    LoadConfigSkin();
    ShowMsgBox(Caption, Text, 0);
    AppShutdown();
}

} // namespace

int main(int argc, char** argv) {
    TuneAllocator(); // before any thread
    PrepareText();   // the fonts load beside the steps before the first window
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
    SetFileChooserFallback(&RunSkinnedFileChooser);
    SetFontChooser(&RunSkinnedFontChooser);
    SetDialogFolderStore({&ReadDialogFolder, &WriteDialogFolder});

    int code = 0;
    TProgramParts parts;
    parts.OpenDisplay = [&code] {
        if (AppStartup(TAppDisplay::Auto, true)) {
            HideApplicationTaskButton();
            AppCloseOnStopSignals();
            StartDeviceNotices();
            RegisterResources(&VcResources_program); // the program's own pictures and cursors
            dvd::InitDiagramCursors();
            InitListViewCursors();
            InitImageCursors();
            return;
        }
        const char* display = std::getenv("DISPLAY");
        std::string which =
            display && *display ? "DISPLAY is \"" + std::string(display) + "\"" : "DISPLAY is not set";
        WriteLog("No display could be opened (" + which + ")");
        std::fprintf(stderr, "%s: no display could be opened (%s)\n", ProgramFullName().c_str(),
                     which.c_str());
        code = 1;
        throw Exception("no display");
    };
    parts.CloseDisplay = [] {
        DoneImageCursors();
        DoneListViewCursors();
        dvd::DoneDiagramCursors();
        StopDeviceNotices();
        ShutdownSkinAnimatorThread();
        AppShutdown();
    };
    parts.NetworkDone = [] {
        FreeHttpThreadPool();
        SSLLibraryDone();
    };
    parts.CreateMainForm = [] {
        Application->Title = ProgramFullName();
        Application->CreateForm(MainForm);
    };
    parts.RunMessageLoop = [] { Application->Run(); };

    // The language and forms file switches write their file and end at the languages step.
    SetShowInformationProc(&ShowInformationBox);
    TStartSequence sequence;
    AddProgramSteps(sequence, parts);
    try {
        sequence.Run([&parts] { RunProgramBody(parts); });
    } catch (const std::exception& e) {
        if (code == 0) std::fprintf(stderr, "%s: %s\n", ProgramFullName().c_str(), e.what());
        code = 1;
    }

    // Finalization, in reverse order.
    engine::UnloadAllMediaLibraries();
    FinalizeSkinEngine();
    UnregisterPictureFormats();
    GdiplusShutdown(gdiplusToken);
    return code;
}
