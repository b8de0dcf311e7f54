// The list view with a button column: hits by position, presses that do not select, releases
// elsewhere, the state flip with its veto, and the buttons' pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListViewFixture.h"
#include "controls/FSRadioListView.h"

namespace {
class RadioListViewTest : public SkinnedFormTest {
protected:
    TFSRadioListView* MakeView() {
        auto* rv = new TFSRadioListView(Form);
        rv->SetParent(Form);
        rv->SetBounds(0, 0, 400, 300);
        rv->SetViewStyle(vsReport);
        for (const char* c : {"Clip", "Buttons"}) {
            TFSListColumn* col = rv->Columns()->Add();
            col->SetCaption(c);
            col->SetWidth(150);
        }
        for (int i = 0; i < 3; ++i) {
            TFSRadioListItem* it = rv->Items()->Add();
            it->SetCaption("clip" + std::to_string(i));
            it->SubItems()->Add("");
        }
        rv->SetButtonColumnIdx(1);
        rv->SetFavoriteSkin("ProgressBar");
        rv->OnListButtonClick = MakeEvent<&RadioListViewTest::Clicked>(this);
        rv->OnListButtonStateChanging = MakeEvent<&RadioListViewTest::Changing>(this);
        rv->OnListButtonStateChanged = MakeEvent<&RadioListViewTest::Changed>(this);
        return rv;
    }
    TPoint At(TFSRadioListView* Rv, int Row, int Dx) {
        TRect cell = Rv->SubItemRect(Row, 1, LVIR_BOUNDS);
        return {cell.Left + Dx, (cell.Top + cell.Bottom) / 2};
    }
    static void Press(TFSRadioListView* Rv, TPoint P, UINT Msg) {
        SendMessage(Rv->Handle(), Msg, Msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(P.X, P.Y));
    }

public:
    std::vector<std::string> Log;
    bool Allow = true;
    void Clicked(TFSRadioListView*, TFSRadioListItem* Item, const TFSRadioListButton& B) {
        Log.push_back("click " + Item->Caption() + " " + std::to_string(B.Kind));
    }
    void Changing(TFSRadioListView*, TFSRadioListItem*, const TFSRadioListButton& B, TRadioButtonState,
                  bool& A) {
        Log.push_back("changing " + std::to_string(B.Kind));
        A = Allow;
    }
    void Changed(TFSRadioListView*, TFSRadioListItem*, const TFSRadioListButton& B) {
        Log.push_back("changed " + std::to_string(B.Kind) + " " + std::to_string(B.State));
    }
};
} // namespace

TEST_F(RadioListViewTest, ButtonsAreHitByPositionAndDoNotSelect) {
    TFSRadioListView* rv = MakeView();
    for (int dx : {8, 28, 48}) {
        Press(rv, At(rv, 1, dx), WM_LBUTTONDOWN);
        Press(rv, At(rv, 1, dx), WM_LBUTTONUP);
    }
    EXPECT_EQ(Log, (std::vector<std::string>{"click clip1 0", "click clip1 1", "click clip1 2"}))
        << "buttons without a skin still have their 16-pixel places";
    EXPECT_EQ(rv->ItemIndex(), -1) << "a press on a button does not select";
    Press(rv, At(rv, 2, 100), WM_LBUTTONDOWN);
    Press(rv, At(rv, 2, 100), WM_LBUTTONUP);
    EXPECT_EQ(rv->ItemIndex(), 2) << "a press beside the buttons selects";
    Log.clear();
    Press(rv, At(rv, 0, 8), WM_LBUTTONDOWN);
    Press(rv, At(rv, 0, 100), WM_LBUTTONUP);
    EXPECT_TRUE(Log.empty()) << "released elsewhere: nothing fires";
    EXPECT_TRUE(rv->Items()->Items(0)->Buttons(0).Down);
}

TEST_F(RadioListViewTest, SpinStateFlipsUnlessRefused) {
    TFSRadioListView* rv = MakeView();
    rv->SetButtonSpinState(true);
    auto click = [&](int Dx) {
        Press(rv, At(rv, 0, Dx), WM_LBUTTONDOWN);
        Press(rv, At(rv, 0, Dx), WM_LBUTTONUP);
    };
    click(28);
    EXPECT_EQ(rv->Items()->Items(0)->Buttons(1).State, rbsRunning);
    Allow = false;
    click(28);
    EXPECT_EQ(rv->Items()->Items(0)->Buttons(1).State, rbsRunning);
    EXPECT_EQ(Log, (std::vector<std::string>{"changing 1", "changed 1 1", "click clip0 1", "changing 1",
                                             "click clip0 1"}));
}
