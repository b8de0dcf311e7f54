// On a real display (Xvfb in CI): a form with each skinned button, edit, check box and combo in
// its looks (normal, default, disabled, hot, pressed, focused), driven by posted keys and clicks,
// saved as screens/buttons-before.png and screens/buttons-after.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "controls/FSButton.h"
#include "controls/FSButtonEdit.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSMaskEdit.h"
#include "controls/FSSkinButton.h"
#include "controls/FSSpinEdit.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

#include "ControlsScreenFixture.h"
#include "tests/common/ScreenTestUtil.h"

namespace {
void PostChar(HWND Wnd, UINT Vk, char Ch) {
    PostMessage(Wnd, WM_KEYDOWN, Vk, 1);
    if (Ch) PostMessage(Wnd, WM_CHAR, static_cast<unsigned char>(Ch), 1);
    PostMessage(Wnd, WM_KEYUP, Vk, static_cast<LPARAM>(0xC0000001));
}
void PostClick(HWND Wnd, int X, int Y) {
    PostMessage(Wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, Y));
    PostMessage(Wnd, WM_LBUTTONUP, 0, MAKELPARAM(X, Y));
}
template <class T> T* Place(TForm& Form, int X, int Y, int W, int H) {
    auto* c = new T(&Form);
    c->SetParent(&Form);
    c->SetBounds(X, Y, W, H);
    return c;
}
} // namespace

class ButtonsScreen : public ControlsScreenTest {};

TEST_F(ButtonsScreen, EachControlInEachLook) {
    {
        TForm form(nullptr);
        Stage(form, 100, 100, 520, 260);
        // Row 1: buttons normal, default, disabled, hot, pressed.
        const char* captions[] = {"&Normal", "Default", "Disabled", "Hot", "Pressed"};
        TFSButton* buttons[5];
        for (int i = 0; i < 5; ++i) {
            buttons[i] = Place<TFSButton>(form, 10 + i * 100, 10, 90, 28);
            buttons[i]->SetCaption(captions[i]);
        }
        buttons[1]->SetDefault(true);
        buttons[2]->SetEnabled(false);
        // Row 2: edits.
        auto* edit = Place<TFSEdit>(form, 10, 50, 120, 26);
        edit->SetText("Plain edit");
        auto* editOff = Place<TFSEdit>(form, 140, 50, 120, 26);
        editOff->SetText("Disabled");
        editOff->SetEnabled(false);
        auto* spin = Place<TFSSpinEdit>(form, 270, 50, 100, 26);
        auto* mask = Place<TFSMaskEdit>(form, 380, 50, 130, 26);
        mask->SetEditMask("!99/99/00;1;_");
        // Row 3: check boxes.
        auto* check = Place<TFSCheckBox>(form, 10, 90, 120, 20);
        check->SetCaption("&Check me");
        auto* checked = Place<TFSCheckBox>(form, 140, 90, 120, 20);
        checked->SetCaption("Checked");
        checked->SetChecked(true);
        auto* checkOff = Place<TFSCheckBox>(form, 270, 90, 120, 20);
        checkOff->SetCaption("Disabled");
        checkOff->SetEnabled(false);
        auto* browse = Place<TFSButtonEdit>(form, 340, 125, 170, 26);
        browse->SetText("/home/user/video.mp4");
        // Row 4: combos.
        auto* list = Place<TFSComboBox>(form, 10, 125, 150, 26);
        list->SetStyle(csDropDownList);
        auto* drop = Place<TFSComboBox>(form, 170, 125, 150, 26);
        for (TFSComboBox* c : {list, drop})
            for (const char* s : {"Apple", "Apricot", "Banana"})
                c->Items()->Add(s);
        list->SetItemIndex(0);
        // Row 5: speed buttons in a group.
        TFSSkinButton* speed[3];
        for (int i = 0; i < 3; ++i) {
            speed[i] = Place<TFSSkinButton>(form, 10 + i * 80, 170, 75, 28);
            speed[i]->SetSkinName("Button");
            speed[i]->SetCaption(std::string("Group ") + char('1' + i));
            speed[i]->SetExclusive(true);
            speed[i]->SetGroupIndex(1);
        }
        speed[0]->SetDown(true);
        form.Show();
        TPoint o = form.ClientOrigin();
        ASSERT_TRUE(PumpUntil([&] { return form.Showing() && buttons[0]->HandleAllocated(); }));
        Pump(300);
        std::filesystem::create_directories(VC_SCREENS_DIR);
        EXPECT_TRUE(Probe.SavePng(o.X, o.Y, 520, 260, std::string(VC_SCREENS_DIR) + "/buttons-before.png"));
        uint32_t normalFace = Probe.Pixel(o.X + 10 + 45, o.Y + 10 + 3);

        // Drive the form: hover and press buttons, type into the edits, toggle, pick.
        buttons[3]->Perform(CM_MOUSEENTER, 0, 0);
        buttons[4]->Perform(CM_MOUSEENTER, 0, 0);
        PostMessage(buttons[4]->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        PostClick(check->Handle(), 5, 5);
        mask->SetFocus();
        Pump(100);
        for (char c : std::string("120507"))
            PostChar(mask->Handle(), c, c);
        spin->SetFocus();
        Pump(100);
        PostChar(spin->Handle(), VK_UP, 0);
        PostChar(spin->Handle(), VK_UP, 0);
        PostClick(reinterpret_cast<HWND>(speed[2]->Parent()->Handle()), 10 + 2 * 80 + 5, 175);
        list->SetFocus();
        Pump(100);
        PostChar(list->Handle(), 'B', 'b');
        edit->SetFocus();
        bool driven = PumpUntil([&] {
            return check->Checked() && mask->EditText() == "12/05/07" && spin->Value() == 2 &&
                   list->ItemIndex() == 2 && speed[2]->Down();
        });
        Pump(300);
        EXPECT_TRUE(Probe.SavePng(o.X, o.Y, 520, 260, std::string(VC_SCREENS_DIR) + "/buttons-after.png"));
        EXPECT_TRUE(driven) << "check " << check->Checked() << " mask " << mask->EditText() << " spin "
                            << spin->Value() << " list " << list->ItemIndex() << " speed "
                            << speed[2]->Down();
        EXPECT_FALSE(speed[0]->Down()) << "the group released the first speed button";
        EXPECT_TRUE(buttons[4]->Pressed());
        EXPECT_NE(Probe.Pixel(o.X + 410 + 45, o.Y + 10 + 3), normalFace) << "the pressed face differs";
        PostMessage(buttons[4]->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        Pump(50);
        form.Hide();
    }
}

// The dropped list of an edit combo in the extended interface, walked by real keys: Down opens
// it, Down moves, Return picks.
TEST_F(ButtonsScreen, ADroppedComboListFollowsDownAndReturn) {
    TForm form(nullptr);
    Stage(form, 100, 100, 300, 200);
    auto* combo = Place<TFSComboBox>(form, 10, 10, 200, 26);
    for (const char* s : {"MP4 video", "AVI video", "Audio only"})
        combo->Items()->Add(s);
    combo->SetExtendedUI(true);
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form.Handle()) != 0; }));
    ASSERT_TRUE(ClickAt(combo, 20, 10));
    ASSERT_TRUE(PumpUntil([&] { return combo->Focused() || GetFocus() == combo->EditHandle(); }));
    ASSERT_TRUE(RunTool({"xdotool", "key", "Down"}));
    ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
    ASSERT_TRUE(RunTool({"xdotool", "key", "--delay", "100", "Down", "Down"}));
    ASSERT_TRUE(PumpUntil([&] { return combo->ItemIndex() == 1; })) << combo->ItemIndex();
    EXPECT_TRUE(combo->DroppedDown()) << "moving in the list keeps it open";
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    EXPECT_TRUE(PumpUntil([&] { return !combo->DroppedDown(); }));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->GetText(), "AVI video");
}

// A form whose focused button goes away while another is (or becomes) the default one, as a
// batch window ends: Pause held the focus and is disabled or hidden, Cancel turns into Close.
// Real keys then press Close as a click would: Return and the keypad's Enter for the default
// button, also from a check box the focus moved on to, Space for the button it moved on to.
namespace {
struct TLostFocusCase {
    const char* Name;
    bool Hide;         // Pause hidden instead of disabled
    bool DefaultFirst; // Close made the default before Pause goes
    bool CheckBoxNext; // a check box is the next stop after Pause
    const char* Key;
};
void PrintTo(const TLostFocusCase& C, std::ostream* Os) {
    *Os << C.Name;
}
struct TClickCount {
    int Count = 0;
    void Click(TObject*) { ++Count; }
};
} // namespace

class ButtonsLostFocus : public ControlsScreenTest, public ::testing::WithParamInterface<TLostFocusCase> {};

TEST_P(ButtonsLostFocus, TheKeyPressesTheButtonLeftAsTheDefault) {
    const TLostFocusCase& c = GetParam();
    TForm form(nullptr);
    Stage(form, 100, 100, 300, 120);
    auto* pause = Place<TFSButton>(form, 100, 80, 80, 28);
    pause->SetCaption("&Pause");
    auto* close = Place<TFSButton>(form, 190, 80, 80, 28);
    close->SetCaption("&Cancel");
    TFSCheckBox* check = nullptr;
    if (c.CheckBoxNext) {
        check = Place<TFSCheckBox>(form, 10, 40, 120, 20);
        check->SetCaption("Shut down");
        check->SetTabOrder(pause->TabOrder() + 1);
    }
    TClickCount pauses, closes;
    pause->OnClick = MakeEvent<&TClickCount::Click>(&pauses);
    close->OnClick = MakeEvent<&TClickCount::Click>(&closes);
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return form.Showing() && GetActiveWindow() == form.Handle(); }));
    ASSERT_TRUE(ClickAt(pause, 40, 14));
    ASSERT_TRUE(PumpUntil([&] { return pauses.Count == 1 && pause->Focused(); }));
    auto lose = [&] {
        if (c.Hide)
            pause->SetVisible(false);
        else
            pause->SetEnabled(false);
    };
    if (!c.DefaultFirst) lose();
    close->SetCaption("Close");
    close->SetModalResult(mrOk);
    close->SetDefault(true);
    if (c.DefaultFirst) lose();
    Pump(100);
    EXPECT_FALSE(pause->Focused());
    if (check)
        EXPECT_TRUE(check->Focused()) << "the focus went on to the next stop";
    else
        EXPECT_TRUE(close->Focused()) << "the focus went on to the next button";
    ASSERT_TRUE(RunTool({"xdotool", "key", c.Key}));
    EXPECT_TRUE(PumpUntil([&] { return closes.Count == 1; })) << c.Key << " pressed nothing";
    EXPECT_EQ(form.ModalResult(), mrOk);
    Pump(100);
    EXPECT_EQ(closes.Count, 1);
    EXPECT_EQ(pauses.Count, 1) << "the gone button took nothing";
    if (check) EXPECT_FALSE(check->Checked());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ButtonsLostFocus,
    ::testing::Values(TLostFocusCase{"DisabledReturn", false, false, false, "Return"},
                      TLostFocusCase{"DisabledKeypadEnter", false, false, false, "KP_Enter"},
                      TLostFocusCase{"DisabledSpace", false, false, false, "space"},
                      TLostFocusCase{"DisabledAfterDefaultReturn", false, true, false, "Return"},
                      TLostFocusCase{"DisabledCheckBoxNextReturn", false, false, true, "Return"},
                      TLostFocusCase{"HiddenReturn", true, false, false, "Return"},
                      TLostFocusCase{"HiddenKeypadEnter", true, true, false, "KP_Enter"},
                      TLostFocusCase{"HiddenCheckBoxNextKeypadEnter", true, false, true, "KP_Enter"},
                      TLostFocusCase{"HiddenSpace", true, false, false, "space"}),
    [](const ::testing::TestParamInfo<TLostFocusCase>& i) { return std::string(i.param.Name); });
