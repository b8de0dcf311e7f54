#pragma once
// Helpers of the batch window tests: tasks over generated clips, a broken file, and a
// helper that answers the windows the run opens (overwrite questions, message boxes, the
// shut-down countdown) from inside their modal loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/MediaFixtures.h"
#include "controls/FSButton.h"
#include "controls/FSComCtrls.h"
#include "controls/FSLabel.h"
#include "controls/FSListView.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "vcl/Application.h"
#include "vcl/Label.h"
#include "vcl/Screen.h"
#include "win/WinApi.h"
#include "workspace/batch/BConverterForm.h"
#include "workspace/batch/ConvertQuery.h"
#include "workspace/batch/ShutDown.h"

namespace batchwin {

// A small MP4 (H.264 and AAC) at 160 x 120.
inline void SetSmallMp4(engine::TMediaTask* Task) {
    uint32_t* r = Task->GetEncodeParams()->GetParams();
    std::memset(r, 0, 28 * sizeof(uint32_t));
    r[27] = engine::StrToFourCC("MMP4");
    r[0] = engine::StrToFourCC("H264");
    r[18] = engine::StrToFourCC("AAC ");
    r[1] = 160;
    r[2] = 120;
    double fps = 25;
    std::memcpy(&r[4], &fps, sizeof fps);
    r[6] = 300000;
    r[9] = 1;
    r[19] = 44100;
    r[20] = 2;
    r[21] = 96000;
    r[24] = 16;
}

// A task over a clip, converted into Output (a name in the manager's folder).
inline engine::TMediaBaseTask* AddClipTask(engine::TMediaTaskMgr& Mgr, const std::string& Clip,
                                           const std::string& Output) {
    auto* t = new engine::TMediaBaseTask(Mgr.Tasks(), new engine::TMediaTaskVideoSource(Clip, 0), Output);
    EXPECT_TRUE(t->GetSource()->Loaded) << Clip;
    t->OutputName = Output;
    SetSmallMp4(t);
    Mgr.Tasks()->Add(t);
    return t;
}

// A file that looked like a clip when it was added and is garbage now.
inline std::string BreakCopy(const std::string& Dir, const std::string& Name) {
    std::string path = Dir + "/" + Name;
    std::ofstream(path, std::ios::binary) << std::string(4096, '\x5A');
    return path;
}

inline std::vector<std::string> FolderFiles(const std::string& Dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string ReadAll(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers what opens during a run, from the application's idle time and a steady timer, so a
// modal loop never waits for a user. Steps run once each when their condition holds.
class TAnswerer {
public:
    TAnswerer() {
        GCurrent = this;
        Application->OnIdle = MakeEvent<&TAnswerer::Idle>(this);
        FTimer = SetTimer(nullptr, 0, 20, &TAnswerer::Tick);
    }
    ~TAnswerer() {
        KillTimer(nullptr, FTimer);
        Application->OnIdle = nullptr;
        GCurrent = nullptr;
    }

    std::deque<int> QueryAnswers;     // one per overwrite question; mrCancel when none is left
    std::deque<int> BoxAnswers;       // one per message box; the box's first button when none left
    std::vector<std::string> Queries; // the overwrite questions asked
    std::vector<std::string> Boxes;   // the message box texts
    std::function<void(TShutDownForm*)> OnCountdown;
    bool CountdownSeen = false;

    struct TStep {
        std::function<bool()> When;
        std::function<void()> Do;
        bool Done = false;
    };
    std::vector<TStep> Steps;
    void Then(std::function<bool()> When, std::function<void()> Do) { Steps.push_back({When, Do}); }

    void Idle(TObject*, bool& Done) {
        Done = true;
        Poll();
    }

private:
    static void Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (GCurrent) GCurrent->Poll();
    }

    void Poll() {
        if (FBusy) return;
        FBusy = true;
        for (TStep& s : Steps)
            if (!s.Done && s.When()) {
                s.Done = true;
                s.Do();
            }
        for (int i = 0; Screen && i < Screen->FormCount(); ++i) {
            TCustomForm* f = Screen->Forms(i);
            if (!f->FormState.Contains(fsModal) || f->ModalResult() != mrNone || !f->Visible()) continue;
            if (auto* q = dynamic_cast<TConvertQueryForm*>(f)) {
                Queries.push_back(q->lblCurrentFile->Caption());
                int a = mrCancel;
                if (!QueryAnswers.empty()) a = QueryAnswers.front(), QueryAnswers.pop_front();
                q->SetModalResult(a);
            } else if (auto* s = dynamic_cast<TShutDownForm*>(f)) {
                if (!CountdownSeen) {
                    CountdownSeen = true;
                    if (OnCountdown) OnCountdown(s);
                }
            }
        }
        if (TMsgBoxForm* box = CurrentMsgBox(); box && box->ModalResult() == mrNone && box->Visible()) {
            Boxes.push_back(box->lblInfo->Caption());
            int a = box->btnYes->Visible() ? mrYes : mrOk;
            if (!BoxAnswers.empty()) a = BoxAnswers.front(), BoxAnswers.pop_front();
            box->SetModalResult(a);
        }
        FBusy = false;
    }

    static inline TAnswerer* GCurrent = nullptr;
    UINT_PTR FTimer = 0;
    bool FBusy = false;
};

// The batch window on the screen, if one is.
inline TBConverterForm* ShownBatchWindow() {
    for (int i = 0; Screen && i < Screen->FormCount(); ++i)
        if (auto* f = dynamic_cast<TBConverterForm*>(Screen->Forms(i)); f && f->Visible()) return f;
    return nullptr;
}

// The shown batch window has run to its end and its end box was answered.
inline bool EndBoxAnswered(const TAnswerer& A) {
    TBConverterForm* f = ShownBatchWindow();
    return f && f->Finished() && !A.Boxes.empty() && !CurrentMsgBox();
}

// A run with failures keeps its window for reading: once its end box is answered the user
// clicks the window's Close button. Seen records what the window showed then.
struct TReadBeforeClosing {
    bool Open = false;
    std::string Button;
};
inline void CloseWhenEnded(TAnswerer& A, TReadBeforeClosing* Seen = nullptr) {
    A.Then(
        [&A] {
            TBConverterForm* f = ShownBatchWindow();
            return f && f->Finished() && f->ModalResult() == mrNone && !A.Boxes.empty() && !CurrentMsgBox();
        },
        [Seen] {
            TBConverterForm* f = ShownBatchWindow();
            if (Seen) *Seen = {f->Visible(), f->btnCancel->Caption()};
            TFSButton* b = f->btnCancel;
            TPoint p = b->ClientToScreen(TPoint{b->Width() / 2, b->Height() / 2});
            VclTestClick(p.X, p.Y);
        });
}

// The rows as "caption|length|state|image".
inline std::vector<std::string> Rows(TBConverterForm* F) {
    std::vector<std::string> rows;
    for (TFSListItem* r : *F->lvEncodeList->Items()) {
        std::string s = r->Caption();
        for (int i = 0; i < r->SubItems()->Count(); ++i)
            s += "|" + r->SubItems()->Get(i);
        rows.push_back(s + "|" + std::to_string(r->ImageIndex()));
    }
    return rows;
}

} // namespace batchwin

#include "engine/MediaLibs.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "workspace/start/ProgramStart.h"

namespace batchwin {

// The English texts of the run; the window's own built-in texts stand for the rest.
inline const char* const RunTexts =
    "<Strings><Info_Title>Information</Info_Title>"
    "<INF_TaskReadyConverter>Ready</INF_TaskReadyConverter>"
    "<INF_TaskDoneConverter>Done</INF_TaskDoneConverter>"
    "<INF_TaskErrorConverter>Error</INF_TaskErrorConverter>"
    "<INF_TaskCancelConverter>Canceled</INF_TaskCancelConverter>"
    "<INF_Replace_File>The file %s already exists. Do you want to replace it?</INF_Replace_File>"
    "<INF_Cancel_Convert>Do you want to stop converting?</INF_Cancel_Convert>"
    "<INF_Convert_Finish>Conversion finished.</INF_Convert_Finish>"
    "<INF_Error_Occur>Conversion finished with errors.</INF_Error_Occur>"
    "<INF_ShutDownInfo>The computer will shut down in %d seconds.</INF_ShutDownInfo>"
    "</Strings>";

// The headless display, the program's forms, a private configuration and output folder, and the
// media libraries of the build.
class BatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InstallTranslationHooks();
        InstallFormLoaders();
        Env.Language(RunTexts);
        InitLanguages(GetAppFileNameW("Languages/*.dat"));
        ASSERT_TRUE(SetLanguage("ENU"));
        engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
        Out = media::test::MakeTempFolder("batchwin");
        ASSERT_FALSE(Out.empty());
        Mgr.OutputFolder = Out;
        Clip = media::test::FixturePath(media::test::TFixture::Mp4);
        ASSERT_FALSE(Clip.empty());
    }
    void TearDown() override {
        Mgr.Tasks()->Clear();
        engine::SetMediaLibraryFolder("");
        RemoveTranslationHooks();
        AppShutdown();
        media::test::RemoveFolder(Out);
    }

    // Shows the window over the manager until it closes; its modal result.
    int Run(TAnswerer& A, std::unique_ptr<TBConverterForm>& F, TStrings* Results = nullptr,
            const std::function<void(TBConverterForm*)>& Before = nullptr) {
        F.reset(CreateBConverterForm(Application, &Mgr, 1, Results));
        if (Before) Before(F.get());
        (void)A;
        return F->ShowModal();
    }

    TPrjEnv Env;
    engine::TMediaTaskMgr Mgr;
    std::string Out, Clip;
};

} // namespace batchwin
