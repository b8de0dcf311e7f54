// The skin changes while forms of every kind are open: forms with and without an item of their
// own, caption buttons with their own part, and the skinned controls, all repainted after each
// change. The second skin misses a picture and has a broken one: painting goes on plainly and
// each bad picture is logged once. Run under AddressSanitizer in CI, where a part or an item of
// the old skin still in use after the change is caught.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "TestFiles.h"
#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSEdit.h"
#include "controls/FSListView.h"
#include "controls/FSProgressBar.h"
#include "controls/FSSkinButton.h"
#include "controls/FSSpinEdit.h"
#include "controls/FSTabControl.h"
#include "controls/FSTrackBar.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "skin/SkinForm.h"
#include "vcl/Application.h"

namespace fs = std::filesystem;

namespace {

class TSwitchForm : public TSkinForm {
    VC_CLASS(TSwitchForm, TSkinForm)
public:
    using TSkinForm::TSkinForm;
};
VC_PUBLISH(TSwitchForm) {}

class SkinSwitchTest : public SkinnedControlTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Program.Ok() && Second.Ok());
        fs::create_symlink(std::string(VC_PROGRAM_DIR) + "/QZ_Log.so", Program / "QZ_Log.so");
        SetAppFolderOverride(Program.Path());
        LogInit("skin.txt", -1, 0, 0);
        SkinnedControlTest::SetUp();
        Application->OnException = MakeEvent<&SkinSwitchTest::Raised>(this);
        // The second skin: the frame picture broken, the caption buttons' picture missing.
        fs::copy(std::string(VC_PROGRAM_DIR) + "/Skin/Default", Second.Path(), fs::copy_options::recursive);
        std::string forms = ReadWholeFile(Second / "SkinForm.xml");
        for (size_t at; (at = forms.find("Frame.png")) != std::string::npos;)
            forms.replace(at, 9, "Frame.bmp");
        WriteWholeFile(Second / "SkinForm.xml", forms);
        WriteWholeFile(Second / "Frame.bmp", "BM this is no bitmap");
        fs::remove(Second / "Caption.png");
    }
    void TearDown() override {
        Forms.clear();
        SkinnedControlTest::TearDown();
        SetAppFolderOverride("");
    }
    void Raised(TObject*, const Exception& E) { Errors.push_back(E.Message()); }

    TSwitchForm* AddForm(const std::string& Name) {
        Forms.push_back(std::make_unique<TSwitchForm>(nullptr));
        TSwitchForm* f = Forms.back().get();
        f->SetName(Name);
        f->SetBounds(40 + 30 * static_cast<int>(Forms.size()), 40, 420, 320);
        f->AfterConstruction();
        return f;
    }
    static void Place(TControl* C, TWinControl* Parent, int Top) {
        C->SetParent(Parent);
        C->SetBounds(8, Top, 160, C->Height());
    }
    // Every form and control painted, frames included, as a skin change asks.
    void RepaintAll() {
        for (auto& f : Forms)
            RedrawWindow(f->Handle(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
    }
    void SwitchTo(const std::string& Folder) {
        SkinEngine->SetSkinFolder(Folder);
        SkinEngine->Reload();
        Pump();
        RepaintAll();
        RepaintAll();
    }

    TTestFolder Program{"skinswitch-prog"}, Second{"skinswitch-skin"};
    std::vector<std::unique_ptr<TSwitchForm>> Forms;
    std::vector<std::string> Errors;
};

TEST_F(SkinSwitchTest, FormsOfEveryKindRepaintAfterEachChange) {
    AddForm("PlainForm")->Show();  // no item of its own: the form's item "SkinForm"
    AddForm("SplashForm")->Show(); // an item of its own
    TSwitchForm* full = AddForm("ControlsForm");
    full->CustomButton.SetSkinName("SkinForm(5)");
    full->CloseButton.SetSkinName("SkinForm(6)");
    auto* pages = new TFSPageControl(full);
    pages->SetParent(full);
    pages->SetBounds(0, 0, 400, 280);
    for (int i = 0; i < 3; ++i)
        (new TFSTabSheet(full))->SetPageControl(pages);
    TWinControl* sheet = pages->Pages(0);
    pages->SetActivePage(pages->Pages(0));
    Place(new TFSComboBox(full), sheet, 8);
    Place(new TFSEdit(full), sheet, 40);
    Place(new TFSSpinEdit(full), sheet, 72);
    Place(new TFSButton(full), sheet, 104);
    Place(new TFSCheckBox(full), sheet, 136);
    Place(new TFSSkinButton(full), sheet, 168);
    Place(new TFSProgressBar(full), sheet, 200);
    auto* list = new TFSListView(full);
    list->SetViewStyle(vsReport);
    list->Columns()->Add()->SetCaption("Name");
    list->Items()->Add()->SetCaption("clip.mp4");
    Place(list, pages->Pages(1), 8);
    Place(new TFSVideoTrackBar(full), pages->Pages(2), 8);
    full->Show();
    RepaintAll();
    ASSERT_TRUE(full->CustomButton.Visible());

    for (const std::string& folder : {Second.Path(), std::string(VC_PROGRAM_DIR) + "/Skin/Default",
                                      Second.Path(), std::string(VC_PROGRAM_DIR) + "/Skin/Default"}) {
        SCOPED_TRACE(folder);
        SwitchTo(folder);
        EXPECT_TRUE(Errors.empty()) << Errors.front();
        for (auto& f : Forms)
            EXPECT_TRUE(f->SkinActive()) << f->Name() << " draws its frame from the skin";
        EXPECT_TRUE(full->CustomButton.Visible());
    }
    // Each bad picture once per skin change that used it, not once per repaint.
    const std::string log = ReadWholeFile(Program / "Log/skin.txt");
    auto count = [&](const std::string& What) {
        int n = 0;
        for (size_t at = 0; (at = log.find(What, at)) != std::string::npos; at += What.size())
            ++n;
        return n;
    };
    EXPECT_EQ(count("Frame.bmp\" could not be read"), 2) << log;
    EXPECT_EQ(count("Caption.png\" could not be read"), 2) << log;
}

} // namespace
