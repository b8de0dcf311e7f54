// The video editor's watermark and subtitle pages: Enter between the two size edits, the
// subtitle page's labels following its check boxes, a text mark without its picture having no
// size, and a kind's place put back in full when the other kind's size had narrowed its range.
#include "EditorTestUtil.h"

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

} // namespace
