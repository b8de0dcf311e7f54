// The skinned combo box: its parts from the skin, type-ahead in list and edit styles, and the
// drop-down list opening and closing by keys.
#include <algorithm>

#include "ControlsFixture.h"
#include "controls/FSComboBox.h"
#include "skin/NCScrollBar.h"
#include "skin/SkinItem.h"
#include "vcl/Bitmap.h"
#include "vcl/StdWindows.h"

namespace {
struct TComboForm {
    TForm Form{nullptr};
    TFSComboBox* Combo;
    explicit TComboForm(TComboBoxStyle Style) {
        Form.SetBounds(50, 50, 300, 200);
        Combo = new TFSComboBox(&Form);
        Combo->SetBounds(10, 10, 150, 24);
        Combo->SetParent(&Form);
        Combo->SetStyle(Style);
        for (const char* s : {"Apple", "Apricot", "Banana"})
            Combo->Items()->Add(s);
        Form.Show();
        Application->ProcessMessages();
        Combo->SetFocus();
        Application->ProcessMessages();
    }
    // A second combo below the first, freed with the form.
    TFSComboBox* Add(int Top) {
        auto* c = new TFSComboBox(&Form);
        c->SetParent(&Form);
        c->SetBounds(10, Top, 150, 24);
        return c;
    }
};
} // namespace

TEST_F(SkinnedControlTest, ComboResolvesFaceAndButtonParts) {
    TComboForm f(csDropDownList);
    TSkinItem* item = f.Combo->SkinItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(f.Combo->FacePartId(), 0);
    EXPECT_EQ(f.Combo->ButtonPartId(), 1);
    EXPECT_EQ(f.Combo->FaceState(), item->FindPartById(0)->GetState(siNormal));
    TRect b = f.Combo->ButtonRect();
    TPoint over = f.Combo->ClientToScreen(TPoint(b.Left + 2, b.Top + 2));
    VclTestMouseMove(over.X, over.Y);
    Pump();
    EXPECT_TRUE(f.Combo->Hot());
    EXPECT_EQ(f.Combo->ButtonState(), item->FindPartById(1)->GetState(siHot));
    // Over the field left of the button the button is no longer hot.
    TPoint onEdit = f.Combo->ClientToScreen(TPoint(20, f.Combo->Height() / 2));
    VclTestMouseMove(onEdit.X, onEdit.Y);
    Pump();
    EXPECT_FALSE(f.Combo->Hot()) << "leaving clears the hot look";
    // Without a colour of its own the edit shows the face behind its text.
    TComboForm edit(csDropDown);
    HDC dc = CreateCompatibleDC(nullptr);
    LRESULT brush = SendMessage(edit.Combo->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(edit.Combo->EditHandle()));
    EXPECT_NE(brush, reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
    edit.Combo->SetColor(clNone);
    brush = SendMessage(edit.Combo->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(edit.Combo->EditHandle()));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
    DeleteDC(dc);
    f.Combo->SetSkinName("NoSuchItem");
    EXPECT_EQ(f.Combo->SkinItem(), nullptr);
    EXPECT_EQ(f.Combo->FaceState(), nullptr);
}

TEST_F(SkinnedControlTest, ComboListStyleTypesAheadWithinTheDelay) {
    TComboForm f(csDropDownList);
    Key('A', U'a');
    EXPECT_EQ(f.Combo->ItemIndex(), 0);
    VclTestAdvanceClock(100);
    Key('P', U'p');
    VclTestAdvanceClock(100);
    Key('R', U'r');
    EXPECT_EQ(f.Combo->ItemIndex(), 1) << "a, p, r selects Apricot";
    EXPECT_EQ(f.Combo->Filter(), "apr");
    VclTestAdvanceClock(500);
    Key('B', U'b');
    EXPECT_EQ(f.Combo->ItemIndex(), 2) << "after the pause a new filter starts";
    EXPECT_EQ(f.Combo->Filter(), "b");
    TPoint over = f.Combo->ClientToScreen(TPoint(5, 5));
    VclTestWheel(WHEEL_DELTA, over.X, over.Y);
    Pump();
    EXPECT_EQ(f.Combo->ItemIndex(), 1) << "the wheel moves up one item";
    VclTestWheel(-3 * WHEEL_DELTA, over.X, over.Y);
    Pump();
    EXPECT_EQ(f.Combo->ItemIndex(), 2) << "and stops at the last";
}

TEST_F(SkinnedControlTest, ComboEditStyleCompletesAndBackspaceRemovesTheCompletion) {
    TComboForm f(csDropDown);
    Key('A', U'a');
    Key('P', U'p');
    EXPECT_EQ(f.Combo->GetText(), "apple");
    EXPECT_EQ(f.Combo->SelStart(), 2);
    EXPECT_EQ(f.Combo->SelLength(), 3) << "the completed part is selected";
    Key(VK_BACK, U'\b');
    EXPECT_EQ(f.Combo->GetText(), "ap");
    EXPECT_EQ(f.Combo->ItemIndex(), -1);
}

TEST_F(SkinnedControlTest, ComboDropDownOpensByKeysAndClosesOnEnterOrAutoCloseUp) {
    TComboForm f(csDropDownList);
    Key(VK_F1 + 3); // F4
    EXPECT_TRUE(f.Combo->DroppedDown()) << "F4 opens the list";
    Key(VK_RETURN, U'\r');
    EXPECT_FALSE(f.Combo->DroppedDown()) << "Enter closes it";
    VclTestKeyState(VK_MENU, true);
    Key(VK_DOWN);
    VclTestKeyState(VK_MENU, false);
    Pump();
    EXPECT_TRUE(f.Combo->DroppedDown()) << "Alt+Down opens the list";
    Key(VK_ESCAPE, U'\x1b');
    EXPECT_FALSE(f.Combo->DroppedDown()) << "Escape closes it";
    f.Combo->AutoCloseUp = true;
    f.Combo->SetDroppedDown(true);
    VclTestAdvanceClock(1000);
    for (char32_t c : {U'b', U'a', U'n', U'a', U'n'})
        Key(static_cast<UINT>(std::toupper(static_cast<int>(c))), c);
    EXPECT_TRUE(f.Combo->DroppedDown()) << "a part of the item keeps it open";
    Key('A', U'a');
    EXPECT_FALSE(f.Combo->DroppedDown()) << "the whole item closes it";
    EXPECT_EQ(f.Combo->ItemIndex(), 2);
}

TEST_F(SkinnedControlTest, ComboListGetsSkinnedScrollBarsAndAGripWhenResizable) {
    TComboForm f(csDropDown);
    ASSERT_NE(f.Combo->ListHandle(), nullptr);
    EXPECT_EQ(f.Combo->ListScrollBar()->Handle(), f.Combo->ListHandle());
    EXPECT_FALSE(f.Combo->ListScrollBar()->AddSizeGrid());
    f.Combo->SetItemIndex(1);
    f.Combo->SetEnableResizing(true);
    EXPECT_TRUE(f.Combo->ListScrollBar()->AddSizeGrid());
    EXPECT_EQ(f.Combo->ListScrollBar()->Handle(), f.Combo->ListHandle()) << "attached to the new list";
    EXPECT_EQ(f.Combo->Items()->Count(), 3) << "recreating keeps the items";
    EXPECT_EQ(f.Combo->ItemIndex(), 1);
}

TEST_F(SkinnedControlTest, ComboExtendedInterfaceOpensWithDownNotF4) {
    TComboForm f(csDropDown);
    EXPECT_EQ(SendMessage(f.Combo->Handle(), CB_GETEXTENDEDUI, 0, 0), FALSE);
    f.Combo->SetExtendedUI(true);
    EXPECT_EQ(SendMessage(f.Combo->Handle(), CB_GETEXTENDEDUI, 0, 0), TRUE);
    Key(VK_F1 + 3);
    EXPECT_FALSE(f.Combo->DroppedDown()) << "F4 does nothing in the extended interface";
    Key(VK_DOWN);
    EXPECT_TRUE(f.Combo->DroppedDown()) << "Down opens the list";
    Key(VK_DOWN);
    Key(VK_RETURN, U'\r');
    EXPECT_FALSE(f.Combo->DroppedDown());
    EXPECT_EQ(f.Combo->ItemIndex(), 0);
    f.Combo->RecreateWnd();
    f.Combo->HandleNeeded();
    EXPECT_EQ(SendMessage(f.Combo->Handle(), CB_GETEXTENDEDUI, 0, 0), TRUE) << "kept by a new window";
}

TEST_F(SkinnedControlTest, ComboDropsDropDownCountRowsThroughItsWindowSize) {
    TComboForm f(csDropDownList);
    int ih = static_cast<int>(SendMessage(f.Combo->ListHandle(), LB_GETITEMHEIGHT, 0, 0));
    const int field = f.Combo->Height();
    struct TCase {
        int Items, DropDownCount, Rows;
    };
    const TCase cases[] = {{3, 8, 3}, {12, 4, 4}, {0, 8, 1}, {20, 10, 10}};
    for (const TCase& c : cases) {
        f.Combo->Items()->Clear();
        for (int i = 0; i < c.Items; ++i)
            f.Combo->Items()->Add("Item " + std::to_string(i));
        f.Combo->SetDropDownCount(c.DropDownCount);
        f.Combo->SetDroppedDown(true);
        Pump();
        RECT r{};
        GetWindowRect(f.Combo->ListHandle(), &r);
        EXPECT_EQ(r.Bottom - r.Top, c.Rows * ih + 2) << c.Items << " items, " << c.DropDownCount;
        EXPECT_LE(f.Combo->Height(), field + 1) << "the window keeps the field's height";
        f.Combo->SetDroppedDown(false);
        Pump();
    }
}

TEST_F(SkinnedControlTest, AFreedComboFreesItsEditWindow) {
    int before = LiveEditWindows();
    {
        TComboForm f(csDropDown);
        EXPECT_EQ(LiveEditWindows(), before + 1);
        delete f.Combo;
        EXPECT_EQ(LiveEditWindows(), before) << "the edit's window got its destroy message";
        auto* other = new TFSComboBox(&f.Form); // freed with the form
        other->SetParent(&f.Form);
        other->HandleNeeded();
        EXPECT_EQ(LiveEditWindows(), before + 1);
    }
    EXPECT_EQ(LiveEditWindows(), before);
}

// Type-ahead works on characters, not bytes: a Cyrillic letter picks the item it begins, in the
// list and the edit styles.
TEST_F(SkinnedControlTest, ComboTypesAheadOnCharactersOfAnyScript) {
    for (TComboBoxStyle style : {csDropDownList, csDropDown}) {
        TComboForm f(style);
        f.Combo->Items()->Add("\xD0\xB6uk"); // "жuk"
        Key(0xE7, U'\x436');
        EXPECT_EQ(f.Combo->ItemIndex(), 3) << "style " << static_cast<int>(style);
        EXPECT_EQ(f.Combo->GetText(), "\xD0\xB6uk");
    }
}

// A cancel-mode from the form (a press elsewhere) closes the open list.
TEST_F(SkinnedControlTest, ComboListClosesOnCancelMode) {
    TComboForm f(csDropDownList);
    f.Combo->SetDroppedDown(true);
    Pump();
    ASSERT_TRUE(f.Combo->DroppedDown());
    f.Form.Perform(CM_CANCELMODE, 0, 0);
    Pump();
    EXPECT_FALSE(f.Combo->DroppedDown());
}

// The items: clearing them leaves what the user typed; an update keeps the chosen place (and
// draws nothing meanwhile); a string past either end reads as empty.
TEST_F(SkinnedControlTest, ComboItemsKeepTheTypedTextAndTheChosenPlace) {
    TComboForm f(csDropDown);
    f.Combo->SetText("typed by the user");
    f.Combo->Items()->Clear();
    EXPECT_EQ(f.Combo->Items()->Count(), 0);
    EXPECT_EQ(f.Combo->GetText(), "typed by the user");
    for (const char* s : {"Apple", "Apricot", "Banana"})
        f.Combo->Items()->Add(s);
    f.Combo->SetItemIndex(1);
    HWND h = f.Combo->Handle();
    f.Combo->Items()->BeginUpdate();
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & WS_VISIBLE, 0) << "not drawn while the items change";
    f.Combo->Items()->Clear();
    for (const char* s : {"Cherry", "Damson", "Elder"})
        f.Combo->Items()->Add(s);
    f.Combo->Items()->EndUpdate();
    EXPECT_NE(GetWindowLong(h, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(f.Combo->ItemIndex(), 1);
    EXPECT_EQ(f.Combo->GetText(), "Damson");
    EXPECT_EQ(f.Combo->Items()->Get(3), "");
    EXPECT_EQ(f.Combo->Items()->Get(-1), "");
}

// A list opened while another control has the keyboard closes again.
TEST_F(SkinnedControlTest, ComboListDoesNotStayOpenWithoutTheKeyboard) {
    TComboForm f(csDropDownList);
    auto* other = f.Add(60);
    other->SetFocus();
    Pump();
    ASSERT_FALSE(f.Combo->Focused());
    f.Combo->SetDroppedDown(true);
    Pump();
    EXPECT_FALSE(f.Combo->DroppedDown());
    f.Combo->SetFocus();
    Pump();
    f.Combo->SetDroppedDown(true);
    Pump();
    EXPECT_TRUE(f.Combo->DroppedDown()) << "with the keyboard it stays open";
}

// An owner-drawn item without a handler: its text in the middle of the item's height.
TEST_F(SkinnedControlTest, ComboItemTextIsCentredInItsHeight) {
    TComboForm f(csOwnerDrawFixed);
    const int w = 150, h = 40;
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(w, h);
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_COMBOBOX;
    d.itemID = 0;
    d.hwndItem = f.Combo->Handle();
    d.hDC = b.Canvas()->GetHandle();
    d.rcItem = RECT{0, 0, w, h};
    f.Combo->Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
    int top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((PixelAt(b, x, y) & 0xFF) < 0x80) top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GE(bottom, top) << "the text is drawn";
    EXPECT_NEAR((top + bottom) / 2.0, h / 2.0, 3) << "ink from " << top << " to " << bottom;
}

// A skinned owner-drawn combo shows its chosen item in its face.
TEST_F(SkinnedControlTest, SkinnedOwnerDrawnComboShowsItsItem) {
    TComboForm f(csOwnerDrawFixed);
    ASSERT_NE(f.Combo->SkinItem(), nullptr);
    auto inkInField = [&] {
        TBitmap b;
        PaintInto(*f.Combo, b);
        const TRect field = f.Combo->SelectionRect();
        int n = 0;
        for (int y = field.Top; y < field.Bottom; ++y)
            for (int x = field.Left; x < field.Right; ++x)
                n += (PixelAt(b, x, y) & 0xFF) < 0x80;
        return n;
    };
    const int empty = inkInField();
    f.Combo->SetItemIndex(2);
    EXPECT_GT(inkInField(), empty + 10) << "Banana is drawn";
}

namespace {
// Handlers that move the keyboard on: an exit or a drop-down that hands the focus to another
// control, and a count of the combo's enters.
struct TFocusMover {
    TWinControl* To = nullptr;
    int Enters = 0, Exits = 0;
    void MoveOn(TObject*) { To->SetFocus(); }
    void Entered(TObject*) { ++Enters; }
    void Exited(TObject*) { ++Exits; }
};
} // namespace

// A press left of the button in a list-style combo that drags by itself starts the drag with the
// keyboard on the combo; the list does not open.
TEST_F(SkinnedControlTest, ComboListStyleWithAutomaticDragStartsDraggingOnAPress) {
    TComboForm f(csDropDownList);
    auto* other = f.Add(60);
    other->SetFocus();
    Pump();
    f.Combo->DragMode = dmAutomatic;
    const TPoint at = f.Combo->ClientToScreen(TPoint(20, 12));
    VclTestButton(true, at.X, at.Y);
    Pump();
    EXPECT_TRUE(f.Combo->Dragging());
    EXPECT_TRUE(f.Combo->Focused());
    EXPECT_FALSE(f.Combo->DroppedDown());
    VclTestButton(false, at.X, at.Y);
    Pump();
    EXPECT_FALSE(f.Combo->Dragging());
}

// A press whose enter handler hands the keyboard to another control leaves that control the mouse too.
TEST_F(SkinnedControlTest, ComboPressLetsGoOfTheMouseWhenAnotherControlIsActive) {
    TComboForm f(csDropDownList);
    auto* other = f.Add(60);
    TFocusMover mover{other};
    other->SetFocus();
    Pump();
    f.Combo->OnEnter = MakeEvent<&TFocusMover::MoveOn>(&mover);
    const TPoint at = f.Combo->ClientToScreen(TPoint(20, 12));
    VclTestButton(true, at.X, at.Y);
    Pump();
    EXPECT_EQ(f.Form.ActiveControl(), other);
    EXPECT_NE(GetCapture(), f.Combo->Handle());
    VclTestButton(false, at.X, at.Y);
    Pump();
}

// When the control the keyboard leaves sends it elsewhere, the combo does not take it: the form's
// active control and the keyboard stay together, and the combo is never entered nor left.
TEST_F(SkinnedControlTest, ComboRefusesTheFocusTheFormDoesNotGiveIt) {
    for (TComboBoxStyle style : {csDropDownList, csDropDown}) {
        SCOPED_TRACE(style);
        TComboForm f(style);
        auto* leaving = f.Add(60);
        auto* third = f.Add(100);
        third->SetStyle(csDropDownList);
        TFocusMover mover{third};
        leaving->SetFocus();
        Pump();
        leaving->OnExit = MakeEvent<&TFocusMover::MoveOn>(&mover);
        f.Combo->OnEnter = MakeEvent<&TFocusMover::Entered>(&mover);
        f.Combo->OnExit = MakeEvent<&TFocusMover::Exited>(&mover);
        const TPoint at = f.Combo->ClientToScreen(TPoint(20, 12));
        VclTestButton(true, at.X, at.Y);
        Pump();
        VclTestButton(false, at.X, at.Y);
        Pump();
        EXPECT_EQ(f.Form.ActiveControl(), third);
        EXPECT_TRUE(third->Focused());
        EXPECT_EQ(mover.Enters, 0);
        EXPECT_EQ(mover.Exits, 0);
        EXPECT_FALSE(f.Combo->DroppedDown());
    }
}
