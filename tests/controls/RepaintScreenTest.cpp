// On a real display: a control's repaint reaches the screen within one turn of the loop, whatever
// the control (windowed or not, opaque or not) and whatever its parent (a form, a panel, a list
// view). The turn is one ProcessMessages with nothing to wait for, as when timers keep the loop
// busy on a slow machine: drawing only into the window's buffer would leave the old picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <poll.h>
#include <string>

#include "vcl/CustomControl.h"
#include "vcl/Forms.h"
#include "vcl/ListView.h"
#include "vcl/Panels.h"

#include "ControlsScreenFixture.h"
#include "tests/common/ScreenTestUtil.h"

namespace {

// Fills itself with one colour.
template <class TBase>
class TSwatch : public TBase {
public:
    explicit TSwatch(TComponent* AOwner, bool Opaque) : TBase(AOwner) {
        if (Opaque)
            this->ControlStyle.Include(csOpaque);
        else
            this->ControlStyle.Exclude(csOpaque);
    }
    TColor Fill = 0x0000FF;

protected:
    void Paint() override {
        this->Canvas()->Brush()->SetColor(Fill);
        this->Canvas()->FillRect(this->ClientRect());
    }
};

enum class TParentKind { Form, Panel, ListView };
enum class TSwatchKind { Graphic, TransparentGraphic, Windowed };

struct TRepaintCase {
    TParentKind Parent;
    TSwatchKind Swatch;
};

// Polls the screen for up to two seconds while the program's loop stands still.
bool SettlesWithoutLoop(const std::function<bool()>& Done) {
    for (int i = 0; i < 400; ++i) {
        if (Done()) return true;
        poll(nullptr, 0, 5);
    }
    return Done();
}

} // namespace

class RepaintScreen : public ControlsScreenTest, public ::testing::WithParamInterface<TRepaintCase> {};

TEST_P(RepaintScreen, ReachesTheScreenInOneTurnOfTheLoop) {
    TForm form(nullptr);
    Stage(form, 120, 120, 300, 200);
    TWinControl* parent = &form;
    switch (GetParam().Parent) {
    case TParentKind::Form:
        break;
    case TParentKind::Panel: {
        auto* p = new TPanel(&form);
        p->SetParent(&form);
        p->SetBounds(10, 10, 280, 180);
        parent = p;
        break;
    }
    case TParentKind::ListView: {
        auto* l = new TListView(&form);
        l->SetParent(&form);
        l->SetBounds(10, 10, 280, 180);
        parent = l;
        break;
    }
    }
    TControl* swatch = nullptr;
    TColor* fill = nullptr;
    if (GetParam().Swatch == TSwatchKind::Windowed) {
        auto* s = new TSwatch<TCustomControl>(&form, true);
        fill = &s->Fill;
        swatch = s;
    } else {
        auto* s = new TSwatch<TGraphicControl>(&form, GetParam().Swatch == TSwatchKind::Graphic);
        fill = &s->Fill;
        swatch = s;
    }
    swatch->SetParent(parent);
    swatch->SetBounds(40, 40, 60, 40);
    form.Show();
    const TPoint c = swatch->ClientToScreen(TPoint{30, 20});
    ASSERT_TRUE(PumpUntil([&] { return Probe.Pixel(c.X, c.Y) == 0xFF0000u; })) << "the first colour shows";
    // Each new colour is on the screen after a single turn, with no wait in between.
    const TColor colours[] = {0x00FF00, 0xFF0000, 0x00FFFF};
    const uint32_t shown[] = {0x00FF00u, 0x0000FFu, 0xFFFF00u};
    for (int i = 0; i < 3; ++i) {
        *fill = colours[i];
        swatch->Invalidate();
        Application->ProcessMessages();
        // The server may answer the probe before it has read our last request: look again
        // without turning the loop, which alone could bring a picture that was held back.
        EXPECT_TRUE(SettlesWithoutLoop([&] { return Probe.Pixel(c.X, c.Y) == shown[i]; }))
            << "repaint " << i << " shows " << std::hex << Probe.Pixel(c.X, c.Y);
    }
    form.Hide();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RepaintScreen,
    ::testing::Values(TRepaintCase{TParentKind::Form, TSwatchKind::Graphic},
                      TRepaintCase{TParentKind::Form, TSwatchKind::Windowed},
                      TRepaintCase{TParentKind::Panel, TSwatchKind::TransparentGraphic},
                      TRepaintCase{TParentKind::Panel, TSwatchKind::Windowed},
                      TRepaintCase{TParentKind::ListView, TSwatchKind::Graphic},
                      TRepaintCase{TParentKind::ListView, TSwatchKind::TransparentGraphic},
                      TRepaintCase{TParentKind::ListView, TSwatchKind::Windowed}));
