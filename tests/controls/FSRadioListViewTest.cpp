// The list view with a button column: hits by position, presses that do not select, releases
// elsewhere, the state flip with its veto, and the buttons' pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ListViewFixture.h"
#include "controls/FSRadioListView.h"
#include "skin/SkinAnimator.h"
#include "skin/SkinItem.h"
#include "tests/common/EventWait.h"
#include "tests/skin/SkinTestUtil.h"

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

namespace {
std::atomic<DWORD> GNow{0};
DWORD ManualClock() {
    return GNow.load();
}
} // namespace

// A button skin with a frame strip steps through it on the animators' clock; a button whose
// animated flag is off keeps the first frame.
TEST_F(RadioListViewTest, AnimatedButtonsStepThroughTheirFrameStrip) {
    // The Default skin with one more file: three 16 x 16 frames stacked, red, green, blue.
    TTempSkin skin;
    std::filesystem::copy(std::string(VC_PROGRAM_DIR) + "/Skin/Default", skin.Dir,
                          std::filesystem::copy_options::recursive);
    skin.WritePng("strip.png", 16, 48, [](int, int y) -> uint32_t {
        return y < 16 ? 0xFFFF0000u : y < 32 ? 0xFF00FF00u : 0xFF0000FFu;
    });
    skin.Write("Strip.xml", SkinXml(R"(<Item name="Strip"><Graphic Name="strip.png"/><Part>
        <State Left="0" Top="0" Width="16" Height="16">
        <Animation FrameCount="3" FrameDelay="100" Arrange="Vertical"/></State></Part></Item>)"));
    SkinEngine->SetSkinFolder(skin.Dir);
    for (const char* f : {"Controls", "Pictures", "SkinForm", "Strip"})
        ASSERT_TRUE(SkinEngine->LoadSkinFile(f));

    GNow = 0;
    SetSkinTickSource(&ManualClock);
    const uint32_t tickMs = TSkinAnimatorThread::TickMs;
    TSkinAnimatorThread::TickMs = 5;
    TFSRadioListView* rv = MakeView();
    rv->SetFavoriteSkin("Strip");
    rv->SetPlaySkin("Strip");
    for (int i = 0; i < 3; ++i)
        rv->Items()->Items(i)->Buttons(1).Animated = false;
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(rv->ClientWidth(), rv->ClientHeight());
    auto button = [&](int Kind) {
        rv->Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
        TPoint p = At(rv, 0, Kind * 20 + 8);
        return reinterpret_cast<uint32_t*>(b.ScanLine(p.Y))[p.X] & 0xFFFFFF;
    };
    EXPECT_EQ(button(0), 0xFF0000u) << "the strip starts on its first frame";
    for (uint32_t next : {0x00FF00u, 0x0000FFu, 0xFF0000u}) {
        GNow += 100;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventWaitSeconds);
        uint32_t seen = button(0);
        while (seen != next && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            seen = button(0);
        }
        ASSERT_EQ(seen, next) << "one frame further per frame delay of the clock";
        EXPECT_EQ(button(1), 0xFF0000u) << "a button that is not animated keeps frame 0";
    }
    delete rv;
    ShutdownSkinAnimatorThread();
    TSkinAnimatorThread::TickMs = tickMs;
    SetSkinTickSource(nullptr);
}
