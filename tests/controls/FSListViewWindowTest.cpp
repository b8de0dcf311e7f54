// The skinned list view's window after it exists: colours and font set late, the parent seen
// through a transparent view, columns dragged in the header, state pictures over check boxes,
// the extended styles check boxes allow, scaling, the owner's row class and the scroll steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ListViewFixture.h"
#include "controls/FSListView.h"
#include "skin/NCScrollBar.h"
#include "vcl/Bitmap.h"
#include "vcl/ImgList.h"
#include "win/WinSystem.h"

namespace {

class ListViewWindowTest : public SkinnedFormTest {
protected:
    TFSListView* MakeView(int Rows) {
        auto* lv = new TFSListView(Form);
        lv->SetParent(Form);
        lv->SetBounds(10, 10, 400, 300);
        lv->SetViewStyle(vsReport);
        for (const char* c : {"Name", "Size", "Progress"}) {
            TFSListColumn* col = lv->Columns()->Add();
            col->SetCaption(c);
            col->SetWidth(120);
        }
        for (int i = 0; i < Rows; ++i)
            lv->Items()->Add()->SetCaption("Row " + std::to_string(i));
        lv->HandleNeeded();
        return lv;
    }
    static LRESULT Ask(TFSListView* Lv, UINT Msg) { return SendMessage(Lv->Handle(), Msg, 0, 0); }
};

struct TColumnLog {
    TFSListView* View = nullptr;
    std::vector<std::string> Seen;
    int Count = 0;
    void Dragged(TObject*) {
        ++Count;
        Seen.clear();
        for (int i = 0; i < View->Columns()->Count(); ++i)
            Seen.push_back(View->Columns()->Items(i)->Caption());
    }
};

class TTaggedItem : public TFSListItem {
public:
    using TFSListItem::TFSListItem;
};

struct TChooser {
    void Choose(TObject*, TFSListItemClass& Class) {
        Class = [](TFSListItems* Owner) -> TFSListItem* { return new TTaggedItem(Owner); };
    }
};

} // namespace

TEST_F(ListViewWindowTest, ColourAndFontSetLateReachTheWindow) {
    TFSListView* lv = MakeView(2);
    lv->SetColor(static_cast<TColor>(0x0000FF));
    EXPECT_EQ(Ask(lv, LVM_GETBKCOLOR), 0x0000FF);
    EXPECT_EQ(Ask(lv, LVM_GETTEXTBKCOLOR), 0x0000FF);
    lv->Font()->SetColor(static_cast<TColor>(0x00A000));
    EXPECT_EQ(Ask(lv, LVM_GETTEXTCOLOR), 0x00A000);
    lv->Font()->SetSize(lv->Font()->Size() + 6);
    EXPECT_EQ(reinterpret_cast<HFONT>(Ask(lv, WM_GETFONT)), lv->Font()->GetHandle()) << "the larger font";
    // Transparent, the view keeps no colour of its own.
    lv->SetTransparent(true);
    lv->SetColor(static_cast<TColor>(0x00FF00));
    EXPECT_EQ(static_cast<COLORREF>(Ask(lv, LVM_GETBKCOLOR)), CLR_NONE);
}

TEST_F(ListViewWindowTest, TransparentViewShowsItsParent) {
    Form->SetColor(static_cast<TColor>(0x30A0F0));
    TFSListView* lv = MakeView(0);
    lv->SetTransparent(true);
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(lv->Width(), lv->Height());
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(TRect(0, 0, b.Width(), b.Height()));
    HDC dc = b.Canvas()->GetHandle();
    EXPECT_EQ(lv->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc)), 1);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(b.ScanLine(150))[200] & 0xFFFFFF, 0xF0A030u)
        << std::hex << (reinterpret_cast<uint32_t*>(b.ScanLine(150))[200] & 0xFFFFFF);
}

TEST_F(ListViewWindowTest, DraggedColumnTakesItsNewPlaceBeforeTheOwnerHears) {
    TFSListView* lv = MakeView(2);
    lv->SetFullDrag(true);
    TColumnLog log{lv};
    lv->OnColumnDragged = MakeEvent<&TColumnLog::Dragged>(&log);
    HWND header = lv->HeaderHandle();
    ASSERT_NE(header, nullptr);
    // "Name" picked up and let go beyond the last column.
    SendMessage(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 8));
    for (int x = 40; x <= 380; x += 20)
        SendMessage(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 8));
    SendMessage(header, WM_LBUTTONUP, 0, MAKELPARAM(380, 8));
    EXPECT_EQ(log.Count, 1);
    EXPECT_EQ(log.Seen, (std::vector<std::string>{"Size", "Progress", "Name"}));
    std::vector<int> order(3);
    SendMessage(lv->Handle(), LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order.data()));
    EXPECT_EQ(lv->Columns()->ByOrderTag(order[2])->Caption(), "Name") << "header and columns agree";
}

TEST_F(ListViewWindowTest, StatePicturesKeepTheChecks) {
    TFSListView* lv = MakeView(3);
    lv->SetCheckboxes(true);
    lv->Items()->GetItem(1)->SetChecked(true);
    TImageList states(nullptr);
    states.SetWidth(16);
    states.SetHeight(16);
    for (TCustomImageList* list :
         {static_cast<TCustomImageList*>(&states), static_cast<TCustomImageList*>(nullptr)}) {
        lv->SetStateImages(list);
        EXPECT_FALSE(lv->Items()->GetItem(0)->Checked());
        EXPECT_TRUE(lv->Items()->GetItem(1)->Checked()) << (list ? "with the owner's pictures" : "without");
    }
}

TEST_F(ListViewWindowTest, CheckBoxesStandAloneAndNeedTheirOwnRows) {
    struct TCase {
        bool Checkboxes, OwnerData;
        DWORD On, Off;
    };
    for (TCase c : {TCase{true, false, LVS_EX_CHECKBOXES, LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP},
                    TCase{true, true, LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP, LVS_EX_CHECKBOXES},
                    TCase{false, false, LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP, LVS_EX_CHECKBOXES}}) {
        auto* lv = new TFSListView(Form);
        lv->SetParent(Form);
        lv->SetOwnerData(c.OwnerData);
        lv->SetCheckboxes(c.Checkboxes);
        lv->HandleNeeded();
        DWORD ex = static_cast<DWORD>(Ask(lv, LVM_GETEXTENDEDLISTVIEWSTYLE));
        EXPECT_EQ(ex & c.On, c.On) << c.Checkboxes << c.OwnerData;
        EXPECT_EQ(ex & c.Off, 0u) << c.Checkboxes << c.OwnerData;
        delete lv;
    }
}

TEST_F(ListViewWindowTest, ScalingOwnersRowClassAndScrollSteps) {
    TFSListView* lv = MakeView(0);
    lv->ChangeScale(3, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lv->Columns()->Items(i)->Width(), 180);
    TChooser chooser;
    lv->OnCreateItemClass = MakeEvent<&TChooser::Choose>(&chooser);
    EXPECT_NE(dynamic_cast<TTaggedItem*>(lv->Items()->Add()), nullptr);
    ASSERT_NE(lv->ScrollBar(), nullptr);
    EXPECT_EQ(lv->ScrollBar()->VertLineStep(), 1) << "rows in the report style";
    lv->SetViewStyle(vsIcon);
    DWORD spacing = static_cast<DWORD>(SendMessage(lv->Handle(), LVM_GETITEMSPACING, FALSE, 0));
    EXPECT_EQ(lv->ScrollBar()->VertLineStep(), HIWORD(spacing));
    EXPECT_EQ(lv->ScrollBar()->HorzLineStep(), LOWORD(spacing));
}

// A column of width -1 is sized to its content: a caption or sub-item written into it widens it
// at once; inside an update it keeps its width (and the header does not draw) until the end,
// where it is sized once to every row, the ones added meanwhile too.
TEST_F(ListViewWindowTest, ContentSizedColumnsFollowTheirTextAndWaitForAnUpdate) {
    TFSListView* lv = MakeView(2);
    lv->Items()->GetItem(1)->SubItems()->Add("1 KB");
    TFSListColumn* name = lv->Columns()->Items(0);
    lv->Columns()->Items(1)->SetWidth(-1);
    name->SetWidth(-1);
    auto native = [&](int Column) {
        return static_cast<int>(SendMessage(lv->Handle(), LVM_GETCOLUMNWIDTH, Column, 0));
    };
    const int nameBefore = native(0), sizeBefore = native(1);
    const std::string wide(40, 'W');
    lv->Items()->GetItem(0)->SetCaption(wide);
    EXPECT_GT(native(0), nameBefore + 150) << "the caption's column follows it";
    lv->Items()->GetItem(1)->SubItems()->Put(0, wide);
    EXPECT_GT(native(1), sizeBefore + 150) << "the sub-item's column follows it";

    HWND header = lv->HeaderHandle();
    ASSERT_NE(header, nullptr);
    lv->Items()->BeginUpdate();
    const int kept = native(0);
    EXPECT_EQ(name->Width(), kept) << "inside the update the column has its present width";
    EXPECT_EQ(GetWindowLong(header, GWL_STYLE) & WS_VISIBLE, 0) << "the header is not drawn meanwhile";
    lv->Items()->Add()->SetCaption(std::string(80, 'W'));
    EXPECT_EQ(native(0), kept) << "no sizing while the rows change";
    lv->Items()->EndUpdate();
    EXPECT_EQ(name->Width(), -1) << "sized to its content again";
    EXPECT_GT(native(0), kept + 150) << "to the row added during the update too";
    EXPECT_NE(GetWindowLong(header, GWL_STYLE) & WS_VISIBLE, 0);
}

// Owner-drawn, a header whose skin item is missing is drawn plainly by the view alone: each
// caption once (the header's own drawing under it would show it twice, a pixel apart).
TEST_F(ListViewWindowTest, HeaderWithoutItsSkinDrawsEachCaptionOnce) {
    TFSListView* lv = MakeView(0);
    lv->SetHeadSkinName("NoSuchHeader");
    ASSERT_EQ(lv->HeadSkin(), nullptr);
    ASSERT_TRUE(lv->OwnerDrawHeader());
    HWND header = lv->HeaderHandle();
    ASSERT_NE(header, nullptr);
    RECT all{}, item{};
    GetClientRect(header, &all);
    SendMessage(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    ASSERT_GT(item.Bottom - item.Top, 6);
    TBitmap shot;
    shot.SetPixelFormat(pf32bit);
    shot.SetSize(all.Right, all.Bottom);
    SendMessage(header, WM_PAINT, reinterpret_cast<WPARAM>(shot.Canvas()->GetHandle()), 0);
    // The caption alone, in the view's font, as the dark pixels to expect.
    TBitmap once;
    once.SetPixelFormat(pf32bit);
    once.SetSize(all.Right, all.Bottom);
    once.Canvas()->Brush()->SetColor(clBtnFace);
    once.Canvas()->FillRect(TRect(0, 0, all.Right, all.Bottom));
    once.Canvas()->Font()->Assign(lv->Font());
    once.Canvas()->Brush()->SetStyle(bsClear);
    once.Canvas()->TextOut(10, 2, "Name");
    auto dark = [](TBitmap& B, const RECT& R) {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x) {
                const uint32_t p = reinterpret_cast<uint32_t*>(B.ScanLine(y))[x];
                n += ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
            }
        return n;
    };
    const RECT inside{item.Left + 3, item.Top + 3, item.Right - 3, item.Bottom - 3};
    const int expected = dark(once, RECT{0, 0, all.Right, all.Bottom});
    ASSERT_GT(expected, 10);
    EXPECT_EQ(dark(shot, inside), expected) << "the caption is drawn once";
    // The plain face: raised, its outer edge darker than the face at the right.
    const uint32_t* middle = reinterpret_cast<uint32_t*>(shot.ScanLine((item.Top + item.Bottom) / 2));
    EXPECT_NE(middle[item.Right - 1] & 0xFFFFFF, middle[item.Right - 5] & 0xFFFFFF);
}

// The column lines reach the window when it paints: at each column's right edge, LinesWidth
// pixels wide in LinesColor, from the top of the rows to the bottom; a width of 0 draws them in
// the view's own colour.
TEST_F(ListViewWindowTest, ColumnLinesReachTheWindowAtEachColumnsRightEdge) {
    const TColor lines = static_cast<TColor>(0x3060C0), back = static_cast<TColor>(0xFFFFFF);
    const struct {
        int Width;
        TColor Seen;
    } cases[] = {{1, lines}, {2, lines}, {0, back}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        TFSListView* lv = MakeView(2);
        lv->SetColor(back);
        lv->SetColLines(true);
        lv->SetLinesColor(lines);
        lv->SetLinesWidth(c.Width);
        InvalidateRect(lv->Handle(), nullptr, TRUE);
        UpdateWindow(lv->Handle());
        TSurface* s = GetWindowSurface(Form->Handle());
        ASSERT_TRUE(s);
        RECT frame{};
        GetWindowRect(Form->Handle(), &frame);
        const TPoint client = lv->ClientToScreen(TPoint(0, 0));
        auto pixel = [&](int X, int Y) {
            const uint32_t p = s->Pixel(client.X - frame.Left + X, client.Y - frame.Top + Y) & 0xFFFFFF;
            return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | (p >> 16));
        };
        const int bottom = lv->ClientHeight() - 3;
        for (int edge : {120, 240, 360}) {
            for (int x = edge - std::max(1, c.Width); x < edge; ++x) {
                EXPECT_EQ(pixel(x, bottom), c.Seen) << "x " << x;
                EXPECT_EQ(pixel(x, lv->ClientHeight() / 2), c.Seen) << "x " << x;
            }
            EXPECT_EQ(pixel(edge - std::max(1, c.Width) - 1, bottom), back) << "left of the line";
        }
        delete lv;
    }
}
