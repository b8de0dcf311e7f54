// The button edit: its parts, a click on the button (and anywhere in button mode) with the order
// of its events, Alt+arrows, and the client area the button takes.
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "controls/FSButtonEdit.h"

namespace {
struct TEvents {
    std::vector<std::string> Log;
    void Click(TObject*) { Log.push_back("click"); }
    void Down(TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("down"); }
    void Up(TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("up"); }
};
struct TEditForm {
    TForm Form{nullptr};
    TFSButtonEdit* Edit;
    TEvents Events;
    TEditForm() {
        Form.SetBounds(50, 50, 300, 200);
        Edit = new TFSButtonEdit(&Form);
        Edit->SetBounds(10, 10, 160, 26);
        Edit->SetParent(&Form);
        Edit->OnButtonClick = MakeEvent<&TEvents::Click>(&Events);
        Edit->OnButtonMouseDown = MakeEvent<&TEvents::Down>(&Events);
        Edit->OnButtonMouseUp = MakeEvent<&TEvents::Up>(&Events);
        Form.Show();
        Application->ProcessMessages();
    }
};
} // namespace

TEST_F(SkinnedControlTest, ButtonEditTakesItsButtonFromTheClientArea) {
    TEditForm f;
    EXPECT_EQ(f.Edit->SkinName(), "ButtonEdit");
    EXPECT_EQ(f.Edit->ButtonPartId(), 1);
    EXPECT_EQ(f.Edit->GlyphPartId(), 2);
    int withButton = f.Edit->ClientWidth();
    f.Edit->SetButtonWidth(0);
    EXPECT_EQ(f.Edit->ClientWidth(), withButton + 20) << "the client edge moves at once";
}

TEST_F(SkinnedControlTest, ButtonEditClicksInOrderAndNotWhenReleasedOutside) {
    TEditForm f;
    TRect b = f.Edit->ButtonRect(TFSCustomButtonEdit::TCoords::Screen);
    TPoint on(b.Left + b.Width() / 2, b.Top + b.Height() / 2);
    VclTestMouseMove(on.X, on.Y);
    Pump();
    EXPECT_TRUE(f.Edit->ButtonHot());
    VclTestButton(true, on.X, on.Y);
    Pump();
    EXPECT_TRUE(f.Edit->ButtonPressed());
    EXPECT_TRUE(f.Edit->Focused());
    VclTestButton(false, on.X, on.Y);
    Pump();
    EXPECT_EQ(f.Events.Log, (std::vector<std::string>{"down", "click", "up"}));
    f.Events.Log.clear();
    VclTestButton(true, on.X, on.Y);
    Pump();
    VclTestMouseMove(on.X, on.Y + 100);
    Pump();
    VclTestButton(false, on.X, on.Y + 100);
    Pump();
    EXPECT_EQ(f.Events.Log, std::vector<std::string>{"down"}) << "released outside: no click";
    EXPECT_FALSE(f.Edit->ButtonHot()) << "not drawn down once the pointer left";
    VclTestMouseMove(on.X, on.Y);
    Pump();
    EXPECT_FALSE(f.Edit->ButtonPressed()) << "back over the button with the mouse button up";
    f.Events.Log.clear();
    f.Edit->SetFocus();
    VclTestKeyState(VK_MENU, true);
    Key(VK_DOWN);
    VclTestKeyState(VK_MENU, false);
    Pump();
    Key(VK_DOWN);
    EXPECT_EQ(f.Events.Log, std::vector<std::string>{"click"}) << "Alt+Down clicks, Down alone does not";
}

TEST_F(SkinnedControlTest, ButtonEditInButtonModeClicksAnywhere) {
    TEditForm f;
    f.Edit->SetButtonMode(true);
    EXPECT_FALSE(f.Edit->AutoSelect());
    TPoint left = f.Edit->ClientToScreen(TPoint(5, 5));
    VclTestMouseMove(left.X, left.Y);
    Pump();
    VclTestClick(left.X, left.Y);
    Pump();
    EXPECT_EQ(f.Events.Log, (std::vector<std::string>{"down", "click", "up"}));
}
