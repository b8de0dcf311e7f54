// On the real display (a private Xvfb, with openbox or no window manager): what a modal form
// tells the window manager about its owner, and where it stands when it appears.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "skin/SkinEngine.h"
#include "skin/SkinForm.h"
#include "tests/common/PrivateDisplay.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/common/WindowManager.h"
#include "vcl/Application.h"
#include "vcl/Screen.h"
#include "win/WinSystem.h"

// Xlib's side (ScreenPixel.cpp).
unsigned long TransientForOf(unsigned long Win);
void* WatchStructure(unsigned long Win);
bool PlaceWhenMapped(void* Watch, int& X, int& Y);
void EndWatch(void* Watch);

namespace {

class TBehaviourForm : public TSkinForm {
    VC_CLASS(TBehaviourForm, TSkinForm)
public:
    explicit TBehaviourForm(TComponent* Owner) : TSkinForm(Owner) {}
};

} // namespace

VC_PUBLISH(TBehaviourForm) {}

namespace {

enum class TManager { None, Openbox };

class FormBehaviourScreen : public ::testing::Test {
protected:
    void Start(TManager Manager) {
        Display.emplace();
        ASSERT_TRUE(Display->Ok()) << "a private Xvfb could not be started";
        if (Manager == TManager::Openbox) {
            Wm.emplace();
            ASSERT_TRUE(Wm->Ok()) << "openbox did not start";
        }
        ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        ASSERT_TRUE(SkinEngine->LoadSkinFile("SkinForm"));
        Started = true;
    }
    void TearDown() override {
        if (Started) {
            Application->ModalPopupMode = pmNone;
            FinalizeSkinEngine();
            AppShutdown();
        }
        Wm.reset();
        Display.reset();
    }
    static TBehaviourForm* ShownForm(TComponent* Owner, const std::string& Caption, int Left, int Top) {
        auto* f = new TBehaviourForm(Owner);
        f->SetBounds(Left, Top, 400, 300);
        f->SetCaption(Caption);
        f->AfterConstruction();
        f->Show();
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(f->Handle()) != 0; }));
        return f;
    }
    // Shows the form modally until another client saw it mapped; its place then.
    static std::optional<TPoint> PlaceWhenShown(TCustomForm* Form, const std::function<void()>& Then = {}) {
        std::optional<TPoint> place;
        void* watch = WatchStructure(WinNativeWindow(Form->Handle()));
        ShowModalWith(Form, [&] {
            int x = 0, y = 0;
            if (PumpUntil([&] { return PlaceWhenMapped(watch, x, y); })) place = TPoint{x, y};
            if (Then) Then();
            Form->SetModalResult(mrOk);
        });
        EndWatch(watch);
        return place;
    }
    std::optional<TPrivateDisplay> Display;
    std::optional<TWindowManager> Wm;
    bool Started = false;
};

// A modal form whose owner is a form belongs to that form (the manager keeps it above that one),
// whatever window was active when it was made; only when the application and the form both
// leave the choice to the framework (pmAuto) does the active form own it.
TEST_F(FormBehaviourScreen, AModalFormBelongsToItsOwnersFormUnlessBothModesAreAuto) {
    for (TManager manager : {TManager::None, TManager::Openbox}) {
        SCOPED_TRACE(manager == TManager::None ? "no window manager" : "openbox");
        ASSERT_NO_FATAL_FAILURE(Start(manager));
        TBehaviourForm* owner = ShownForm(Application, "Owner", 60, 60);
        TBehaviourForm* active = ShownForm(Application, "Active", 600, 300);
        struct TCase {
            TPopupMode AppMode, FormMode;
            TBehaviourForm* Want;
        };
        const TCase cases[] = {
            {pmNone, pmAuto, owner},
            {pmNone, pmNone, owner},
            {pmAuto, pmNone, owner},
            {pmAuto, pmAuto, active},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.AppMode) + "/" + std::to_string(c.FormMode));
            SetActiveWindow(active->Handle());
            ASSERT_TRUE(PumpUntil([&] { return Screen->ActiveForm() == active; }));
            Application->ModalPopupMode = c.AppMode;
            auto* modal = new TBehaviourForm(owner);
            modal->SetBounds(200, 200, 240, 160);
            modal->SetPopupMode(c.FormMode);
            modal->AfterConstruction();
            modal->HandleNeeded(); // made while the other form is active
            // What the manager reads once the form is on the screen.
            unsigned long transient = 0;
            ASSERT_TRUE(PlaceWhenShown(modal, [&] {
                transient = TransientForOf(WinNativeWindow(modal->Handle()));
            })) << "never shown; " << WindowManagerState();
            EXPECT_EQ(transient, WinNativeWindow(c.Want->Handle()))
                << "owner " << WinNativeWindow(owner->Handle()) << ", active "
                << WinNativeWindow(active->Handle());
            delete modal;
        }
        delete active;
        delete owner;
        TearDown();
        Started = false;
    }
}

// A modal form placed partly off the screen (its owner near the corner) is moved onto the work
// area before it appears, so it is never seen off the screen and then jumping.
TEST_F(FormBehaviourScreen, AModalFormOffTheScreenIsOnItWhenItAppears) {
    ASSERT_NO_FATAL_FAILURE(Start(TManager::None));
    TBehaviourForm* owner = ShownForm(Application, "Owner", 860, 700);
    auto* modal = new TBehaviourForm(owner);
    modal->SetBounds(1100, 900, 300, 200);
    modal->SetCaption("Modal");
    modal->AfterConstruction();
    ASSERT_TRUE(modal->ShowAnimate) << "the case is the form that fades in";
    modal->HandleNeeded();
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    const std::optional<TPoint> place = PlaceWhenShown(modal);
    ASSERT_TRUE(place) << "never shown";
    EXPECT_LE(place->X + 300, work.Right) << "shown at " << place->X << "," << place->Y;
    EXPECT_LE(place->Y + modal->Height(), work.Bottom) << "shown at " << place->X << "," << place->Y;
    delete modal;
    delete owner;
}

} // namespace
