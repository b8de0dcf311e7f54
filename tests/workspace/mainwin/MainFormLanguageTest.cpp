// The open main window follows a language change at run time (its captions, the texts it builds
// from templates, its menu bar) and hears a skin change.
#include <fstream>
#include <sstream>

#include "controls/FSButton.h"
#include "controls/FSSkinButton.h"
#include "controls/FSToolBar.h"
#include "foundation/LangTranslate.h"
#include "tests/workspace/mainwin/MainFormTestEnv.h"
#include "vcl/Label.h"
#include "vcl/ToolBar.h"

namespace {

std::string ReadAll(const std::string& File) {
    std::ifstream in(File);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ReplaceOnce(std::string& Text, const std::string& From, const std::string& To) {
    const size_t at = Text.find(From);
    ASSERT_NE(at, std::string::npos) << From;
    Text.replace(at, From.size(), To);
}

class MainFormLanguage : public MainFormTestEnv {
protected:
    void SetUp() override {
        StartUp(TTestDisplay::Headless);
        if (!Started) return;
        // The shipped English file and a second language made from it.
        std::string english = ReadAll(std::string(VC_PROGRAM_DIR) + "/Languages/ENU.dat");
        ASSERT_FALSE(english.empty());
        std::ofstream(Languages / "ENU.dat") << english;
        std::string other = english;
        ReplaceOnce(other, "Id=\"ENU\"", "Id=\"TST\"");
        ReplaceOnce(other, "LangID=\"1033\"", "LangID=\"1031\"");
        ReplaceOnce(other, "<btnStart Caption=\"Start\"", "<btnStart Caption=\"Los\"");
        ReplaceOnce(other, "<lblPreviewTitle Caption=\"Playing: %s\"",
                    "<lblPreviewTitle Caption=\"Spielt: %s\"");
        ReplaceOnce(other, "<MenuFile Caption=\"File(F)\"", "<MenuFile Caption=\"Datei(D)\"");
        ReplaceOnce(other, "<INF_ClipTask>Clip<", "<INF_ClipTask>Schnitt<");
        std::ofstream(Languages / "TST.dat") << other;
        FinalizeLanguages();
        ASSERT_EQ(InitLanguages(Languages / "*.dat"), 2);
        ASSERT_TRUE(SetLanguage("ENU"));
    }
    TTestFolder Languages{"main-form-languages"};
};

TEST_F(MainFormLanguage, ChangingTheLanguageTranslatesTheOpenWindowAgain) {
    TMainForm* f = Create();
    f->Show();
    EXPECT_EQ(f->btnStart->Caption(), "Start");
    EXPECT_EQ(f->btnClipTask->Caption(), "Clip");
    EXPECT_EQ(f->lblPreviewTitle->Caption(), "Playing: ") << "no row is chosen: the title names nothing";
    EXPECT_EQ(f->PreviewTitleTemplate(), "Playing: %s");
    ASSERT_EQ(f->tbMenuList->ButtonCount(), 4);
    EXPECT_EQ(f->tbMenuList->Buttons(0)->Caption(), "File(F)");

    ASSERT_TRUE(SetLanguage("TST"));
    ASSERT_TRUE(TranslateAllForms());
    EXPECT_EQ(f->btnStart->Caption(), "Los");
    // Texts the window makes itself follow the new language too.
    EXPECT_EQ(f->btnClipTask->Caption(), "Schnitt");
    EXPECT_EQ(f->PreviewTitleTemplate(), "Spielt: %s");
    EXPECT_EQ(f->lblPreviewTitle->Caption(), "Spielt: ");
    ASSERT_EQ(f->tbMenuList->ButtonCount(), 4);
    EXPECT_EQ(f->tbMenuList->Buttons(0)->Caption(), "Datei(D)");

    // And back.
    ASSERT_TRUE(SetLanguage("ENU"));
    ASSERT_TRUE(TranslateAllForms());
    EXPECT_EQ(f->btnStart->Caption(), "Start");
    EXPECT_EQ(f->PreviewTitleTemplate(), "Playing: %s");
    EXPECT_EQ(f->lblPreviewTitle->Caption(), "Playing: ");
    EXPECT_EQ(f->tbMenuList->Buttons(0)->Caption(), "File(F)");
}

// Counts one message on its way to a control.
class TMessageCounter {
public:
    TMessageCounter(TControl* Control, uint32_t Msg)
        : FControl(Control), FMsg(Msg), FOld(Control->WindowProc) {
        Control->WindowProc = MakeEvent<&TMessageCounter::Proc>(this);
    }
    ~TMessageCounter() { FControl->WindowProc = FOld; }
    int Count = 0;

private:
    void Proc(TMessage& M) {
        if (M.Msg == FMsg) ++Count;
        FOld(M);
    }
    TControl* FControl;
    uint32_t FMsg;
    TWndMethod FOld;
};

TEST_F(MainFormLanguage, ASkinChangeReachesTheWindowAndItsControls) {
    TMainForm* f = Create();
    f->Show();
    TMessageCounter form(f, CM_SKINCHANGED), start(f->btnStart, CM_SKINCHANGED),
        play(f->btnPlay, CM_SKINCHANGED);
    ASSERT_TRUE(SkinEngine->Reload());
    EXPECT_GE(form.Count, 1);
    EXPECT_GE(start.Count, 1);
    EXPECT_GE(play.Count, 1);
    // The window's skin item is found again after the reload.
    ASSERT_NE(f->SkinItem(), nullptr);
    EXPECT_EQ(f->SkinItem(), SkinEngine->FindItem("MainForm"));
}

} // namespace
