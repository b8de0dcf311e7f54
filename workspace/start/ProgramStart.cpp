#include "workspace/start/ProgramStart.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "controls/QZMsgBox.h"
#include "engine/HeapTuning.h"
#include "foundation/BuiltInForms.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/Log.h"
#include "foundation/OleInit.h"
#include "foundation/WideFileUtils.h"
#include "foundation/XFormReader.h"
#include "rtl/DateUtils.h"
#include "rtl/OwnTempFile.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "shell/NamedMutex.h"
#include "skin/SkinForm.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "vcl/Panels.h"
#include "vcl/Screen.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/Splash.h"

// Generated with the built-in forms, one per group of windows.
void RegisterWorkspaceForms();
void RegisterSmallWindowForms();
void RegisterControlForms();
void RegisterBatchWindowForms();
void RegisterMainWindowForms();
void RegisterDVDCreateForms();
void RegisterEditorForms();
void RegisterFormatForms();
void RegisterOptionForms();
void RegisterToolForms();

namespace {
std::string GFullName;
std::string GConfigNote;     // what became of a damaged configuration, logged once the log is open
std::string GFolderNote;     // where the settings and the log went instead of the program folder
std::string GUserNote;       // news for the user (the settings, a file left by a killed run), told once
                             // the main window is made

// An installed program folder cannot be written: the settings and the log go to the user's
// folders, the settings starting as a copy of the program's own.
void UseUserFolders() {
    GFolderNote.clear();
    if (AppFolderWritable()) return;
    const std::string file = MainConfigFileName();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        std::filesystem::copy_file(GetAppFileName(WideExtractFileName(file)), file, ec);
    GFolderNote = "Settings: the program folder \"" + GetAppFileName("") +
                  "\" cannot be written; the settings are kept in \"" + file + "\" and the log in \"" +
                  GetAppDataFolder(TAppDataKind::State) + "Log\"";
}

// An empty or damaged main configuration (it has no product name) is kept beside under a name
// with the time, and the shipped one takes its place: values only it held stay on disk.
void RecoverMainConfig() {
    const std::string file = MainConfigFileName();
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (st.st_size > 0 && IniValueExists(file, "System", "FullName")) return;
    const std::string kept = file + ".damaged-" + FormatDateTime("yyyymmdd-hhnnss", Now());
    GConfigNote = "Configuration: \"" + file + "\" is " + (st.st_size == 0 ? "empty" : "damaged");
    if (std::rename(file.c_str(), kept.c_str()) != 0) {
        GConfigNote +=
            " and cannot be kept aside (" + std::string(std::strerror(errno)) + "); it is left as it is";
        return;
    }
    GConfigNote += "; kept as \"" + kept + "\"";
    GUserNote = "The settings file " + file +
                " could not be read, so the program starts with its shipped settings. The damaged "
                "file is kept as " +
                kept + ".";
    const std::string shipped = GetAppFileName("Defaults/" + WideExtractFileName(file));
    std::error_code ec;
    std::filesystem::copy_file(shipped, file, ec);
    GConfigNote += ec ? "; the shipped configuration \"" + shipped + "\" cannot be read (" + ec.message() +
                            "), so the program starts without one"
                      : "; the program starts from the shipped configuration";
}

std::unique_ptr<shell::TNamedMutex> GMutex;

uint32_t WindowClockNow() {
    return static_cast<uint32_t>(WinNowMs());
}

// Pumps the queue until Ms have passed on the given clock; returns the time that passed.
uint32_t PumpFor(uint32_t (*Now)(), uint32_t Ms) {
    const uint32_t start = Now();
    uint32_t passed = 0;
    do {
        if (Application) Application->ProcessMessages();
        ::usleep(1000);
        passed = Now() - start;
    } while (passed < Ms);
    return passed;
}

bool LoadFormFile(TComponent* Instance, const TClassInfo* RootAncestor) {
    std::string fileName;
    return LoadXFormComponent(Instance, RootAncestor, "", fileName);
}

// VC_START_TIMES=1 writes each step's start, in milliseconds since the process began, to the
// standard error: where start-up time goes, without a profiler.
double MsSinceProcessStart() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    double startTicks = 0;
    if (FILE* f = std::fopen("/proc/self/stat", "r")) {
        char buf[1024];
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[n] = 0;
        // Field 22, counted after the command name's closing parenthesis (field 2).
        if (const char* p = std::strrchr(buf, ')')) {
            int field = 2;
            for (++p; *p && field < 22; ++p)
                if (*p == ' ') ++field;
            startTicks = std::strtod(p, nullptr);
        }
    }
    return (now.tv_sec + now.tv_nsec / 1e9 - startTicks / sysconf(_SC_CLK_TCK)) * 1000;
}

void NoteStartTime(const std::string& What) {
    static const bool on = [] {
        const char* v = std::getenv("VC_START_TIMES");
        return v && *v == '1';
    }();
    if (on) std::fprintf(stderr, "start-times: %7.1f ms %s\n", MsSinceProcessStart(), What.c_str());
}
} // namespace

void TuneAllocator() {
    // Fixed thresholds: glibc's sliding ones handed a varying part of every task's freed
    // codec memory back, and the next task faulted it in again. The arenas stay glibc's, one
    // a thread: bound to two, the threads of tasks side by side took turns on them and 1080p
    // batches peaked a fifth higher and ran slower.
    engine::TakeChargeOfHeap();
}

void TStartSequence::Add(const std::string& Name, TAction Start, TAction Stop) {
    FSteps.push_back({Name, std::move(Start), std::move(Stop)});
}

void TStartSequence::Run(const TAction& Body) {
    size_t started = 0;
    auto stopAll = [&] {
        while (started > 0) {
            const TStep& s = FSteps[--started];
            FTrace.push_back("stop " + s.Name);
            if (s.Stop) s.Stop();
        }
    };
    try {
        for (; started < FSteps.size();) {
            const TStep& s = FSteps[started];
            FTrace.push_back("start " + s.Name);
            NoteStartTime("start " + s.Name);
            if (s.Start) s.Start();
            ++started;
        }
        FTrace.push_back("run");
        NoteStartTime("run");
        if (Body) Body();
    } catch (...) {
        stopAll();
        throw;
    }
    stopAll();
}

const std::string& ProgramFullName() {
    return GFullName;
}
shell::TNamedMutex* ProgramMutex() {
    return GMutex.get();
}

void InstallTranslationHooks() {
    auto& h = TranslationHooks();
    h.GetForms = [](std::vector<TComponent*>& Forms) {
        if (!Screen) return false;
        Forms.clear();
        for (int i = 0; i < Screen->FormCount(); ++i)
            Forms.push_back(Screen->Forms(i));
        return true;
    };
    h.GetControls = [](TComponent* Container, std::vector<TComponent*>& Controls) {
        Controls.clear();
        if (auto* w = dynamic_cast<TWinControl*>(Container))
            for (int i = 0; i < w->ControlCount(); ++i)
                Controls.push_back(w->Controls(i));
    };
    h.IsScrollingWinControl = [](TComponent* C) {
        return dynamic_cast<TCustomForm*>(C) != nullptr || dynamic_cast<TScrollBox*>(C) != nullptr;
    };
    h.IsForm = [](TComponent* C) { return dynamic_cast<TCustomForm*>(C) != nullptr; };
    h.SendMessage = [](TComponent* C, uint32_t Msg, uintptr_t W, intptr_t L) -> intptr_t {
        auto* c = dynamic_cast<TControl*>(C);
        return c ? c->Perform(Msg, W, L) : 0;
    };
}

void RemoveTranslationHooks() {
    TranslationHooks() = {};
}

void RegisterProgramForms() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterControlForms();
    RegisterWorkspaceForms();
    RegisterSmallWindowForms();
    RegisterBatchWindowForms();
    RegisterMainWindowForms();
    RegisterDVDCreateForms();
    RegisterEditorForms();
    RegisterFormatForms();
    RegisterOptionForms();
    RegisterToolForms();
}

void InstallFormLoaders() {
    RegisterProgramForms();
    RegisterFormLoader(&LoadBuiltInForm);
    SetFormFileLoader(&LoadFormFile);
}

void AddProgramSteps(TStartSequence& S, const TProgramParts& Parts) {
    uint32_t (*now)() = Parts.Now ? Parts.Now : &WindowClockNow;
    S.Add("ole", &InitializeOle, &FinalizeOle);
    S.Add("network", nullptr, Parts.NetworkDone);
    S.Add(
        "config",
        [] {
            UseUserFolders();
            RecoverMainConfig();
            InitMainConfig();
            // A test run gives a recorder in place of the desktop's opener, for every link.
            if (const char* opener = std::getenv("VC_TEST_SHELL_OPENER"); opener && *opener)
                SetShellOpenProgram(opener);
            try {
                MainConfig.WriteString("System", "MC", "MC");
            } catch (const Exception& e) {
                // A read-only configuration still lets the program run on its values.
                WriteLog("Configuration not written: " + e.Message());
            }
        },
        &FinalizeMainConfig);
    S.Add("log", [] {
        LogInit("", -1, 0, 0);
        GFullName = GetProductName(TProductName::Full);
        WriteLog(SafeFormat("==%s(Version: %s)===", {GFullName, GetAppVersionStr()}));
        for (std::string* note : {&GFolderNote, &GConfigNote}) {
            if (!note->empty()) WriteLog(*note);
            note->clear();
        }
        // What the clean-up of a killed run did, and what it left for the user to see.
        TOwnTempNews news = TakeOwnTempNews();
        for (const std::string& line : news.Log)
            WriteLog(line);
        for (const std::string& text : news.User)
            GUserNote += (GUserNote.empty() ? "" : "\n\n") + text;
    });
    S.Add(
        "languages",
        [] {
            RegisterProgramForms(); // the language-file switch exports them here
            const int32_t count = LoadLanguages();
            const bool applied = ApplyConfigLanguage();
            // Without its language the windows show their built-in English texts: say why.
            const std::string id = MainConfig.ReadString("System", "DefLanguage", "");
            const auto& damaged = LanguageMgr()->DamagedFiles();
            if (count == 0 && !damaged.empty())
                WriteLog("Languages: the language file \"" + damaged.front() +
                         "\" is damaged; the built-in texts are shown");
            else if (count == 0)
                WriteLog("Languages: no language file in \"" + GetAppFileNameW("Languages") +
                         "\"; the built-in texts are shown");
            else if (!applied && !id.empty())
                WriteLog("Languages: the language \"" + id +
                         "\" was not found; the built-in texts are shown");
            else if (!applied)
                WriteLog("Languages: the configuration names no language; the built-in texts are shown");
        },
        &FinalizeLanguages);
    S.Add("skin", [] { LoadConfigSkin(); });
    S.Add(
        "display",
        [open = Parts.OpenDisplay] {
            if (open) open();
            // The application's own window has no taskbar button; the main window shows one.
            if (Application && Application->Handle()) {
                HWND h = Application->Handle();
                SetWindowLong(h, GWL_EXSTYLE,
                              (GetWindowLong(h, GWL_EXSTYLE) | WS_EX_TOOLWINDOW) & ~WS_EX_APPWINDOW);
            }
        },
        Parts.CloseDisplay);
    S.Add(
        "forms",
        [] {
            InstallTranslationHooks();
            InstallFormLoaders();
        },
        &RemoveTranslationHooks);
    S.Add(
        "splash",
        [&S, now] {
            ShowSplash();
            S.Note("splash shown for " + std::to_string(PumpFor(now, SplashDelayMs)) + " ms");
        },
        &CloseSplash);
    S.Add(
        "mutex", [] { GMutex = std::make_unique<shell::TNamedMutex>(GFullName); },
        [] {
            if (GMutex) GMutex->Release();
            GMutex.reset();
        });
    S.Add("main form", [create = Parts.CreateMainForm] {
        if (create) create();
        // Told once: the next start finds the settings whole.
        if (!GUserNote.empty()) {
            const std::string note = std::exchange(GUserNote, {});
            ShowMsgBox(GetLangStringDef("Info_Title", "Information"), note, 0);
        }
    });
}

void RunProgramBody(const TProgramParts& Parts) {
    if (Parts.RunMessageLoop) Parts.RunMessageLoop();
    try {
        MainConfig.Flush();
    } catch (const Exception& e) {
        WriteLog("Configuration not saved: " + e.Message());
    }
}
