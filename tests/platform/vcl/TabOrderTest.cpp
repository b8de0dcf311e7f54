// Tab goes through a form read from its stream in the order the form gives; where it gives none,
// as a reader's eye goes over the window.
#include "VclFixture.h"
#include "rtl/Classes.h"
#include "vcl/ReadingOrder.h"
#include "vcl/StdCtrls.h"

namespace {
class TTabbedForm : public TForm {
    VC_CLASS(TTabbedForm, TForm)
public:
    explicit TTabbedForm(TComponent* AOwner) : TForm(AOwner) {}
};

TMemoryStream* GTabbedStream = nullptr;

bool LoadTabbed(TComponent* Instance, const TClassInfo* Class) {
    if (Class != TTabbedForm::StaticClassInfo() || !GTabbedStream) return false;
    GTabbedStream->SetPosition(0);
    ReadFormStream(*GTabbedStream, Instance);
    return true;
}

std::string FocusedName() {
    TWinControl* f = Screen->ActiveForm() ? Screen->ActiveForm()->ActiveControl() : nullptr;
    return f ? f->Name() : std::string("(none)");
}
} // namespace

VC_PUBLISH(TTabbedForm) {}

TEST(ReadingOrder, LinesFromTopToBottomEachFromLeftToRight) {
    struct TCase {
        const char* Name;
        std::vector<TRect> Bounds; // in the order the controls were made
        std::vector<int> Expected; // indices into Bounds
    } cases[] = {
        {"one line, made right to left",
         {{200, 10, 280, 35}, {100, 10, 180, 35}, {0, 10, 80, 35}},
         {2, 1, 0}},
        {"two lines",
         {{100, 60, 180, 85}, {0, 60, 80, 85}, {100, 10, 180, 35}, {0, 10, 80, 35}},
         {3, 2, 1, 0}},
        {"a button a pixel higher than the edit before it",
         {{0, 520, 400, 545}, {420, 519, 500, 545}, {0, 556, 400, 581}, {420, 555, 500, 581}},
         {0, 1, 2, 3}},
        {"a tall list beside the buttons of its lines",
         {{0, 0, 300, 200}, {320, 150, 400, 175}, {320, 0, 400, 25}},
         {0, 2, 1}},
        {"a tall button beside two lines joins the first",
         {{76, 556, 496, 582}, {836, 520, 948, 582}, {504, 519, 588, 547}, {76, 520, 496, 543}},
         {3, 2, 1, 0}},
    };
    for (const TCase& c : cases) {
        TForm form(nullptr);
        std::vector<TControl*> controls;
        for (const TRect& r : c.Bounds) {
            auto* b = new TButton(&form);
            b->SetParent(&form);
            b->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
            controls.push_back(b);
        }
        std::vector<TControl*> sorted = controls;
        SortByReadingOrder(sorted);
        std::vector<int> order;
        for (TControl* s : sorted)
            order.push_back(
                static_cast<int>(std::find(controls.begin(), controls.end(), s) - controls.begin()));
        EXPECT_EQ(order, c.Expected) << c.Name;
    }
}

// Each control's order is applied while its later siblings are still unread: the form's orders
// hold once the whole form is read.
TEST_F(VclTest, TabFollowsTheOrderTheFormGives) {
    RegisterClasses({TButton::StaticClassInfo(), TTabbedForm::StaticClassInfo()});
    TMemoryStream stream;
    {
        TTabbedForm design(nullptr);
        design.SetName("TabbedForm");
        design.SetBorderStyle(bsNone);
        design.SetBounds(0, 0, 400, 200);
        struct TButtonDef {
            const char* Name;
            TRect Bounds;
            int TabOrder;
        } buttons[] = {{"Start", {300, 150, 380, 175}, 2},
                       {"Add", {10, 10, 90, 35}, 3},
                       {"Remove", {100, 10, 180, 35}, 4},
                       {"Browse", {300, 100, 380, 125}, 1},
                       {"Profile", {10, 100, 90, 125}, 0}};
        std::vector<TButton*> made;
        for (const TButtonDef& d : buttons) {
            auto* b = new TButton(&design);
            b->SetName(d.Name);
            b->SetParent(&design);
            b->SetBounds(d.Bounds.Left, d.Bounds.Top, d.Bounds.Right - d.Bounds.Left,
                         d.Bounds.Bottom - d.Bounds.Top);
            made.push_back(b);
        }
        for (int order = 0; order < static_cast<int>(made.size()); ++order)
            for (size_t i = 0; i < made.size(); ++i)
                if (buttons[i].TabOrder == order) made[i]->SetTabOrder(order);
        TWriter w(&stream);
        w.WriteRootComponent(&design);
    }
    GTabbedStream = &stream;
    RegisterFormLoader(&LoadTabbed);
    TTabbedForm* f = CreateForm<TTabbedForm>(nullptr);
    f->Show();
    Application->ProcessMessages();
    std::vector<std::string> seen{FocusedName()};
    for (int i = 0; i < 5; ++i) {
        VclTestKey(VK_TAB);
        Application->ProcessMessages();
        seen.push_back(FocusedName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Profile", "Browse", "Start", "Add", "Remove", "Profile"}));
    delete f;
    UnregisterFormLoader(&LoadTabbed);
    GTabbedStream = nullptr;
    UnRegisterClass(TButton::StaticClassInfo());
    UnRegisterClass(TTabbedForm::StaticClassInfo());
}
