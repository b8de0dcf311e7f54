// The skinned tab and page controls: which part draws what, hot tabs, pages and their tabs,
// switching by mouse and by Ctrl+Tab.
#include "controls/FSTabControl.h"

#include "ControlsFixture.h"
#include "controls/FSButton.h"

namespace {
struct TPages {
    TForm* Form;
    TFSPageControl* Control;
    TFSTabSheet* Sheets[3];
};

TPages MakePages() {
    TPages p;
    p.Form = new TForm(nullptr);
    p.Form->SetBounds(0, 0, 400, 300);
    p.Control = new TFSPageControl(p.Form);
    p.Control->SetParent(p.Form);
    p.Control->SetBounds(10, 10, 360, 240);
    const char* names[] = {"Video", "Audio", "Subtitles"};
    for (int i = 0; i < 3; ++i) {
        auto* s = new TFSTabSheet(p.Form);
        s->SetCaption(names[i]);
        s->SetPageControl(p.Control);
        auto* b = new TFSButton(p.Form);
        b->SetCaption(names[i]);
        b->SetParent(s);
        b->SetBounds(10, 10, 80, 25);
        p.Sheets[i] = s;
    }
    p.Control->SetActivePage(p.Sheets[0]);
    return p;
}
} // namespace

TEST_F(SkinnedControlTest, TabSkinPartsAndFallback) {
    TFSTabControl t(nullptr);
    ASSERT_NE(t.SkinItem(), nullptr);
    EXPECT_TRUE(t.TabsFirst()) << "part 0 has three states and part 1 is the frame";
    t.SetSkinName("NoSuchItem");
    EXPECT_EQ(t.SkinItem(), nullptr);
    EXPECT_FALSE(t.TabsFirst());
}

TEST_F(SkinnedControlTest, PagesKeepTheirTabsInOrder) {
    TPages p = MakePages();
    TFSPageControl* c = p.Control;
    EXPECT_EQ(c->Tabs()->Count(), 3);
    EXPECT_EQ(c->ActivePage(), p.Sheets[0]);
    EXPECT_TRUE(p.Sheets[0]->Visible());
    EXPECT_FALSE(p.Sheets[1]->Visible());
    p.Sheets[1]->SetTabVisible(false);
    EXPECT_EQ(c->Tabs()->Count(), 2);
    EXPECT_EQ(p.Sheets[1]->TabIndex(), -1);
    EXPECT_EQ(p.Sheets[2]->TabIndex(), 1) << "a page without a tab is not counted";
    EXPECT_EQ(c->Tabs()->Get(1), "Subtitles");
    p.Sheets[1]->SetTabVisible(true);
    EXPECT_EQ(c->Tabs()->Get(1), "Audio");
    p.Sheets[2]->SetCaption("Text");
    EXPECT_EQ(c->Tabs()->Get(2), "Text");
    p.Sheets[2]->SetPageIndex(0);
    EXPECT_EQ(c->Tabs()->Get(0), "Text");
    p.Sheets[1]->SetEnabled(false);
    EXPECT_FALSE(c->CanShowTab(p.Sheets[1]->TabIndex())) << "a disabled page's tab";
    EXPECT_TRUE(c->CanShowTab(p.Sheets[2]->TabIndex()));
    p.Sheets[1]->SetEnabled(true);
    EXPECT_THROW(p.Sheets[2]->SetPageIndex(3), EListError);
    p.Sheets[2]->SetHighlighted(true);
    EXPECT_TRUE(p.Sheets[2]->Highlighted());
    TFSTabSheet loose(nullptr);
    EXPECT_THROW(loose.SetHighlighted(true), EInvalidOperation) << "no page control";
    c->SetActivePage(p.Sheets[1]);
    EXPECT_EQ(c->TabIndex(), 2);
    delete p.Sheets[1];
    EXPECT_EQ(c->PageCount(), 2);
    EXPECT_NE(c->ActivePage(), nullptr) << "the next page takes over";
    delete p.Form;
}

TEST_F(SkinnedControlTest, TabsSwitchByMouseAndCtrlTab) {
    TPages p = MakePages();
    TFSPageControl* c = p.Control;
    p.Form->Show();
    Pump();
    TRect third = c->TabRect(2);
    ASSERT_FALSE(third.IsEmpty());
    int x = (third.Left + third.Right) / 2, y = (third.Top + third.Bottom) / 2;
    c->Perform(WM_MOUSEMOVE, 0, At(x, y));
    EXPECT_EQ(c->HotTab(), 2);
    EXPECT_EQ(c->TabState(2), 1) << "hot";
    EXPECT_EQ(c->TabState(0), 2) << "selected";
    SendMessage(c->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessage(c->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump();
    EXPECT_EQ(c->TabIndex(), 2);
    EXPECT_EQ(c->ActivePage(), p.Sheets[2]);
    EXPECT_TRUE(p.Sheets[2]->Visible());
    EXPECT_FALSE(p.Sheets[0]->Visible());
    c->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(c->HotTab(), -1);

    c->SetFocus();
    Pump();
    VclTestKeyState(VK_CONTROL, true);
    Key(VK_TAB, U'\t');
    EXPECT_EQ(c->ActivePage(), p.Sheets[0]) << "Ctrl+Tab wraps to the first page";
    VclTestKeyState(VK_SHIFT, true);
    Key(VK_TAB, U'\t');
    VclTestKeyState(VK_SHIFT, false);
    VclTestKeyState(VK_CONTROL, false);
    EXPECT_EQ(c->ActivePage(), p.Sheets[2]) << "Ctrl+Shift+Tab goes back";
    delete p.Form;
}

TEST_F(SkinnedControlTest, EmptyTabControlPaints) {
    TForm form(nullptr);
    auto* t = new TFSTabControl(&form);
    t->SetParent(&form);
    t->SetBounds(0, 0, 200, 100);
    form.Show();
    Pump();
    EXPECT_EQ(t->TabIndex(), -1);
    t->Repaint();
    t->SetTabPosition(tpLeft);
    t->Tabs()->Add("One");
    t->Repaint();
    Pump();
}

// A tab strip without pages fills its whole client with its colour: nothing else paints the
// area below the tabs.
TEST_F(SkinnedControlTest, TabStripWithoutPagesFillsItsDisplayArea) {
    TForm form(nullptr);
    auto* t = new TFSTabControl(&form);
    t->SetParent(&form);
    t->SetBounds(0, 0, 300, 80);
    t->Tabs()->Add("One");
    t->Tabs()->Add("Two");
    form.Show();
    Pump();
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(t->Width(), t->Height());
    b.Canvas()->Brush()->SetColor(clBlack);
    b.Canvas()->FillRect(Rect(0, 0, t->Width(), t->Height()));
    t->Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
    const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(t->Color()));
    const uint32_t want = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    EXPECT_NE(PixelAt(b, t->Width() - 20, t->Height() / 2 + 10), 0u) << "the display area is painted";
    EXPECT_EQ(PixelAt(b, t->Width() - 20, 4), want) << "the strip right of the tabs";
}

// A tool window docked as a page follows its caption and visibility, floats on a double click
// on its tab and docks again when its window is dropped on the page control.
TEST_F(SkinnedControlTest, ADockedPageFloatsAndDocksBack) {
    TPages p = MakePages();
    p.Form->Show();
    auto* tool = new TForm(p.Form);
    tool->SetCaption("Filters\nand more");
    tool->SetVisible(true);
    TFSPageControl* c = p.Control;
    TFSTabSheet* sheet = c->DockControl(tool);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(c->PageCount(), 4);
    EXPECT_EQ(sheet->Caption(), "Filters") << "up to the first line break";
    EXPECT_EQ(c->ActivePage(), sheet);
    EXPECT_EQ(tool->Parent(), sheet);
    tool->SetCaption("Effects");
    EXPECT_EQ(sheet->Caption(), "Effects");
    tool->SetVisible(false);
    EXPECT_FALSE(sheet->TabVisible());
    tool->SetVisible(true);
    EXPECT_TRUE(sheet->TabVisible());
    Pump();
    // A double click on its tab floats it.
    TRect tab = c->TabRect(sheet->TabIndex());
    TPoint at = c->ClientToScreen(TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
    VclTestClick(at.X, at.Y);
    Pump();
    VclTestClick(at.X, at.Y);
    Pump();
    EXPECT_EQ(c->PageCount(), 3) << "the sheet goes";
    EXPECT_EQ(tool->Parent(), nullptr) << "the form floats on its own";
    EXPECT_TRUE(IsWindowVisible(tool->Handle()));
    EXPECT_EQ(tool->Caption(), "Effects");
    // Dropped on the page control, it docks again.
    TPoint over = c->ClientToScreen(TPoint(100, 100));
    VclTestMouseMove(over.X, over.Y);
    SendMessage(tool->Handle(), WM_EXITSIZEMOVE, 0, 0);
    Pump();
    EXPECT_EQ(c->PageCount(), 4);
    ASSERT_NE(tool->Parent(), nullptr);
    EXPECT_EQ(c->DockedControl(static_cast<TFSTabSheet*>(tool->Parent())), tool);
    EXPECT_EQ(c->ActivePage(), tool->Parent());
    delete p.Form;
}
