// Change events: what the program sets under a TProgramSet reaches no handler, while the user's
// keys and clicks (input through the window layer and the message loop) do; a control's change
// event stays out while its own handler runs, so a slider and an edit that set each other cannot
// chase each other; a message loop run inside a handler takes the user's input as new.
#include <algorithm>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "controls/FSEdit.h"
#include "controls/FSSpinEdit.h"
#include "controls/FSTrackBar.h"
#include "vcl/ChangeEvents.h"

namespace {

struct TPair {
    TForm Form{nullptr};
    TFSVideoTrackBar* Bar;
    TFSSpinEdit* Spin;
    TFSEdit* Edit;
    std::vector<std::string> Log;
    int Depth = 0, Deepest = 0;

    TPair() {
        Form.SetBounds(50, 50, 400, 200);
        Bar = new TFSVideoTrackBar(&Form);
        Bar->SetSkinName("VolumeBar");
        Bar->SetBounds(10, 10, 200, 24);
        Bar->SetParent(&Form);
        Spin = new TFSSpinEdit(&Form);
        Spin->SetBounds(220, 10, 70, 26);
        Spin->SetMaxValue(1000);
        Spin->SetParent(&Form);
        Edit = new TFSEdit(&Form);
        Edit->SetBounds(10, 60, 160, 26);
        Edit->SetParent(&Form);
        Bar->OnChanging = MakeEvent<&TPair::BarChanging>(this);
        Bar->OnChange = MakeEvent<&TPair::BarChange>(this);
        Spin->OnChange = MakeEvent<&TPair::SpinChange>(this);
        Spin->OnChanging = MakeEvent<&TPair::SpinChanging>(this);
        Edit->OnChange = MakeEvent<&TPair::EditChange>(this);
        Form.Show();
        Application->ProcessMessages();
    }
    // Each handler notes itself and how deep the handlers are nested.
    struct TEnter {
        TPair& P;
        TEnter(TPair& Pair, const char* Name) : P(Pair) {
            P.Log.push_back(Name);
            P.Deepest = std::max(P.Deepest, ++P.Depth);
        }
        ~TEnter() { --P.Depth; }
    };
    void BarChanging(TObject*) { TEnter e(*this, "bar changing"); }
    void BarChange(TObject*) { TEnter e(*this, "bar change"); }
    void SpinChange(TObject*) { TEnter e(*this, "spin change"); }
    void SpinChanging(TObject*, bool&) { TEnter e(*this, "spin changing"); }
    void EditChange(TObject*) { TEnter e(*this, "edit change"); }
    // A pair that sets each other plainly, with values that never settle: the slider's handler
    // writes a new number into the edit, the edit's handler moves the slider to the other of two
    // places. Past a hundred deep it stops by itself (a chase would go on for ever).
    int Counter = 0;
    void ChasingBar(TObject*) {
        TEnter e(*this, "bar changing");
        if (Depth < 100) Spin->SetValue(++Counter);
    }
    void ChasingSpin(TObject*) {
        TEnter e(*this, "spin change");
        if (Depth < 100) Bar->SetPosition(Counter % 2 ? 10 : 20);
    }
    TPoint BarPoint(int X) const { return Bar->ClientToScreen(TPoint(X, Bar->Height() / 2)); }
};

class ChangeEventsTest : public SkinnedControlTest {};

TEST_F(ChangeEventsTest, AProgramSetReachesNoHandler) {
    TPair p;
    {
        TProgramSet set{p.Bar, p.Spin, p.Edit};
        p.Bar->SetPosition(40);
        p.Spin->SetValue(7);
        p.Spin->SetMaxValue(5); // clamps the value it holds
        p.Edit->SetText("set");
    }
    EXPECT_EQ(p.Bar->Position(), 40);
    EXPECT_EQ(p.Spin->Value(), 5);
    EXPECT_EQ(p.Edit->GetText(), "set");
    EXPECT_TRUE(p.Log.empty()) << p.Log.front();
    // Only the controls named are held: the others' events fire as before.
    {
        TProgramSet set{p.Bar};
        p.Bar->SetPosition(50);
        p.Edit->SetText("other");
    }
    EXPECT_EQ(p.Log, std::vector<std::string>{"edit change"});
}

TEST_F(ChangeEventsTest, TheUsersKeysAndClicksReachTheHandlers) {
    TPair p;
    // The slider holds the keyboard: Right moves it.
    p.Form.SetFocusedGraphic(p.Bar);
    Pump();
    ASSERT_TRUE(p.Bar->KeyboardFocused());
    p.Log.clear(); // the spin edit left puts its text right
    Key(VK_RIGHT);
    EXPECT_EQ(p.Log, (std::vector<std::string>{"bar changing", "bar change"}));
    EXPECT_GT(p.Bar->Position(), 0);
    // A click on its track.
    p.Log.clear();
    const TPoint at = p.BarPoint(150);
    VclTestMouseMove(at.X, at.Y);
    VclTestClick(at.X, at.Y);
    Pump();
    EXPECT_EQ(p.Log, (std::vector<std::string>{"bar changing", "bar change"}));
    // A digit typed in the spin edit and the Up key.
    p.Log.clear();
    p.Spin->SetFocus();
    Pump();
    Key(VK_END);
    Key('4', U'4');
    EXPECT_EQ(p.Log, std::vector<std::string>{"spin change"});
    EXPECT_EQ(p.Spin->Value(), 4);
    p.Log.clear();
    Key(VK_UP);
    EXPECT_EQ(p.Spin->Value(), 5);
    ASSERT_FALSE(p.Log.empty());
    EXPECT_EQ(p.Log.back(), "spin change");
    // A letter typed in the edit.
    p.Log.clear();
    p.Edit->SetFocus();
    Pump();
    p.Log.clear();
    Key('a', U'a');
    EXPECT_EQ(p.Log, std::vector<std::string>{"edit change"});
}

TEST_F(ChangeEventsTest, TwoControlsThatSetEachOtherCannotChase) {
    TPair p;
    p.Bar->OnChanging = MakeEvent<&TPair::ChasingBar>(&p);
    p.Spin->OnChange = MakeEvent<&TPair::ChasingSpin>(&p);
    p.Spin->OnChanging = {};
    p.Form.SetFocusedGraphic(p.Bar);
    Pump();
    Key(VK_RIGHT);
    // The slider's handler wrote the edit; the edit's handler moved the slider, whose own
    // handler was still running: it stays out, and the chain ends there.
    EXPECT_EQ(p.Log, (std::vector<std::string>{"bar changing", "spin change", "bar change"}));
    EXPECT_EQ(p.Deepest, 2);
    // The same from the edit's side.
    p.Log.clear();
    p.Deepest = 0;
    p.Spin->SetFocus();
    Pump();
    Key(VK_UP);
    EXPECT_LE(p.Deepest, 2);
    EXPECT_LE(p.Log.size(), 4u);
}

TEST_F(ChangeEventsTest, AMessageLoopInsideAHandlerTakesNewInput) {
    TPair p;
    int nested = 0;
    struct TPump {
        TPair& P;
        int& Nested;
        bool Once = true;
        void Changing(TObject*) {
            ++Nested;
            if (!Once) return;
            Once = false;
            // A key the user pressed while the handler waits on its loop.
            VclTestKey(VK_RIGHT);
            Application->ProcessMessages();
        }
    } pump{p, nested};
    p.Bar->OnChanging = MakeEvent<&TPump::Changing>(&pump);
    p.Form.SetFocusedGraphic(p.Bar);
    Pump();
    const int before = p.Bar->Position();
    Key(VK_RIGHT);
    EXPECT_EQ(nested, 2) << "the key taken inside the handler reaches it too";
    EXPECT_GT(p.Bar->Position(), before + 1);
    EXPECT_FALSE(ChangeHandlerRunning(&p.Bar->OnChanging));
    EXPECT_FALSE(ProgramSetting(p.Bar));
}

} // namespace
