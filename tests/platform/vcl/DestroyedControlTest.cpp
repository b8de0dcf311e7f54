// A control freed while the framework holds it (the hint's control, the control under the mouse,
// capture, a drag, the focus): the timers and mouse messages that follow find nothing of it. Run
// under the sanitizers, a reference kept shows as a use after free.
#include <string>

#include "VclFixture.h"
#include "vcl/Application.h"
#include "vcl/Screen.h"
#include "vcl/StdCtrls.h"

namespace {

class THintedControl : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

enum class THeldAs { HintPending, HintShown, FrameHint, Capture, Drag, Focus };

struct TCase {
    const char* Name;
    THeldAs Held;
};

class DestroyedControl : public VclTest, public ::testing::WithParamInterface<TCase> {};

// The control placed at (10, 10) on a form at (100, 100), with a hint; the form shown.
template <class T> T* HintedChild(TForm& Form) {
    auto* c = new T(&Form);
    c->SetParent(&Form);
    c->SetBounds(10, 10, 60, 24);
    c->SetHint("Tip");
    c->SetShowHint(true);
    return c;
}

void ShowForm(TForm& Form) {
    Form.SetBorderStyle(bsNone);
    Form.SetBounds(100, 100, 200, 100);
    Form.Show();
    Application->ProcessMessages();
}

// The world goes on where the control was: every hint timer comes due, the mouse moves and
// clicks there and elsewhere.
void AfterTheControlWent() {
    VclTestAdvanceClock(static_cast<uint64_t>(Application->HintPause + Application->HintHidePause));
    Application->ProcessMessages();
    VclTestMouseMove(125, 120);
    VclTestButton(false, 125, 120);
    Application->ProcessMessages();
    VclTestMouseMove(250, 250);
    VclTestAdvanceClock(static_cast<uint64_t>(Application->HintPause));
    Application->ProcessMessages();
}

} // namespace

TEST_P(DestroyedControl, IsForgottenByWhatHeldIt) {
    const THeldAs held = GetParam().Held;
    TForm form(nullptr);
    ShowForm(form);
    TControl* gone = nullptr;
    switch (held) {
    case THeldAs::HintPending:
    case THeldAs::HintShown:
        gone = HintedChild<THintedControl>(form);
        VclTestMouseMove(125, 120);
        Application->ProcessMessages();
        ASSERT_EQ(Application->Hint, "Tip");
        if (held == THeldAs::HintShown) {
            VclTestAdvanceClock(static_cast<uint64_t>(Application->HintPause));
            Application->ProcessMessages();
            ASSERT_NE(Application->HintWindow(), nullptr);
            ASSERT_TRUE(IsWindowVisible(Application->HintWindow()->Handle()));
        }
        break;
    case THeldAs::FrameHint: {
        // A window answering for the buttons of its frame is the hint's control itself, and
        // is freed when it closes.
        auto* other = new TForm(nullptr);
        ShowForm(*other);
        other->SetHint("Close");
        other->SetShowHint(true);
        Application->HintMouseMessage(other, TPoint(190, 105), true);
        gone = other;
        break;
    }
    case THeldAs::Capture:
        gone = HintedChild<THintedControl>(form);
        VclTestMouseMove(125, 120);
        VclTestButton(true, 125, 120);
        Application->ProcessMessages();
        ASSERT_EQ(GetCaptureControl(), gone);
        break;
    case THeldAs::Drag:
        gone = HintedChild<THintedControl>(form);
        gone->DragMode = dmAutomatic;
        VclTestMouseMove(125, 120);
        VclTestButton(true, 125, 120);
        VclTestMouseMove(160, 150);
        Application->ProcessMessages();
        ASSERT_EQ(DragControl(), gone);
        break;
    case THeldAs::Focus: {
        auto* button = HintedChild<TButton>(form);
        button->SetFocus();
        Application->ProcessMessages();
        ASSERT_EQ(Screen->ActiveControl(), button);
        gone = button;
        break;
    }
    }
    delete gone;
    AfterTheControlWent();
    EXPECT_NE(GetCaptureControl(), gone);
    EXPECT_NE(DragControl(), gone);
    EXPECT_NE(Screen->ActiveControl(), gone);
    EXPECT_NE(form.ActiveControl(), gone);
    EXPECT_NE(form.FocusedControl(), gone);
    if (Application->HintWindow() && Application->HintWindow()->HandleAllocated())
        EXPECT_FALSE(IsWindowVisible(Application->HintWindow()->Handle())) << "a hint of the freed control";
}

INSTANTIATE_TEST_SUITE_P(Held, DestroyedControl,
                         ::testing::Values(TCase{"HintPending", THeldAs::HintPending},
                                           TCase{"HintShown", THeldAs::HintShown},
                                           TCase{"FrameHint", THeldAs::FrameHint},
                                           TCase{"Capture", THeldAs::Capture}, TCase{"Drag", THeldAs::Drag},
                                           TCase{"Focus", THeldAs::Focus}),
                         [](const auto& Info) { return std::string(Info.param.Name); });
