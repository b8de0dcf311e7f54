// The image view: zoom keeps the view's centre, dragging pans within bounds, rotation, bad files.
#include "controls/FSImage.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "rtl/Resources.h"

const TResourceEntry* VcResources_program(size_t& Count);

namespace {
struct TView {
    TForm Form{nullptr};
    TFSImage* Image;
    TView() {
        Form.SetBounds(0, 0, 300, 300);
        Image = new TFSImage(&Form);
        Image->SetParent(&Form);
        Image->SetBounds(0, 0, 100, 100);
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        b.SetSize(100, 100);
        Image->Picture()->SetGraphic(&b);
        Form.HandleNeeded();
    }
};
} // namespace

TEST_F(SkinnedControlTest, ImageZoomKeepsTheCentreAndReturns) {
    TView v;
    TFSImage* img = v.Image;
    EXPECT_FALSE(img->CanScroll());
    img->SetZoom(200);
    EXPECT_EQ(img->ZoomedSize(), TSize(200, 200));
    EXPECT_EQ(img->MaxScroll(), TPoint(100, 100));
    EXPECT_EQ(img->ScrollPos(), TPoint(50, 50)) << "centred in the doubled image";
    EXPECT_TRUE(img->CanScroll());
    img->SetZoom(400);
    EXPECT_EQ(img->ScrollPos(), TPoint(150, 150)) << "the view's centre stays";
    img->SetZoom(100);
    EXPECT_EQ(img->ScrollPos(), TPoint(0, 0));
}

TEST_F(SkinnedControlTest, ImageDragStopsAtTheEdgeAndComesBackAtOnce) {
    TView v;
    TFSImage* img = v.Image;
    img->SetZoom(200); // scroll (50, 50) of at most (100, 100)
    img->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 50));
    EXPECT_TRUE(img->Dragging());
    img->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(30, 50));
    EXPECT_EQ(img->ScrollPos(), TPoint(70, 50));
    img->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(-40, 50));
    EXPECT_EQ(img->ScrollPos(), TPoint(100, 50)) << "stops at the largest position";
    img->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(-30, 50));
    EXPECT_EQ(img->ScrollPos(), TPoint(90, 50)) << "moving back takes effect at once";
    img->Perform(WM_LBUTTONUP, 0, At(-30, 50));
    EXPECT_FALSE(img->Dragging());
}

TEST_F(SkinnedControlTest, ImageRotationAndBrokenPictures) {
    TView v;
    TFSImage* img = v.Image;
    img->SetRotation(-90);
    EXPECT_EQ(img->Rotation(), 270);
    EXPECT_NEAR(img->Transform().eM12, -1.0, 1e-6);
    EXPECT_NEAR(img->Transform().eDx, 0.0, 1e-3) << "about the centre (50, 50)";
    EXPECT_NEAR(img->Transform().eDy, 100.0, 1e-3);
    TBitmap b;
    PaintInto(*img, b);

    auto file = std::filesystem::temp_directory_path() / ("broken-" + std::to_string(::getpid()) + ".png");
    std::ofstream(file) << "\x89PNG\r\n\x1a\nnot really a picture";
    EXPECT_ANY_THROW(img->Picture()->LoadFromFile(file.string()));
    std::filesystem::remove(file);
    PaintInto(*img, b);
}

// The pointer over a picture that can be dragged shows the open hand, the closed one while the
// button is held, the open one again on release; over a picture that fits, the default cursor.
TEST_F(SkinnedControlTest, ImageShowsItsHandsUnderThePointer) {
    RegisterResources(&VcResources_program);
    InitImageCursors();
    HCURSOR open = ImageHandCursor(TImageHand::Open), closed = ImageHandCursor(TImageHand::Closed);
    ASSERT_TRUE(open && closed) << "both hands come from the program's resources";
    EXPECT_NE(open, closed);
    {
        TView v;
        v.Form.Show();
        TPoint at = v.Image->ClientToScreen(TPoint(50, 50));
        VclTestMouseMove(at.X, at.Y);
        Pump();
        EXPECT_NE(GetCursor(), open) << "a picture that fits is not dragged";
        v.Image->SetZoom(200);
        VclTestMouseMove(at.X + 1, at.Y);
        Pump();
        EXPECT_EQ(GetCursor(), open);
        VclTestButton(true, at.X + 1, at.Y);
        Pump();
        ASSERT_TRUE(v.Image->Dragging());
        EXPECT_EQ(GetCursor(), closed);
        VclTestMouseMove(at.X - 20, at.Y);
        Pump();
        EXPECT_EQ(GetCursor(), closed) << "closed all through the drag";
        EXPECT_EQ(v.Image->ScrollPos(), TPoint(71, 50));
        VclTestButton(false, at.X - 20, at.Y);
        Pump();
        EXPECT_FALSE(v.Image->Dragging());
        EXPECT_EQ(GetCursor(), open);
    }
    DoneImageCursors();
    EXPECT_EQ(ImageHandCursor(TImageHand::Open), nullptr);
}

namespace {
class TCountingImage : public TFSImage {
public:
    using TFSImage::TFSImage;
    int Paints = 0;

protected:
    void Paint() override {
        ++Paints;
        TFSImage::Paint();
    }
};
struct TProgressLog {
    std::vector<std::string> Calls;
    void On(TObject*, TProgressStage Stage, uint8_t Percent, bool Redraw, const TRect& R, const std::string& Msg) {
        Calls.push_back(std::to_string(Stage) + " " + std::to_string(Percent) + (Redraw ? " redraw " : " ") +
                        std::to_string(R.Bottom) + " " + Msg);
    }
};
} // namespace

// The picture's progress reaches the view's OnProgress; with IncrementalDisplay a progress that
// asks for a redraw paints the view before the event, without it the view waits.
TEST_F(SkinnedControlTest, ImagePassesOnItsPictureProgressAndRedrawsIncrementally) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* img = new TCountingImage(&form);
    img->SetParent(&form);
    img->SetBounds(0, 0, 100, 100);
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(100, 100);
    img->Picture()->SetGraphic(&b);
    form.Show();
    Pump();
    TProgressLog log;
    img->OnProgress = MakeEvent<&TProgressLog::On>(&log);
    EXPECT_EQ(img->GetPalette(), nullptr) << "true-colour pictures have no palette";
    for (bool incremental : {false, true}) {
        SCOPED_TRACE(incremental);
        img->IncrementalDisplay = incremental;
        Pump();
        const int before = img->Paints;
        TGraphic* g = img->Picture()->Graphic();
        g->Progress(g, psRunning, 50, true, Rect(0, 0, 100, 50), "rows");
        EXPECT_EQ(img->Paints - before, incremental ? 1 : 0);
    }
    EXPECT_EQ(log.Calls, (std::vector<std::string>{"1 50 redraw 50 rows", "1 50 redraw 50 rows"}));
    form.Hide();
}
