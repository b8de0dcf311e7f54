// The video editor's watermark and subtitle pages: Enter between the two size edits, the
// subtitle page's labels following its check boxes, a text mark without its picture having no
// size, a kind's place put back in full when the other kind's size had narrowed its range, each
// slider and edit the pages pair following each other without a chase, and a picture as large as
// the output leaving its place no room.
#include "EditorTestUtil.h"

#include "common/MediaFixtures.h"
#include "controls/FSCheckBox.h"
#include "controls/FSLabel.h"
#include "controls/FSRadioButton.h"
#include "controls/FSSpinEdit.h"
#include "controls/FSTabControl.h"
#include "controls/FSTrackBar.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "workspace/editors/VideoEditForm.h"

using namespace editortest;

namespace {

class VideoEditMarksTest : public EditorTest {};

TEST_F(VideoEditMarksTest, EnterGoesBetweenTheTwoSizeEdits) {
    auto editor = Make<TVideoEditForm>(Task);
    editor->Show();
    editor->PageControl->SetActivePageIndex(2);
    editor->chbWatermark->SetChecked(true);
    editor->chbWatermarkClick(nullptr);
    Pump();
    editor->sedMarkImageWidth->SetFocus();
    Pump();
    ASSERT_TRUE(editor->sedMarkImageWidth->Focused());
    VclTestKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return editor->sedMarkImageHeight->Focused(); })) << "to the height";
    VclTestKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return editor->sedMarkImageWidth->Focused(); })) << "back to the width";
    EXPECT_EQ(editor->ModalResult(), mrNone) << "Enter is not the default button's";
    editor->Close();
    Pump();
}

TEST_F(VideoEditMarksTest, SubtitleLabelsFollowBothCheckBoxes) {
    auto editor = Make<TVideoEditForm>(Task);
    const std::vector<TControl*> labels = {editor->lblSubTitleX, editor->lblSubTitleY,
                                           editor->lblSubTitleTrans};
    for (TControl* c : labels)
        ASSERT_NE(c, nullptr);
    for (bool on : {false, true})
        for (bool own : {false, true}) {
            editor->chbSubTitle->SetChecked(on);
            editor->chbSubTitleUserStyle->SetChecked(own);
            editor->EnableSubtitleControls();
            for (TControl* c : labels)
                EXPECT_EQ(c->Enabled(), on && own) << c->Name() << " " << on << own;
        }
}

TEST_F(VideoEditMarksTest, TextMarkWithoutItsPictureHasNoSize) {
    auto editor = Make<TVideoEditForm>(Task);
    editor->SetWatermarkSize({50, 20});
    EXPECT_EQ(editor->GetWatermarkSize().X, 50) << "a picture mark keeps its size";
    editor->rbTextWM->SetChecked(true);
    editor->SetWatermarkSize({60, 30});
    const TPoint size = editor->GetWatermarkSize();
    EXPECT_EQ(size.X, 0);
    EXPECT_EQ(size.Y, 0);
}

TEST_F(VideoEditMarksTest, SwitchingKindPutsItsPlaceBackInFull) {
    auto editor = Make<TVideoEditForm>(Task);
    int w = 0, h = 0;
    Task->GetOutputSize(w, h);
    ASSERT_GT(w, 100);
    // The text stands in the middle.
    editor->rbTextWM->SetChecked(true);
    editor->rbImageWMClick(editor->rbTextWM);
    editor->SetWatermarkPos({w / 2, h / 2});
    ASSERT_EQ(editor->tbMarkLeft->Position(), w / 2);
    // A picture nearly as wide as the output leaves its place little room.
    editor->rbImageWM->SetChecked(true);
    editor->rbImageWMClick(editor->rbImageWM);
    editor->SetWatermarkSize({w - 20, h - 20});
    editor->UpdateWatermarkLimits();
    ASSERT_EQ(editor->tbMarkLeft->Max(), 20);
    // Back to the text: its place comes back whole, not cut to the picture's room.
    editor->rbTextWM->SetChecked(true);
    editor->rbImageWMClick(editor->rbTextWM);
    EXPECT_EQ(editor->tbMarkLeft->Position(), w / 2);
    EXPECT_EQ(editor->tbMarkTop->Position(), h / 2);
    EXPECT_EQ(editor->GetWatermarkPos().X, w / 2);
    EXPECT_EQ(editor->sedMarkLeft->Value(), w / 2);
}

// The pairs of a slider and an edit on the watermark and subtitle pages, each page switched on.
struct TPairCase {
    const char* Name;
    int Page;
    TFSVideoTrackBar* TVideoEditForm::*Bar;
    TFSSpinEdit* TVideoEditForm::*Edit;
};

void PrintTo(const TPairCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class SliderAndEditPairs : public EditorTest, public ::testing::WithParamInterface<TPairCase> {};

// A key on the slider puts its value into the edit, a number typed into the edit moves the slider:
// each follows the other once and both come to rest.
TEST_P(SliderAndEditPairs, FollowEachOtherOnce) {
    const TPairCase& c = GetParam();
    auto editor = Make<TVideoEditForm>(Task);
    editor->Show();
    editor->PageControl->SetActivePageIndex(c.Page);
    if (c.Page == 2) {
        editor->chbWatermark->SetChecked(true);
        editor->chbWatermarkClick(nullptr);
    } else {
        editor->chbSubTitle->SetChecked(true);
        editor->chbSubTitleUserStyle->SetChecked(true);
        editor->chbSubTitleClick(nullptr);
    }
    Pump();
    TFSVideoTrackBar* bar = (*editor).*c.Bar;
    TFSSpinEdit* edit = (*editor).*c.Edit;
    ASSERT_TRUE(bar->Enabled() && edit->Enabled());
    ASSERT_GT(bar->Max(), 20);
    editor->SetFocusedGraphic(bar);
    Pump();
    ASSERT_TRUE(bar->KeyboardFocused());
    VclTestKey(VK_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return bar->Position() > 0; })) << "the slider moves";
    EXPECT_EQ(edit->Value(), bar->Position()) << "the edit shows the slider's place";
    edit->SetFocus();
    Pump();
    ASSERT_TRUE(edit->Focused());
    VclTestKey(VK_END);
    VclTestKey(VK_BACK, U'\b');
    VclTestKey(VK_BACK, U'\b');
    VclTestKey(VK_BACK, U'\b');
    VclTestKey('1', U'1');
    VclTestKey('7', U'7');
    ASSERT_TRUE(PumpUntil([&] { return bar->Position() == 17; }, 5))
        << "the slider follows the edit: " << edit->GetText() << " " << bar->Position();
    EXPECT_EQ(edit->Value(), 17);
    EXPECT_EQ(edit->GetText(), "17") << "the edit typed in keeps its text";
    if (c.Page == 2) {
        const TPoint p = editor->GetWatermarkPos();
        EXPECT_TRUE(p.X == 17 || p.Y == 17 || editor->GetWatermarkTransparency() == 17)
            << "the mark takes it";
    }
    editor->Close();
    Pump();
}

INSTANTIATE_TEST_SUITE_P(
    Page, SliderAndEditPairs,
    ::testing::Values(TPairCase{"MarkLeft", 2, &TVideoEditForm::tbMarkLeft, &TVideoEditForm::sedMarkLeft},
                      TPairCase{"MarkTop", 2, &TVideoEditForm::tbMarkTop, &TVideoEditForm::sedMarkTop},
                      TPairCase{"MarkTransparency", 2, &TVideoEditForm::tbMarkTrans,
                                &TVideoEditForm::sedMarkTrans},
                      TPairCase{"SubtitleX", 3, &TVideoEditForm::tbSubTitleX, &TVideoEditForm::sedSubTitleX},
                      TPairCase{"SubtitleY", 3, &TVideoEditForm::tbSubTitleY, &TVideoEditForm::sedSubTitleY},
                      TPairCase{"SubtitleTransparency", 3, &TVideoEditForm::tbSubTitleTrans,
                                &TVideoEditForm::sedSubTitleTrans}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A picture as large as the output leaves its place no room: Left and Top grey with a maximum of
// 1 and the mark stands at the corner. A key meant for the Top slider then moves nothing.
TEST_F(VideoEditMarksTest, APictureAsLargeAsTheOutputGreysItsPlace) {
    const std::string picture = media::test::GeneratedFile(
        "mark-2000x2000.png", {"-f", "lavfi", "-i", "testsrc=size=2000x2000", "-frames:v", "1"});
    ASSERT_FALSE(picture.empty());
    int w = 0, h = 0;
    Task->GetOutputSize(w, h);
    ASSERT_TRUE(w < 2000 && h < 2000);
    auto editor = Make<TVideoEditForm>(Task);
    editor->Show();
    editor->PageControl->SetActivePageIndex(2);
    editor->chbWatermark->SetChecked(true);
    editor->chbWatermarkClick(nullptr);
    Pump();
    ASSERT_TRUE(editor->tbMarkTop->Enabled()) << "a mark without a picture has room";
    // The path as the edit takes it (the end-to-end test types it).
    editor->edtMarkImage->SetText(picture);
    ASSERT_TRUE(PumpUntil([&] { return editor->GetWatermarkSize().X == w; })) << "the picture is read";
    EXPECT_EQ(editor->GetWatermarkSize().Y, h);
    for (TControl* c : std::initializer_list<TControl*>{editor->tbMarkLeft, editor->sedMarkLeft,
                                                        editor->tbMarkTop, editor->sedMarkTop})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_EQ(editor->tbMarkLeft->Max(), 1);
    EXPECT_EQ(editor->tbMarkTop->Max(), 1);
    EXPECT_EQ(editor->sedMarkTop->MaxValue(), 1);
    EXPECT_EQ(editor->GetWatermarkPos().X, 0);
    EXPECT_EQ(editor->GetWatermarkPos().Y, 0);
    // The slider greyed takes no key, and the editor goes on answering.
    editor->SetFocusedGraphic(editor->tbMarkTop);
    Pump();
    VclTestKey(VK_RIGHT);
    Pump();
    EXPECT_EQ(editor->tbMarkTop->Position(), 0);
    EXPECT_EQ(editor->GetWatermarkPos().Y, 0);
    editor->Close();
    Pump();
}

} // namespace
