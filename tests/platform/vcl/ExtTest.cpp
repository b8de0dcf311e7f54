#include <string>
#include <vector>

#include "VclFixture.h"
#include "vcl/ActnList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace {
struct TSink {
    int Ticks = 0, Executes = 0, Updates = 0;
    std::vector<std::string> Log;
    void Tick(TObject*) { ++Ticks; }
    void Execute(TObject*) { ++Executes; }
    void Update(TBasicAction* A, bool& Handled) {
        ++Updates;
        static_cast<TCustomAction*>(A)->SetEnabled(true);
        Handled = true;
    }
    void NotDone(TObject*, bool& Done) { Done = false; }
    void DragOver(TObject*, TObject* Source, int, int, TDragState State, bool& Accept) {
        Accept = Source != nullptr;
        if (State == dsDragEnter) Log.push_back("enter");
    }
    void DragDrop(TObject* Sender, TObject* Source, int X, int Y) {
        Log.push_back("drop " + static_cast<TComponent*>(Source)->Name() + " on " +
                      static_cast<TComponent*>(Sender)->Name() + " at " + std::to_string(X) + "," +
                      std::to_string(Y));
    }
    void EndDrag(TObject*, TObject* Target, int, int) {
        Log.push_back(std::string("end ") + (Target ? static_cast<TComponent*>(Target)->Name() : "none"));
    }
};

class THintTarget : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int HintShows = 0;
    void WndProc(TMessage& M) override {
        if (M.Msg == CM_HINTSHOW) {
            ++HintShows;
            reinterpret_cast<THintInfo*>(M.LParam)->HintStr += "!";
        }
        TGraphicControl::WndProc(M);
    }
};
} // namespace

TEST_F(VclTest, TimerTicksWithTheClock) {
    TSink sink;
    TTimer timer(nullptr);
    timer.SetInterval(100);
    timer.SetOnTimer(MakeEvent<&TSink::Tick>(&sink));
    VclTestAdvanceClock(99);
    Application->ProcessMessages();
    EXPECT_EQ(sink.Ticks, 0);
    VclTestAdvanceClock(1);
    Application->ProcessMessages();
    EXPECT_EQ(sink.Ticks, 1);
    timer.SetEnabled(false);
    VclTestAdvanceClock(500);
    Application->ProcessMessages();
    EXPECT_EQ(sink.Ticks, 1);
}

TEST_F(VclTest, ActionsDriveTheirControls) {
    TSink sink;
    TForm form(nullptr);
    auto* list = new TActionList(&form);
    auto* save = new TAction(&form);
    save->SetActionList(list);
    save->SetCaption("&Save");
    save->SetOnExecute(MakeEvent<&TSink::Execute>(&sink));
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetAction(save);
    EXPECT_EQ(button->Caption(), "&Save");
    button->Click();
    EXPECT_EQ(sink.Executes, 1);
    save->SetEnabled(false);
    EXPECT_FALSE(button->Enabled());
    save->SetCaption("Store");
    EXPECT_EQ(button->Caption(), "Store");
    button->Click();
    EXPECT_EQ(sink.Executes, 1) << "a disabled action does not run";
    // The list updates its actions while the application is idle.
    list->OnUpdate = MakeEvent<&TSink::Update>(&sink);
    Application->OnIdle = MakeEvent<&TSink::NotDone>(&sink);
    form.Show();
    Application->ProcessMessages();
    Application->HandleMessage();
    EXPECT_GE(sink.Updates, 1);
    EXPECT_TRUE(button->Enabled());
    delete save;
    EXPECT_EQ(button->Action(), nullptr);
}

TEST_F(VclTest, HintShowsAfterThePauseAndHidesWhenTheMouseLeaves) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(100, 100, 200, 100);
    auto* target = new THintTarget(&form);
    target->SetParent(&form);
    target->SetBounds(10, 10, 50, 20);
    target->SetHint("Tip|The long text");
    target->SetShowHint(true);
    form.Show();
    Application->ProcessMessages();
    VclTestMouseMove(115, 115);
    Application->ProcessMessages();
    EXPECT_EQ(Application->Hint, "Tip|The long text");
    EXPECT_EQ(target->HintShows, 0);
    VclTestAdvanceClock(static_cast<uint64_t>(Application->HintPause));
    Application->ProcessMessages();
    EXPECT_EQ(target->HintShows, 1);
    ASSERT_NE(Application->HintWindow(), nullptr);
    EXPECT_EQ(Application->HintWindow()->Caption(), "Tip!") << "the short part, as CM_HINTSHOW left it";
    EXPECT_TRUE(IsWindowVisible(Application->HintWindow()->Handle()));
    VclTestMouseMove(250, 180);
    Application->ProcessMessages();
    EXPECT_FALSE(IsWindowVisible(Application->HintWindow()->Handle()));
}

// A modal box opening while a hint is due takes the hint away, and the window under the box,
// which takes no input, shows none while the mouse moves over it.
TEST_F(VclTest, NoHintComesOverAModalBox) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(100, 100, 200, 100);
    auto* target = new THintTarget(&form);
    target->SetParent(&form);
    target->SetBounds(10, 10, 50, 20);
    target->SetHint("Close");
    target->SetShowHint(true);
    form.Show();
    Application->ProcessMessages();
    VclTestMouseMove(115, 115);
    Application->ProcessMessages();
    // What a modal box does as it starts: the windows under it are disabled.
    Application->ModalStarted();
    EnableWindow(form.Handle(), FALSE);
    VclTestAdvanceClock(static_cast<uint64_t>(Application->HintPause));
    Application->ProcessMessages();
    EXPECT_EQ(target->HintShows, 0) << "the hint due came over the box";
    VclTestMouseMove(117, 116);
    Application->ProcessMessages();
    VclTestAdvanceClock(static_cast<uint64_t>(Application->HintPause));
    Application->ProcessMessages();
    EXPECT_EQ(target->HintShows, 0) << "the window under the box showed a hint";
    EnableWindow(form.Handle(), TRUE);
    Application->ModalFinished();
}

TEST_F(VclTest, DragAndDropBetweenControls) {
    TSink sink;
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 300, 200);
    auto* source = new THintTarget(&form);
    source->SetName("Source");
    source->SetParent(&form);
    source->SetBounds(10, 10, 50, 50);
    source->DragMode = dmAutomatic;
    source->OnEndDrag = MakeEvent<&TSink::EndDrag>(&sink);
    auto* target = new TButton(&form);
    target->SetName("Target");
    target->SetParent(&form);
    target->SetBounds(150, 10, 80, 50);
    target->OnDragOver = MakeEvent<&TSink::DragOver>(&sink);
    target->OnDragDrop = MakeEvent<&TSink::DragDrop>(&sink);
    form.Show();
    Application->ProcessMessages();
    VclTestMouseMove(20, 20);
    VclTestButton(true, 20, 20);
    Application->ProcessMessages();
    EXPECT_EQ(DragControl(), source);
    VclTestMouseMove(100, 30);
    VclTestMouseMove(160, 30);
    VclTestButton(false, 160, 30);
    Application->ProcessMessages();
    EXPECT_EQ(sink.Log, (std::vector<std::string>{"enter", "drop Source on Target at 10,20", "end Target"}));
    EXPECT_EQ(DragControl(), nullptr);
}
