// The video editor over a task of the main window: rotation steps, the stopped preview, the
// watermark's limits and each kind's own place, and what reaches the task on "Ok" and on
// "Cancel".
#include "EditorTestUtil.h"

#include "controls/FSButtonEdit.h"
#include "controls/FSCheckBox.h"
#include "controls/FSLabel.h"
#include "controls/FSRadioButton.h"
#include "controls/FSSkinButton.h"
#include "controls/FSSpinEdit.h"
#include "controls/FSTabControl.h"
#include "controls/FSTrackBar.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTaskEditParams.h"
#include "engine/MediaTaskPro.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "vcl/Bitmap.h"
#include "workspace/editors/EditorPreview.h"
#include "workspace/editors/VideoEditForm.h"
#include "workspace/preview/MediaPlayView.h"

using namespace editortest;

namespace {

class VideoEditFormTest : public EditorTest {};

struct TRotationCase {
    double Stored, AfterClick;
};

TEST_F(VideoEditFormTest, RotateStepsThroughTheThreeAnglesAndLeavesOthers) {
    for (TRotationCase c : {TRotationCase{0, 90}, {90, 270}, {270, 0}, {45, 45}, {180, 180}}) {
        Task->GetEditParams()->Rotation = c.Stored;
        auto editor = Make<TVideoEditForm>(Task);
        editor->btnRotateClick(nullptr);
        EXPECT_EQ(editor->Rotation(), c.AfterClick) << "stored " << c.Stored;
        editor->ApplyEditParams();
        EXPECT_EQ(Task->GetEditParams()->Rotation, c.AfterClick) << "stored " << c.Stored;
    }
}

TEST_F(VideoEditFormTest, NothingReachesTheTaskBeforeOk) {
    Task->GetEditParams()->Brightness = 0;
    {
        auto editor = Make<TVideoEditForm>(Task);
        editor->tbBrightness->SetPosition(20);
        editor->tbBrightnessChange(nullptr);
        editor->btnRotateClick(nullptr);
        editor->btnHorzFlipClick(nullptr);
        EXPECT_EQ(editor->WorkingParams()->Brightness, 0); // stored from the controls when used
    }
    EXPECT_EQ(Task->GetEditParams()->Brightness, 0);
    EXPECT_EQ(Task->GetEditParams()->Rotation, 0);
    EXPECT_EQ(Task->GetEditParams()->GetFlipFlags(), 0u);

    auto editor = Make<TVideoEditForm>(Task);
    editor->tbBrightness->SetPosition(20);
    editor->btnRotateClick(nullptr);
    editor->btnVertFlipClick(nullptr);
    editor->btnOkClick(nullptr);
    EXPECT_EQ(editor->ModalResult(), mrOk);
    EXPECT_EQ(Task->GetEditParams()->Brightness, 20);
    EXPECT_EQ(Task->GetEditParams()->Rotation, 90);
    EXPECT_EQ(Task->GetEditParams()->GetFlipFlags(), 2u);
}

// The pixels of a preview's client area, as drawn.
std::vector<uint32_t> ViewPixels(TWinControl* View, int& Width, int& Height) {
    TWinPaintTarget t;
    RECT rc{};
    Width = Height = 0;
    if (!GetWindowPaintTarget(View->Handle(), TWinArea::Client, t) || !t.Surface) return {};
    GetClientRect(View->Handle(), &rc);
    Width = rc.Right;
    Height = rc.Bottom;
    std::vector<uint32_t> px;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            px.push_back(t.Surface->Pixel(t.Origin.X + x, t.Origin.Y + y) & 0xFFFFFF);
    return px;
}

std::vector<uint32_t> ViewPixels(TWinControl* View) {
    int w, h;
    return ViewPixels(View, w, h);
}

// Plays the editor's preview on until it has stopped at the end of the task.
bool PlayToTheEnd(TVideoEditForm* Editor) {
    return PumpUntil(
        [&] {
            if (Editor->Player()->State() == engine::psStopped) return true;
            AdvancePlayer(0.1);
            return false;
        },
        60);
}

// Once the preview has played to its end, the editor still shows each change at once: the
// picture stays, the crop frame with it, and the turns and flips stay usable.
TEST_F(VideoEditFormTest, AStoppedEditorShowsEachChangeAtOnce) {
    auto editor = Make<TVideoEditForm>(Task);
    editor->Show();
    ASSERT_TRUE(
        PumpUntil([&] { return editor->Player() && editor->Player()->State() == engine::psPlaying; }));
    ASSERT_TRUE(WaitForPlayStart(editor->Player()));
    ASSERT_TRUE(PlayToTheEnd(editor.get()));
    Pump();
    for (TControl* c :
         {static_cast<TControl*>(editor->btnRotate), static_cast<TControl*>(editor->btnHorzFlip),
          static_cast<TControl*>(editor->btnVertFlip)})
        EXPECT_TRUE(c->Enabled()) << c->Name();
    EXPECT_TRUE(editor->PlayWindow->IsCropVisible());

    const std::vector<uint32_t> before = ViewPixels(editor->OutputWindow);
    ASSERT_FALSE(before.empty());
    // The player draws on its own thread: each change shows without another picture played.
    editor->btnHorzFlipClick(nullptr);
    EXPECT_TRUE(PumpUntil([&] { return ViewPixels(editor->OutputWindow) != before; })) << "the flip is drawn";
    const std::vector<uint32_t> flipped = ViewPixels(editor->OutputWindow);
    editor->seCropWidth->SetValue(160);
    EXPECT_TRUE(PumpUntil([&] { return ViewPixels(editor->OutputWindow) != flipped; }))
        << "the crop is drawn";
    EXPECT_TRUE(editor->PlayWindow->IsCropVisible());
    EXPECT_EQ(editor->PlayWindow->GetCropRect().Width(), 160);
    editor->btnPlayClick(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return editor->Player()->State() == engine::psPlaying; }));
    editor->Close();
    Pump();
}

// On an output whose pixels are not square (16:9 shown from 4:3 frames) a new picture and a new
// text still come at their own size in pixels.
TEST_F(VideoEditFormTest, ANewMarkComesAtItsOwnPixelSizeOnAnyOutputShape) {
    const std::string picture = media::test::GeneratedFile(
        "mark-40x20.png", {"-f", "lavfi", "-i", "color=c=red:size=40x20", "-frames:v", "1"});
    ASSERT_FALSE(picture.empty());
    Task->GetEncodeParams()->GetParams()[media::ewAspect] = 3;
    int w = 0, h = 0;
    Task->GetOutputSize(w, h);
    ASSERT_GT(h, 0);
    ASSERT_GT(std::abs(Task->GetOutputDisplayAspect() - static_cast<double>(w) / h), 0.1)
        << "the output's pixels are not square";
    auto editor = Make<TVideoEditForm>(Task);
    editor->chbWatermark->SetChecked(true);
    editor->chbWatermarkClick(nullptr);
    editor->edtMarkImage->SetText(picture);
    ASSERT_NE(editor->GetWatermarkImage(), nullptr);
    EXPECT_EQ(editor->GetWatermarkSize(), (TPoint{40, 20})) << "the picture";
    EXPECT_EQ(editor->sedMarkImageWidth->Value(), 40);

    editor->rbTextWM->SetChecked(true);
    editor->rbImageWMClick(editor->rbTextWM);
    editor->edtMarkText->SetText("Mark");
    engine::TDibImage* text = editor->GetWatermarkImage();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(editor->GetWatermarkSize(), (TPoint{text->GetWidth(), text->GetHeight()})) << "the text";
}

// The mark's frame stands on the output preview while it plays or is paused, and goes when the
// preview stops: a change made then does not bring it back.
TEST_F(VideoEditFormTest, TheMarkFrameShowsOnThePicturePlayingPausedOrLeftAtTheEnd) {
    auto editor = Make<TVideoEditForm>(Task);
    editor->chbWatermark->SetChecked(true);
    editor->chbWatermarkClick(nullptr);
    editor->rbTextWM->SetChecked(true);
    editor->rbImageWMClick(editor->rbTextWM);
    editor->edtMarkText->SetText("Mark");
    editor->Show();
    ASSERT_TRUE(
        PumpUntil([&] { return editor->Player() && editor->Player()->State() == engine::psPlaying; }));
    ASSERT_TRUE(WaitForPlayStart(editor->Player()));
    Pump();
    EXPECT_TRUE(editor->OutputWindow->IsCropVisible()) << "playing";
    editor->btnPlayClick(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return editor->Player()->State() == engine::psPaused; }));
    editor->SetWatermarkPos({10, 10});
    Pump();
    EXPECT_TRUE(editor->OutputWindow->IsCropVisible()) << "paused";
    editor->btnPlayClick(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return editor->Player()->State() == engine::psPlaying; }));
    ASSERT_TRUE(PlayToTheEnd(editor.get()));
    Pump();
    EXPECT_TRUE(editor->OutputWindow->IsCropVisible()) << "stopped at the end";
    editor->SetWatermarkPos({20, 20});
    Pump();
    EXPECT_TRUE(editor->OutputWindow->IsCropVisible()) << "a change made while stopped";
    EXPECT_EQ(editor->OutputWindow->GetCropRect().Left, 20);
    editor->Close();
    Pump();
}

// The original preview shows a 4:3 source 4:3, fitted into its wider box with bars beside it.
TEST_F(VideoEditFormTest, OriginalPreviewShowsTheSourceInItsDisplayShape) {
    auto editor = Make<TVideoEditForm>(Task); // 320 x 240
    editor->Show();
    ASSERT_TRUE(
        PumpUntil([&] { return editor->Player() && editor->Player()->State() == engine::psPlaying; }));
    ASSERT_TRUE(WaitForPlayStart(editor->Player()));
    AdvancePlayer(0.2);
    int w = 0, h = 0;
    const std::vector<uint32_t> px = ViewPixels(editor->PlayWindow, w, h);
    ASSERT_GT(w, h);
    // The picture's extent on screen: the columns and rows that hold anything but the black
    // around it.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = px[static_cast<size_t>(y) * w + x];
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 60) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GT(right, left);
    const double shown = double(right - left + 1) / (bottom - top + 1);
    EXPECT_NEAR(shown, 4.0 / 3, 0.03)
        << right - left + 1 << " x " << bottom - top + 1 << " in " << w << " x " << h;
    EXPECT_EQ(bottom - top + 1, h) << "fitted: as tall as the box";
    editor->Close();
    Pump();
}

// A 720 x 480 MPEG-2 output is shown 4:3: the preview's pictures carry the output's pixel shape
// and the output window gives them a 4:3 box, not the 3:2 of their pixels.
TEST_F(VideoEditFormTest, DiscFormatPreviewHasTheOutputsPixelShape) {
    uint32_t* r = Task->GetEncodeParams()->GetParams();
    r[engine::ewFormat] = engine::StrToFourCC("MPG2");
    r[engine::ewVideoCodec] = engine::StrToFourCC("MP2V");
    r[engine::ewWidth] = 720;
    r[engine::ewHeight] = 480;
    r[engine::ewAspect] = 2; // 4:3
    auto editor = Make<TVideoEditForm>(Task);
    editor->Show();
    ASSERT_TRUE(
        PumpUntil([&] { return editor->Player() && editor->Player()->State() == engine::psPlaying; }));
    ASSERT_TRUE(WaitForPlayStart(editor->Player()));
    ASSERT_NE(editor->PreviewProcessor(), nullptr);
    const uint32_t* info = editor->PreviewProcessor()->GetInfo();
    EXPECT_EQ(info[0], 720u);
    EXPECT_EQ(info[1], 480u);
    EXPECT_EQ(info[7] * 9, info[8] * 8) << info[7] << ":" << info[8]; // 8:9
    const TRect shown = editor->OutputWindow->GetDisplayRect();
    ASSERT_GT(shown.Height(), 0);
    EXPECT_NEAR(double(shown.Width()) / shown.Height(), 4.0 / 3, 0.02);
    editor->Close();
    Pump();
}

TEST_F(VideoEditFormTest, WatermarkAsLargeAsTheOutputDisablesThePositionControls) {
    int w = 0, h = 0;
    Task->GetOutputSize(w, h);
    ASSERT_GT(w, 0);
    auto editor = Make<TVideoEditForm>(Task);
    editor->chbWatermark->SetChecked(true);
    editor->SetWatermarkSize({w, h});
    editor->UpdateWatermarkLimits();
    for (auto* c : {static_cast<TControl*>(editor->sedMarkLeft), static_cast<TControl*>(editor->tbMarkLeft),
                    static_cast<TControl*>(editor->sedMarkTop), static_cast<TControl*>(editor->tbMarkTop)})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_EQ(editor->sedMarkLeft->MaxValue(), 1);
    EXPECT_EQ(editor->tbMarkTop->Max(), 1);
    editor->SetWatermarkSize({w / 2, h / 2});
    editor->UpdateWatermarkLimits();
    EXPECT_TRUE(editor->sedMarkLeft->Enabled());
    EXPECT_EQ(editor->sedMarkLeft->MaxValue(), w - w / 2);
}

TEST_F(VideoEditFormTest, SwitchingKindsKeepsEachKindsOwnPlaceSizeAndTransparency) {
    auto editor = Make<TVideoEditForm>(Task);
    editor->chbWatermark->SetChecked(true);
    editor->SetWatermarkPos({10, 20});
    editor->SetWatermarkSize({40, 30});
    editor->SetWatermarkTransparency(25);

    editor->rbTextWM->SetChecked(true);
    editor->rbImageWMClick(editor->rbTextWM);
    editor->SetWatermarkPos({100, 80});
    editor->SetWatermarkSize({60, 20});
    editor->SetWatermarkTransparency(70);

    editor->rbImageWM->SetChecked(true);
    editor->rbImageWMClick(editor->rbImageWM);
    EXPECT_EQ(editor->GetWatermarkPos(), (TPoint{10, 20}));
    EXPECT_EQ(editor->GetWatermarkSize(), (TPoint{40, 30}));
    EXPECT_EQ(editor->GetWatermarkTransparency(), 25);
    EXPECT_EQ(editor->sedMarkTrans->Value(), 25);
    EXPECT_EQ(editor->sedMarkLeft->Value(), 10);

    editor->rbTextWM->SetChecked(true);
    editor->rbImageWMClick(editor->rbTextWM);
    EXPECT_EQ(editor->GetWatermarkPos(), (TPoint{100, 80}));
    EXPECT_EQ(editor->GetWatermarkTransparency(), 70);
    EXPECT_EQ(editor->sedMarkTop->Value(), 80);
}

// The size row belongs to a picture mark: a text mark's size follows its font, so the row goes
// with the text kind and comes back with the picture kind.
TEST_F(VideoEditFormTest, SizeRowShowsOnlyForAPictureMark) {
    auto editor = Make<TVideoEditForm>(Task);
    editor->Show();
    editor->PageControl->SetActivePageIndex(2);
    editor->chbWatermark->SetChecked(true);
    editor->chbWatermarkClick(nullptr);
    Pump();
    const std::vector<TControl*> row = {editor->lblMarkImageSize, editor->sedMarkImageWidth,
                                        editor->sedMarkImageHeight, editor->lblMarkX};
    for (TControl* c : row)
        EXPECT_TRUE(c->Visible() && c->Showing()) << c->Name();
    editor->rbTextWM->SetChecked(true);
    editor->rbImageWMClick(editor->rbTextWM);
    editor->edtMarkText->SetText("Mark");
    Pump();
    for (TControl* c : row)
        EXPECT_FALSE(c->Visible()) << c->Name();
    editor->rbImageWM->SetChecked(true);
    editor->rbImageWMClick(editor->rbImageWM);
    for (TControl* c : row)
        EXPECT_TRUE(c->Visible()) << c->Name();
    editor->Close();
    Pump();
}

TEST_F(VideoEditFormTest, TextWatermarkGoesIntoTheTaskOnOk) {
    auto editor = Make<TVideoEditForm>(Task);
    editor->chbWatermark->SetChecked(true);
    editor->chbWatermarkClick(nullptr);
    editor->rbTextWM->SetChecked(true);
    editor->rbImageWMClick(editor->rbTextWM);
    editor->edtMarkText->SetText("Mark");
    ASSERT_NE(editor->GetWatermarkImage(), nullptr);
    editor->SetWatermarkPos({30, 40});
    editor->btnOkClick(nullptr);
    engine::TMediaTaskEditParams* E = Task->GetEditParams();
    EXPECT_TRUE(E->WatermarkEnabled());
    EXPECT_EQ(E->WatermarkKind, engine::wkText);
    EXPECT_EQ(E->WatermarkText, "Mark");
    EXPECT_EQ(E->GetWatermarkPosition(), (TPoint{30, 40}));
    EXPECT_NE(E->GetWatermarkImage(), nullptr);
}

TEST_F(VideoEditFormTest, PictureThatDoesNotDecodeIsRefused) {
    const std::string bad = Dir / "not-a-picture.png";
    {
        std::ofstream f(bad, std::ios::binary);
        f << "this is no picture";
    }
    auto editor = Make<TVideoEditForm>(Task);
    editor->chbWatermark->SetChecked(true);
    editor->edtMarkImage->SetText(bad);
    editor->edtMarkImageExit(nullptr);
    EXPECT_FALSE(editor->LastRefusal().empty());
    EXPECT_EQ(editor->GetWatermarkImage(), nullptr);
    EXPECT_FALSE(editor->OutputWindow->IsCropVisible());

    // A picture that decodes comes at its own size, at the corner.
    const std::string good = Dir / "good.bmp";
    {
        const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0,   0, 0, 0, 54,  0, 0,  0, 40, 0,
                                     0,   0,   2,  0, 0, 0, 1,   0, 0, 0, 1,   0, 24, 0, 0,  0,
                                     0,   0,   8,  0, 0, 0, 0,   0, 0, 0, 0,   0, 0,  0, 0,  0,
                                     0,   0,   0,  0, 0, 0, 255, 0, 0, 0, 255, 0, 0,  0};
        std::ofstream f(good, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    }
    EXPECT_EQ(workspace::CheckWatermarkPicture(good), "");
    editor->edtMarkImage->SetText(good);
    ASSERT_NE(editor->GetWatermarkImage(), nullptr);
    EXPECT_EQ(editor->GetWatermarkSize(), (TPoint{2, 1}));
    EXPECT_EQ(editor->GetWatermarkPos(), (TPoint{0, 0}));
}

// The adjustment sliders name the value at both ends and in the middle, below the track; the
// other ticks are bare.
TEST_F(VideoEditFormTest, AdjustmentSlidersLabelTheirEndsAndMiddle) {
    auto editor = Make<TVideoEditForm>(Task);
    for (TFSVideoTrackBar* bar : {editor->tbBrightness, editor->tbContrast, editor->tbSaturation}) {
        SCOPED_TRACE(bar->Name());
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        b.SetSize(bar->Width(), bar->Height());
        b.Canvas()->Brush()->SetColor(clWhite);
        b.Canvas()->FillRect(Rect(0, 0, bar->Width(), bar->Height()));
        bar->Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
        // Dark pixels below the track (its bottom at 18) around a point.
        auto ink = [&](int Cx) {
            int n = 0;
            for (int y = 20; y < bar->Height(); ++y)
                for (int x = std::max(0, Cx - 14); x < std::min(bar->Width(), Cx + 14); ++x)
                    n += (reinterpret_cast<uint32_t*>(b.ScanLine(y))[x] & 0xFF) < 128;
            return n;
        };
        // The ticks at 7 + (value + 100) * 285 / 200, the labels moved by 12, 1 and -10.
        EXPECT_GT(ink(7 + 12), 5) << "-100";
        EXPECT_GT(ink(7 + 142 + 1), 5) << "0";
        EXPECT_GT(ink(7 + 285 - 10), 5) << "100";
        EXPECT_EQ(ink(7 + 85), 0) << "-40 has no label";
        EXPECT_EQ(ink(7 + 228), 0) << "60 has no label";
    }
}

// The watermark's and the subtitle's file edits show a picture on their buttons, the text's
// edit a letter (its font): items of the Default skin with a glyph of their own.
TEST_F(VideoEditFormTest, BrowseEditsTakeTheirOwnSkinItems) {
    auto editor = Make<TVideoEditForm>(Task);
    EXPECT_EQ(editor->edtMarkImage->SkinName(), "BrowseMarkImage");
    EXPECT_EQ(editor->edtPicPath->SkinName(), "BrowseMarkImage");
    EXPECT_EQ(editor->edtMarkText->SkinName(), "BrowseMarkText");
    for (const char* name : {"BrowseMarkImage", "BrowseMarkText"}) {
        TSkinItem* item = SkinEngine->FindItem(name);
        ASSERT_NE(item, nullptr) << name;
        TSkinItemPart* glyph = item->GetPart(2);
        ASSERT_NE(glyph, nullptr) << name;
        ASSERT_NE(glyph->GetState(0), nullptr) << name;
        EXPECT_EQ(glyph->GetState(0)->GetWidth(), 14) << name;
        EXPECT_TRUE(editor->edtMarkImage->ButtonCaption().empty());
    }
}

// With the aspect kept, a crop width or height is typed as any number is: the edit keeps what
// is typed while the other dimension follows it.
TEST_F(VideoEditFormTest, KeptAspectLetsACropSizeBeTyped) {
    auto editor = Make<TVideoEditForm>(Task);
    editor->Show();
    ASSERT_TRUE(
        PumpUntil([&] { return editor->Player() && editor->Player()->State() == engine::psPlaying; }));
    editor->cbKeepScale->SetChecked(true);
    editor->cbKeepScaleClick(nullptr);
    const struct {
        TFSSpinEdit* Typed;
        TFSSpinEdit* Other;
        int Other160;
    } cases[] = {{editor->seCropWidth, editor->seCropHeight, 120},
                 {editor->seCropHeight, editor->seCropWidth, 213}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed->Name());
        c.Typed->SetFocus();
        Pump();
        VclTestKey(VK_HOME);
        for (int i = 0; i < 3; ++i)
            VclTestKey(VK_DELETE);
        Pump();
        EXPECT_EQ(c.Typed->GetText(), "");
        for (char32_t ch : {U'1', U'6', U'0'})
            VclTestKey(static_cast<UINT>('0' + (ch - U'0')), ch);
        Pump();
        EXPECT_EQ(c.Typed->GetText(), "160");
        EXPECT_EQ(c.Typed->Value(), 160);
        EXPECT_EQ(c.Other->Value(), c.Other160);
        // Back to the whole picture for the next case.
        editor->btnResetCropClick(nullptr);
        Pump();
    }
    editor->Close();
    Pump();
}

} // namespace
