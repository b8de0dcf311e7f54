// The main window as it is created: the banner, the features it hides and shows, its captions
// and the closing flag.
#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSImage.h"
#include "controls/FSSkinButton.h"
#include "controls/FSSkinImage.h"
#include "controls/FSTreeListView.h"
#include "skin/GPGraphic.h"
#include "tests/workspace/mainwin/MainFormTestEnv.h"
#include "vcl/Edits.h"
#include "vcl/Label.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/Splash.h"

namespace {

class MainFormStructure : public MainFormTestEnv {
protected:
    void SetUp() override { StartUp(TTestDisplay::Headless); }
};

TEST_F(MainFormStructure, BannerPlaysAtItsPictureSize) {
    TMainForm* f = Create();
    ASSERT_TRUE(f->ImgGif->Visible());
    auto* gif = dynamic_cast<TGPGraphic*>(f->ImgGif->Picture()->Graphic());
    ASSERT_NE(gif, nullptr);
    EXPECT_TRUE(gif->Animate());
    EXPECT_EQ(f->ImgGif->Width(), gif->GetWidth());
    EXPECT_EQ(f->ImgGif->Height(), gif->GetHeight());
}

TEST_F(MainFormStructure, MissingBannerLeavesTheImageHidden) {
    TMainForm* f = Create();
    f->LoadGifBanner(std::string(Config / "no-such.gif"), f->ImgGif);
    EXPECT_FALSE(f->ImgGif->Visible());
    // Not a picture at all.
    const std::string broken = Config / "broken.gif";
    WriteWholeFile(broken, "GIF89a but nothing after it");
    f->LoadGifBanner(broken, f->ImgGif);
    EXPECT_FALSE(f->ImgGif->Visible());
}

TEST_F(MainFormStructure, FeaturesTheWindowOffers) {
    TMainForm* f = Create();
    for (TControl* hidden : std::initializer_list<TControl*>{
             f->btnPrevious, f->btnNext, f->btnAddDVD, f->btnloadMenu, f->btnHelp, f->btnMultiProfileTask, f->btnMergeTask, f->btnOption, f->lblSubTitle,
             f->cbSubTitle, f->lblAudioTrack, f->cbAudioTrack, f->FImgPlayView})
        EXPECT_FALSE(hidden->Visible()) << hidden->Name();
    EXPECT_TRUE(f->btnCopyDevice->Visible());
    EXPECT_TRUE(f->btnDVDBurn->Visible());
    for (TMenuItem* hidden :
         {f->mniLoadFolder, f->mniParseDVD, f->mniLoadRom, f->mniLoadIFO, f->mniLoadISO, f->miAddDVDFolder,
          f->mniShowChapters, f->mniMultiProfileTask, f->miMultiProfileTask, f->mniMergeTask, f->miMergeTask,
          f->mniFormatApplyToAll, f->miFormatAppleToAll, f->N11, f->N16})
        EXPECT_FALSE(hidden->Visible()) << hidden->Name();
    EXPECT_TRUE(f->cbFormatApplyToAll->Visible());
    EXPECT_TRUE(f->cbFormatApplyToAll->Checked());
    EXPECT_TRUE(f->cbMergerAll->Visible());
    EXPECT_FALSE(f->cbMergerAll->Checked());
    EXPECT_TRUE(f->FimgGettingStart->Visible());
    EXPECT_FALSE(f->lvFileList->Visible());
    EXPECT_EQ(f->lblProgInfo->Caption(), "00:00:00/00:00:00");
    EXPECT_EQ(f->edtOutFileName->MaxLength(), 255) << "a longer name is refused with the reason, not cut";
    EXPECT_EQ(f->BorderStyle(), bsSingle);
    EXPECT_TRUE(f->KeyPreview);
    // The update items follow "System" "UpdateFlag".
    EXPECT_EQ(f->mniUpdate->Visible(), GetUpdateFlag());
    EXPECT_EQ(f->miUpdate->Visible(), GetUpdateFlag());
}

// The skin's frame takes the place of the system's and the client keeps its form file's size,
// so what the file lays out at the bottom and the right edge stays inside.
TEST_F(MainFormStructure, TheClientKeepsTheSizeOfItsFormFile) {
    TMainForm* f = Create();
    f->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(f->SkinActive());
    RECT cr;
    GetClientRect(f->Handle(), &cr);
    EXPECT_EQ(cr.Right - cr.Left, 960);
    EXPECT_EQ(cr.Bottom - cr.Top, 596);
}

TEST_F(MainFormStructure, SnapshotFormatItemFollowsTheConfiguration) {
    for (const char* format : {"bmp", "BMP", "jpg", "png"}) {
        SCOPED_TRACE(format);
        MainConfig.WriteString("System", "SnapshotFormat", format);
        TMainForm* f = Create();
        const bool bmp = SameText(format, "bmp");
        EXPECT_EQ(f->miBMPFormat->Checked(), bmp);
        EXPECT_EQ(f->miJPEGFormat->Checked(), !bmp);
        Form.reset();
    }
}

TEST_F(MainFormStructure, CaptionsComeFromTheConfigurationAndTheLanguage) {
    MainConfig.WriteString("System", "FullName", "Converter Deluxe");
    TMainForm* f = Create();
    EXPECT_EQ(f->Caption(), "Converter Deluxe");
    EXPECT_EQ(f->btnEditTask->Caption(), GetLangString("INF_EditTask"));
    EXPECT_EQ(f->btnClipTask->Caption(), GetLangString("INF_ClipTask"));
    EXPECT_EQ(f->PreviewTitleTemplate(), "Playing: %s");
    EXPECT_EQ(f->lblPreviewTitle->Caption(), "Playing: ") << "no row is chosen: the title names nothing";
}

TEST_F(MainFormStructure, CloseQueryAlwaysAllowsAndMarksClosing) {
    TMainForm* f = Create();
    EXPECT_FALSE(f->Closing());
    bool can = false;
    f->SkinFormCloseQuery(f, can);
    EXPECT_TRUE(can);
    EXPECT_TRUE(f->Closing());
}

TEST_F(MainFormStructure, SplashClosesHalfASecondAfterTheFirstShowOnly) {
    ShowSplash();
    TMainForm* f = Create();
    f->Show();
    Advance(450);
    EXPECT_NE(SplashForm, nullptr) << "still open before 500 ms";
    Advance(100);
    EXPECT_EQ(SplashForm, nullptr);
    // Shown again later: no second closing.
    f->Hide();
    ShowSplash();
    f->Show();
    Advance(1000);
    EXPECT_NE(SplashForm, nullptr);
    CloseSplash();
}

TEST_F(MainFormStructure, AcceptsDroppedFiles) {
    TMainForm* f = Create();
    f->Show();
    EXPECT_TRUE(GetWindowLong(f->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

} // namespace
