#include "VclFixture.h"
#include "rtl/Classes.h"
#include "vcl/StdCtrls.h"

namespace {
class TStreamedForm : public TForm {
    VC_CLASS(TStreamedForm, TForm)
public:
    explicit TStreamedForm(TComponent* AOwner) : TForm(AOwner) {}
    TButton* OkButton = nullptr;
    int Clicks = 0;
    void OkClick(TObject*) { ++Clicks; }
};

class TMissingForm : public TForm {
    VC_CLASS(TMissingForm, TForm)
public:
    explicit TMissingForm(TComponent* AOwner) : TForm(AOwner) {}
};

TMemoryStream* GStream = nullptr;

bool LoadStreamed(TComponent* Instance, const TClassInfo* Class) {
    if (Class != TStreamedForm::StaticClassInfo() || !GStream) return false;
    GStream->SetPosition(0);
    ReadFormStream(*GStream, Instance);
    return true;
}
} // namespace

VC_PUBLISH(TStreamedForm) {
    P.Field("OkButton", &TStreamedForm::OkButton);
    P.Method<&TStreamedForm::OkClick>("OkClick");
}
VC_PUBLISH(TMissingForm) {}

namespace {
std::string FocusedName() {
    TWinControl* f = Screen->ActiveForm() ? Screen->ActiveForm()->ActiveControl() : nullptr;
    return f ? f->Name() : std::string("(none)");
}
} // namespace

TEST_F(VclTest, FormsComeFromTheirStreamsScaledToTheScreen) {
    RegisterClasses({TButton::StaticClassInfo(), TStreamedForm::StaticClassInfo()});
    TMemoryStream stream;
    {
        // Designed at 120 pixels per inch.
        TStreamedForm design(nullptr);
        design.SetName("StreamedForm");
        design.SetBorderStyle(bsNone);
        design.SetBounds(0, 0, 400, 300);
        design.SetPixelsPerInch(120);
        design.SetCaption("Streamed");
        auto* b = new TButton(&design);
        b->SetName("OkButton");
        b->SetParent(&design);
        b->SetBounds(120, 60, 100, 30);
        b->SetCaption("OK");
        b->SetDefault(true);
        b->OnClick = MakeEvent<&TStreamedForm::OkClick>(&design);
        TWriter w(&stream);
        w.WriteRootComponent(&design);
    }
    GStream = &stream;
    RegisterFormLoader(&LoadStreamed);
    TStreamedForm* f = CreateForm<TStreamedForm>(nullptr);
    ASSERT_NE(f->OkButton, nullptr);
    EXPECT_EQ(f->Caption(), "Streamed");
    EXPECT_EQ(f->OkButton->Parent(), f);
    EXPECT_TRUE(f->OkButton->Default());
    EXPECT_EQ(f->OkButton->BoundsRect(), TRect(96, 48, 176, 72)) << "scaled from 120 to 96 pixels per inch";
    EXPECT_EQ(f->Width(), 320);
    EXPECT_EQ(f->PixelsPerInch(), 96);
    f->OkButton->Click();
    EXPECT_EQ(f->Clicks, 1) << "event bound by name to the form's method";
    delete f;
    EXPECT_THROW(CreateForm<TMissingForm>(nullptr), EResNotFound);
    EXPECT_EQ(Screen->FormCount(), 0) << "a form that failed to load is freed";
    UnregisterFormLoader(&LoadStreamed);
    GStream = nullptr;
    UnRegisterClass(TButton::StaticClassInfo());
    UnRegisterClass(TStreamedForm::StaticClassInfo());
}

TEST_F(VclTest, RecreateWndKeepsState) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(10, 10, 200, 100);
    auto* b = new TButton(&form);
    b->SetParent(&form);
    b->SetBounds(5, 6, 70, 20);
    b->SetCaption("Keep");
    form.Show();
    b->SetFocus();
    Application->ProcessMessages();
    HWND before = form.Handle();
    form.SetBorderStyle(bsSingle); // a style change makes a new window
    Application->ProcessMessages();
    EXPECT_NE(form.Handle(), before);
    EXPECT_EQ(b->Caption(), "Keep");
    char text[16] = {};
    GetWindowText(b->Handle(), text, sizeof text);
    EXPECT_STREQ(text, "Keep");
    EXPECT_EQ(b->BoundsRect(), TRect(5, 6, 75, 26));
    EXPECT_TRUE(IsWindowVisible(b->Handle()));
    EXPECT_EQ(GetParent(b->Handle()), form.Handle());
}

namespace {
const TClassInfo* GAncestor = nullptr;
bool LoadFromFile(TComponent* Instance, const TClassInfo* RootAncestor) {
    GAncestor = RootAncestor;
    static_cast<TControl*>(Instance)->SetCaption("from file");
    return true;
}
} // namespace

TEST_F(VclTest, FormFilesReplaceTheStreams) {
    SetFormFileLoader(&LoadFromFile);
    TMissingForm* f = CreateForm<TMissingForm>(nullptr);
    EXPECT_EQ(f->Caption(), "from file") << "no stream needed when the file loader read the form";
    EXPECT_EQ(GAncestor, TForm::StaticClassInfo());
    delete f;
    SetFormFileLoader(nullptr);
}

// Each control's order is applied while its later siblings are still unread: the form's orders
// hold once the whole form is read.
TEST_F(VclTest, TabFollowsTheOrderTheFormGives) {
    RegisterClasses({TButton::StaticClassInfo(), TStreamedForm::StaticClassInfo()});
    TMemoryStream stream;
    {
        TStreamedForm design(nullptr);
        design.SetName("StreamedForm");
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
    GStream = &stream;
    RegisterFormLoader(&LoadStreamed);
    TStreamedForm* f = CreateForm<TStreamedForm>(nullptr);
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
    UnregisterFormLoader(&LoadStreamed);
    GStream = nullptr;
    UnRegisterClass(TButton::StaticClassInfo());
    UnRegisterClass(TStreamedForm::StaticClassInfo());
}
