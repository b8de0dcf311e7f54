// The diagram canvas: handles and cursors, page units, angles, dragging with the mouse (move,
// resize, rotate) through the panel, zoom and fitting, selection, and items rendered rotated.
#include <gtest/gtest.h>

#include <cmath>

#include "dvd/Diagrams.h"
#include "vcl/Forms.h"

using namespace dvd;

namespace {

// Left half red, right half blue.
class TTwoColourItem : public TDiagramItem {
public:
    using TDiagramItem::TDiagramItem;
    void PaintItem(GpGraphics* G) override {
        GpSolidFill* b = nullptr;
        GdipCreateSolidFill(0xFFFF0000, &b);
        GdipFillRectangle(G, b, 0, 0, Width() / 2.0f, float(Height()));
        GdipSetSolidFillColor(b, 0xFF0000FF);
        GdipFillRectangle(G, b, Width() / 2.0f, 0, Width() / 2.0f, float(Height()));
        GdipDeleteBrush(b);
    }
};

class Diagram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 900, 700);
        Panel = new TDiagramPanel(Form);
        Panel->SetParent(Form);
        Panel->SetBorderStyle(bsNone);
        Panel->SetBounds(0, 0, 800, 600);
        Panel->SetPageWidth(800);
        Panel->SetPageHeight(600);
        Panel->SetOption(dpoEditing, true);
        Form->Show();
    }
    void TearDown() override {
        delete Form;
        AppShutdown();
    }
    TTwoColourItem* Add(int X, int Y, int W, int H) {
        auto* item = new TTwoColourItem(Panel);
        item->SetParent(Panel);
        item->SetBounds(X, Y, W, H);
        return item;
    }
    void Mouse(UINT Msg, int X, int Y) {
        Panel->Perform(Msg, Msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(X, Y));
    }
    void Drag(int X0, int Y0, int X1, int Y1) {
        Mouse(WM_MOUSEMOVE, X0, Y0);
        Mouse(WM_LBUTTONDOWN, X0, Y0);
        Mouse(WM_MOUSEMOVE, X1, Y1);
        Mouse(WM_LBUTTONUP, X1, Y1);
    }
    static ARGB Pixel(GpImage* I, int X, int Y) { return I->Cur().Argb[size_t(Y) * I->Width() + X]; }
    TForm* Form = nullptr;
    TDiagramPanel* Panel = nullptr;
};

TEST_F(Diagram, HandlesShowBySize) {
    auto* item = Add(10, 40, 28, 28);
    EXPECT_TRUE(item->HandleRect(dhTop).IsEmpty()) << "28 wide: no middle handles";
    EXPECT_TRUE(item->HandleRect(dhLeft).IsEmpty());
    item->SetBounds(10, 40, 29, 29);
    EXPECT_EQ(item->HandleRect(dhTop), Rect(11, -3, 18, 4));
    EXPECT_EQ(item->HandleRect(dhRight), Rect(25, 11, 32, 18));
    EXPECT_FALSE(item->HandleRect(dhRotate).IsEmpty());
    item->SetBounds(10, 40, 21, 29);
    EXPECT_TRUE(item->HandleRect(dhRotate).IsEmpty()) << "21 wide: no rotate handle";
    EXPECT_EQ(item->HitTest(0, 0), dhNone) << "an unselected item has no handles";
    item->SetState(disSelected, true);
    EXPECT_EQ(item->HitTest(0, 0), dhTopLeft);
    EXPECT_EQ(item->HitTest(10, 10), dhBody);
}

TEST_F(Diagram, HandleCursorsFollowTheAngle) {
    auto* item = Add(100, 100, 100, 50);
    struct {
        double Angle;
        int Code;
        TCursor Cursor;
    } cases[] = {{0, dhTop, crSizeNS},       {0, dhTopLeft, crSizeNWSE}, {90, dhTop, crSizeWE},
                 {-45, dhTopLeft, crSizeWE}, {-90, dhTop, crSizeWE},     {0, dhBody, crSizeAll}};
    for (auto& c : cases) {
        item->SetAngle(c.Angle);
        EXPECT_EQ(item->GetHandleCursor(c.Code), c.Cursor) << c.Angle << " " << c.Code;
    }
}

TEST_F(Diagram, AnglesStayWithinOneTurn) {
    auto* item = Add(0, 0, 100, 50);
    item->SetAngle(370);
    EXPECT_DOUBLE_EQ(item->Angle(), 10);
    item->SetAngle(-370);
    EXPECT_DOUBLE_EQ(item->Angle(), -10);
}

TEST_F(Diagram, PageUnitsRoundHalvesToEven) {
    Panel->SetOption(dpoFitPage, false);
    Panel->SetScale(2.0);
    auto* item = Add(0, 0, 100, 50);
    item->SetBoundsF(5, 7, 41, 43); // 2.5, 3.5, 20.5, 21.5 page units
    TRectF f = item->GetItemRectF();
    EXPECT_FLOAT_EQ(f.X, 2.5f);
    EXPECT_FLOAT_EQ(f.H, 21.5f);
    EXPECT_EQ(item->GetItemRect(), Rect(2, 4, 2 + 20, 4 + 22));
    item->SetItemRect(Rect(10, 20, 110, 70));
    EXPECT_FLOAT_EQ(item->BoundsF().X, 20);
    EXPECT_FLOAT_EQ(item->BoundsF().W, 200);
    item->SetAngle(90);
    EXPECT_EQ(item->GetRotatedBounds(), Rect(35, -5, 85, 95)) << "the page rectangle turned about its centre";
}

TEST_F(Diagram, RotateHandleGivesTheAngleOfThePointer) {
    struct {
        int DX, DY;
        double Angle;
    } cases[] = {{0, -80, 0}, {0, 80, 180}, {80, 0, 90}, {-80, 0, -90}};
    for (auto& c : cases) {
        auto* item = Add(300, 300, 100, 50); // centre (350, 325)
        item->SetState(disSelected, true);
        TRect h = item->HandleRect(dhRotate);
        Drag(300 + h.Left + 3, 300 + h.Top + 3, 350 + c.DX, 325 + c.DY);
        EXPECT_NEAR(item->Angle(), c.Angle, 1e-9) << c.DX << "," << c.DY;
        delete item;
    }
}

TEST_F(Diagram, ResizingStopsAtTheMinimumWithTheOppositeEdgeInPlace) {
    auto* item = Add(100, 100, 100, 50);
    item->SetState(disSelected, true);
    Drag(100, 125, 190, 125); // the left handle, 90 to the right
    EXPECT_EQ(item->Width(), 14);
    EXPECT_EQ(item->Left() + item->Width(), 200);
    EXPECT_EQ(item->Height(), 50);
}

TEST_F(Diagram, SelectedItemsMoveTogetherAndStopAtThePageEdge) {
    auto* a = Add(30, 100, 60, 40);
    auto* b = Add(200, 100, 60, 40);
    a->SetState(disSelected, true);
    b->SetState(disSelected, true);
    Drag(220, 120, 120, 130); // 100 to the left: a may go only 30
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(b->Left(), 170);
    EXPECT_EQ(a->Top(), 110);
    EXPECT_EQ(b->Top(), 110);
}

TEST_F(Diagram, DropOnAnotherItemIsUndoneWithoutOverlap) {
    Panel->SetOption(dpoOverlap, false);
    auto* a = Add(100, 100, 60, 40);
    Add(300, 100, 60, 40);
    int ends = 0;
    struct TEnds {
        int* N;
        void End(TObject*, int) { ++*N; }
    } sink{&ends};
    Panel->OnDragEnd = MakeEvent<&TEnds::End>(&sink);
    a->SetState(disSelected, true);
    Drag(120, 120, 320, 120);
    EXPECT_EQ(a->Left(), 100) << "back where the drag began";
    EXPECT_EQ(ends, 0);
    Drag(120, 120, 150, 120);
    EXPECT_EQ(a->Left(), 130);
    EXPECT_EQ(ends, 1);
}

TEST_F(Diagram, ClickOnARotatedShapeReachesTheItem) {
    Panel->SetOption(dpoEditing, false);
    auto* item = Add(300, 300, 200, 20); // centre (400, 310)
    item->SetAngle(90);
    TDiagramItem* clicked = nullptr;
    struct TClicks {
        TDiagramItem** Got;
        void Click(TObject*, TDiagramItem* I) { *Got = I; }
    } sink{&clicked};
    Panel->OnItemClick = MakeEvent<&TClicks::Click>(&sink);
    EXPECT_EQ(Panel->ItemAt(Point(400, 230), false), item) << "outside the unrotated rectangle";
    EXPECT_EQ(item->PanelToItem(Point(400, 230)), Point(20, 10));
    Mouse(WM_LBUTTONDOWN, 400, 230);
    Mouse(WM_LBUTTONUP, 400, 230);
    EXPECT_EQ(clicked, item);
    EXPECT_TRUE(item->HasState(disSelected));
    EXPECT_EQ(Panel->FocusedItem(), item);
}

TEST_F(Diagram, FittingZoomAndPageSize) {
    Panel->SetPageWidth(757);
    Panel->SetPageHeight(568);
    Panel->SetOption(dpoFitPage, true);
    Panel->SetBounds(0, 0, 400, 400);
    EXPECT_DOUBLE_EQ(Panel->Scale(), 400.0 / 757);
    Panel->SetBounds(0, 0, 1000, 300);
    EXPECT_DOUBLE_EQ(Panel->Scale(), 300.0 / 568);
    Panel->SetScale(0);
    Panel->SetScale(-1);
    EXPECT_DOUBLE_EQ(Panel->Scale(), 300.0 / 568);

    Panel->SetOption(dpoFitPage, false);
    EXPECT_DOUBLE_EQ(Panel->Scale(), 1.0);
    auto* item = Add(10, 20, 30, 40);
    Panel->SetPageWidth(757 * 2);
    EXPECT_EQ(item->BoundsRect(), Bounds(20, 20, 60, 40)) << "X and width doubled";
}

TEST_F(Diagram, RubberBandSelectsWhatItTouches) {
    Panel->SetOption(dpoRubberBand, true);
    auto* a = Add(100, 100, 50, 50);
    auto* b = Add(200, 100, 50, 50);
    auto* c = Add(400, 100, 50, 50);
    int selections = 0;
    struct TSel {
        int* N;
        void Select(TObject*, TDiagramItem* I) {
            EXPECT_EQ(I, nullptr);
            ++*N;
        }
    } sink{&selections};
    Panel->OnSelectItem = MakeEvent<&TSel::Select>(&sink);
    Mouse(WM_LBUTTONDOWN, 50, 50);
    Mouse(WM_MOUSEMOVE, 220, 120);
    EXPECT_EQ(Panel->BandRect(), Rect(50, 50, 220, 120));
    Mouse(WM_LBUTTONUP, 220, 120);
    EXPECT_TRUE(a->HasState(disSelected));
    EXPECT_TRUE(b->HasState(disSelected));
    EXPECT_FALSE(c->HasState(disSelected));
    EXPECT_EQ(Panel->FocusedItem(), a);
    EXPECT_EQ(selections, 1);
    EXPECT_TRUE(Panel->BandRect().IsEmpty());
    Panel->SetOption(dpoRubberBand, false);
    EXPECT_EQ(Panel->SelectedCount(), 0) << "switching the band off deselects";
}

TEST_F(Diagram, CentredPageKeepsEqualMargins) {
    Panel->SetPageWidth(757);
    Panel->SetPageHeight(568);
    Panel->SetOption(dpoFitPage, true);
    Panel->SetOption(dpoCenter, true);
    Panel->SetBounds(0, 0, 1000, 300);
    EXPECT_EQ(Panel->ClientRect().Width(), 1000 - 2 * 300) << "the spare 600 split on both sides";
    Panel->SetBounds(0, 0, 400, 400);
    int range = Panel->VertScrollBar()->Range(); // 568 * 400 / 757, rounded
    EXPECT_EQ(Panel->ClientRect().Height(), 400 - 2 * ((400 - range) / 2));
    Panel->SetBorderStyle(bsSingle);
    Panel->SetBounds(0, 0, 400, 400);
    int edge = GetSystemMetrics(SM_CYEDGE);
    int spare = 400 - 2 * edge - Panel->VertScrollBar()->Range();
    EXPECT_EQ(Panel->ClientRect().Height(), 400 - 2 * edge - 2 * (spare / 2))
        << "both borders count down as well as across";
}

TEST_F(Diagram, TabSelectsInOrderAndWraps) {
    Panel->SetOption(dpoEditing, false);
    auto* a = Add(10, 10, 40, 40);
    auto* b = Add(100, 10, 40, 40);
    auto* c = Add(200, 10, 40, 40);
    Panel->SetTabStop(false);
    EXPECT_EQ(Panel->Perform(CN_KEYDOWN, VK_TAB), 1);
    EXPECT_EQ(Panel->FirstSelectedItem(), a);
    Panel->Perform(CN_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(Panel->FirstSelectedItem(), b);
    EXPECT_EQ(Panel->SelectedCount(), 1);
    Panel->FocusItem(c);
    Panel->Perform(CN_KEYDOWN, VK_TAB);
    EXPECT_EQ(Panel->FirstSelectedItem(), a) << "wraps without a tab stop";
    Panel->SetTabStop(true);
    Panel->FocusItem(c);
    Panel->Perform(CN_KEYDOWN, VK_TAB);
    EXPECT_EQ(Panel->SelectedCount(), 0) << "with a tab stop the focus moves on";
}

TEST_F(Diagram, RendersRotatedAboutTheCentre) {
    auto* item = Add(100, 100, 100, 50);
    item->SetAngle(90);
    TGPBitmapPtr b = item->RenderToBitmap(0x00FFFFFF, 1.0f);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->Width(), 50);
    ASSERT_EQ(b->Height(), 100);
    EXPECT_EQ(Pixel(b.get(), 25, 20), 0xFFFF0000u) << "the left half turned to the top";
    EXPECT_EQ(Pixel(b.get(), 25, 80), 0xFF0000FFu);

    b = item->RenderToBitmap(0x00FFFFFF, 2.0f);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->Width(), 100);
    ASSERT_EQ(b->Height(), 200);
    EXPECT_EQ(Pixel(b.get(), 50, 40), 0xFFFF0000u) << "the output scale applies after the turn";
    EXPECT_EQ(Pixel(b.get(), 50, 160), 0xFF0000FFu);
    EXPECT_EQ(Pixel(b.get(), 2, 2), 0xFFFF0000u);

    item->SetAngle(45);
    b = item->RenderToBitmap(0x00FFFFFF, 1.0f);
    ASSERT_TRUE(b);
    int side = int(std::lround(150 / std::sqrt(2.0)));
    ASSERT_EQ(b->Width(), side);
    ASSERT_EQ(b->Height(), side);
    int c = side / 2;
    EXPECT_EQ(Pixel(b.get(), c - 20, c - 20), 0xFFFF0000u);
    EXPECT_EQ(Pixel(b.get(), c + 20, c + 20), 0xFF0000FFu);
    EXPECT_EQ(Pixel(b.get(), 2, 2) >> 24, 0u) << "outside the turned item stays transparent";
    EXPECT_EQ(Pixel(b.get(), side - 3, 2) >> 24, 0u);
    std::vector<uint8_t> png = item->SaveToStream();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
}

TEST_F(Diagram, PageExportLeavesHandlesOut) {
    Panel->SetColor(clWhite);
    auto* item = Add(100, 100, 100, 50);
    item->SetState(disSelected, true);
    TGPBitmapPtr b = Panel->RenderPage(false, 400, 300); // half size
    ASSERT_TRUE(b);
    EXPECT_EQ(Pixel(b.get(), 60, 62), 0xFFFF0000u);
    EXPECT_EQ(Pixel(b.get(), 90, 62), 0xFF0000FFu);
    EXPECT_EQ(Pixel(b.get(), 75, 45), 0xFFFFFFFFu) << "no rotate handle in the export";
    b = Panel->RenderPage(true, 400, 300);
    EXPECT_EQ(Pixel(b.get(), 10, 10) >> 24, 0u) << "items only: no page colour";
}

} // namespace
