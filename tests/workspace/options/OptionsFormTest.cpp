// The options window: what it offers, what OK writes, the language preview and the defaults.
#include <filesystem>
#include <memory>

#include "controls/FSButton.h"
#include "controls/FSButtonEdit.h"
#include "controls/FSComboBox.h"
#include "controls/FSPanel.h"
#include "network/UpdateSchedule.h"
#include "skin/SkinEngine.h"
#include "tests/workspace/options/OptionsTestEnv.h"
#include "workspace/options/OptionsForm.h"
#include "workspace/options/SkinChoice.h"
#include "workspace/services/PrjUtils.h"

namespace {

std::string ChosenText(TFSComboBox* Box) {
    const int i = Box->ItemIndex();
    return i >= 0 && i < Box->Items()->Count() ? Box->Items()->Get(i) : std::string();
}

class OptionsWindow : public OptionsTestEnv {
protected:
    std::unique_ptr<TOptionsForm> Make() {
        return std::unique_ptr<TOptionsForm>(CreateForm<TOptionsForm>(Application));
    }
    int LanguageIndex(const std::string& Id) {
        TLanguageList* list = LanguageMgr()->Languages();
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->Id() == Id) return i;
        return -1;
    }
};

TEST_F(OptionsWindow, OffersEveryCoreAndStoresTheChosenCount) {
    const int n = GetProcessorCount();
    ASSERT_GE(n, 1);
    auto f = Make();
    ASSERT_EQ(f->cboCPUCore->Items()->Count(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(f->cboCPUCore->Items()->Get(i), std::to_string(i + 1));
    EXPECT_EQ(f->cboCPUCore->ItemIndex(), 0);
    const int chosen = std::min(n, 2);
    f->cboCPUCore->SetItemIndex(chosen - 1);
    f->btnOKClick(f.get());
    EXPECT_EQ(f->ModalResult(), mrOk);
    EXPECT_EQ(MainConfig.ReadInteger("System", "CPUCores", 0), chosen);
    EXPECT_EQ(GetCPUCores(), chosen);
    // Opened again it shows the stored count, and OK without a change keeps it.
    auto again = Make();
    EXPECT_EQ(again->cboCPUCore->ItemIndex(), chosen - 1);
    again->btnOKClick(again.get());
    EXPECT_EQ(GetCPUCores(), chosen);
}

// The shipped 0 (every processor) shows as the processor count and a count above this
// machine's as it stands; OK without touching the box keeps either.
TEST_F(OptionsWindow, OKWithoutAChangeKeepsEveryProcessorAndALargerCount) {
    const int n = GetProcessorCount();
    for (int stored : {0, n + 5}) {
        SCOPED_TRACE(stored);
        MainConfig.WriteInteger("System", "CPUCores", stored);
        auto f = Make();
        EXPECT_EQ(ChosenText(f->cboCPUCore), std::to_string(stored ? stored : n));
        f->btnOKClick(f.get());
        EXPECT_EQ(MainConfig.ReadInteger("System", "CPUCores", -1), stored);
    }
    // Chosen in the box, a count is written as chosen.
    auto f = Make();
    f->cboCPUCore->SetItemIndex(0);
    f->btnOKClick(f.get());
    EXPECT_EQ(MainConfig.ReadInteger("System", "CPUCores", -1), 1);
    // The entry that showed every processor, chosen by the user, is written as the count it says.
    MainConfig.WriteInteger("System", "CPUCores", 0);
    f = Make();
    f->cboCPUCore->SetItemIndex(n - 1);
    ASSERT_TRUE(f->cboCPUCore->OnChange);
    f->cboCPUCore->OnChange(f->cboCPUCore);
    f->btnOKClick(f.get());
    EXPECT_EQ(MainConfig.ReadInteger("System", "CPUCores", -1), n);
}

TEST_F(OptionsWindow, PaintsDoubleBufferedWithTheTemporaryFolderHidden) {
    auto f = Make();
    EXPECT_TRUE(f->DoubleBuffered);
    EXPECT_FALSE(f->grpTempBurnFolder->Visible());
}

TEST_F(OptionsWindow, TheUpdateEntryFollowsThePeriodAndOKStoresItsDays) {
    const struct {
        int Stored, Index, Written;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {7, 2, 7}, {30, 3, 30}, {14, 0, 0}};
    for (const auto& k : cases) {
        SetUpdatePeriod(k.Stored);
        auto f = Make();
        EXPECT_EQ(f->cbbUpdateitem->ItemIndex(), k.Index) << k.Stored;
        EXPECT_EQ(f->cbbUpdateitem->Items()->Count(), 4);
        f->btnOKClick(f.get());
        EXPECT_EQ(GetUpdatePeriod(), k.Written) << k.Stored;
    }
}

TEST_F(OptionsWindow, WithoutUpdatesTheGroupGoesAndTheButtonsMoveUp) {
    auto shown = Make();
    const int height = shown->ClientHeight(), okTop = shown->btnOK->Top(), group = shown->grpUpdate->Height();
    shown.reset();
    MainConfig.WriteBool("System", "UpdateFlag", false);
    auto f = Make();
    EXPECT_FALSE(f->grpUpdate->Visible());
    EXPECT_EQ(f->ClientHeight(), height - group);
    for (TFSButton* b : {f->btnOK, f->btnCancel, f->btnDefault})
        EXPECT_EQ(b->Top(), okTop - group) << b->Name();
    f->btnOKClick(f.get());
    EXPECT_EQ(GetUpdatePeriod(), 1);
}

TEST_F(OptionsWindow, ALanguagePreviewsOnThisWindowOnlyUntilOK) {
    auto f = Make();
    EXPECT_EQ(f->Caption(), "Options");
    EXPECT_EQ(f->GetSelectedLanguageId(), "ENU");
    f->cbbUpdateitem->SetItemIndex(3);
    f->cboLanguage->SetItemIndex(LanguageIndex("TST"));
    f->cboLanguageChange(f->cboLanguage);
    EXPECT_EQ(f->Caption(), "Einstellungen");
    EXPECT_EQ(f->cbbUpdateitem->Items()->Get(0), "Nie");
    EXPECT_EQ(f->cbbUpdateitem->ItemIndex(), 3) << "the preview keeps the chosen entry";
    EXPECT_EQ(LanguageMgr()->Current()->Id(), "ENU") << "the program's language stays";
    f->btnOKClick(f.get());
    EXPECT_EQ(MainConfig.ReadString("System", "DefLanguage", ""), "TST");
    EXPECT_EQ(MainConfig.ReadString("System", "DefSkin", ""), "Default");
}

TEST_F(OptionsWindow, DefaultChoosesEnglishOneCoreAndAWeek) {
    auto f = Make();
    f->cboLanguage->SetItemIndex(LanguageIndex("TST"));
    f->cboLanguageChange(f->cboLanguage);
    f->cboCPUCore->SetItemIndex(f->cboCPUCore->Items()->Count() - 1);
    f->cbbUpdateitem->SetItemIndex(0);
    f->btnDefaultClick(f.get());
    EXPECT_EQ(f->GetSelectedLanguageId(), "ENU");
    EXPECT_EQ(f->Caption(), "Options") << "the default language is previewed too";
    EXPECT_EQ(f->cboCPUCore->ItemIndex(), 0);
    EXPECT_EQ(f->cbbUpdateitem->ItemIndex(), 2);
}

TEST_F(OptionsWindow, OKWritesTheTemporaryFolderInUse) {
    EXPECT_FALSE(MainConfig.ValueExists("System", "TempFolder"));
    auto f = Make();
    EXPECT_FALSE(f->grpTempBurnFolder->Visible());
    EXPECT_TRUE(f->beTempFolder->ReadOnly());
    f->btnOKClick(f.get());
    EXPECT_EQ(MainConfig.ReadString("System", "TempFolder", ""), GetTempFolder());
    EXPECT_NE(GetTempFolder(), "");
}

} // namespace

namespace {

TEST_F(OptionsWindow, AChosenSkinIsLoadedOnlyWhenItChangesAndExists) {
    InitSkinEngine();
    std::filesystem::create_directories(Env.Program("Skin"));
    std::filesystem::copy(std::string(VC_PROGRAM_DIR) + "/Skin/Default", Env.Program("Skin/Other"),
                          std::filesystem::copy_options::recursive);
    auto folder = [] { return dynamic_cast<TFSFileSkinReader*>(SkinEngine->Reader())->Folder(); };
    const std::string before = folder();
    EXPECT_TRUE(ApplySkinChoice("Default", "default"));
    EXPECT_EQ(folder(), before) << "the same skin is not loaded again";
    EXPECT_FALSE(ApplySkinChoice("Default", "Missing"));
    EXPECT_EQ(folder(), before) << "a missing skin changes nothing";
    EXPECT_TRUE(ApplySkinChoice("Default", "Other"));
    EXPECT_NE(folder().find("Skin/Other"), std::string::npos) << folder();
    EXPECT_GT(SkinEngine->ItemCount(), 0);
    FinalizeSkinEngine();
}

} // namespace
