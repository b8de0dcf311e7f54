#include <string>
#include <vector>

#include "VclFixture.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace {
std::vector<std::string>* GFreed = nullptr;

class TTracked : public TWinControl {
public:
    using TWinControl::TWinControl;
    ~TTracked() override {
        if (GFreed) GFreed->push_back(Name());
    }
};

class TGraphicTracked : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    ~TGraphicTracked() override {
        if (GFreed) GFreed->push_back(Name());
    }
};

// Records the messages a control gets through its replaceable window procedure.
struct TSpy {
    TControl* Control = nullptr;
    TWndMethod Old;
    std::vector<std::pair<std::string, UINT>>* Log = nullptr;
    std::vector<UINT> Only;
    void Proc(TMessage& M) {
        if (std::find(Only.begin(), Only.end(), M.Msg) != Only.end())
            Log->push_back({Control->Name(), M.Msg});
        Old(M);
    }
    void Attach(TControl* C, std::vector<std::pair<std::string, UINT>>* L, std::vector<UINT> O) {
        Control = C;
        Log = L;
        Only = std::move(O);
        Old = C->WindowProc;
        C->WindowProc = MakeEvent<&TSpy::Proc>(this);
    }
};

class TRedBox : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Paints = 0;

protected:
    void Paint() override {
        ++Paints;
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(ClientRect());
    }
};
} // namespace

TEST_F(VclTest, OwnerFreesInReverseOrderAndNotificationsClearReferences) {
    std::vector<std::string> freed;
    GFreed = &freed;
    auto* form = new TForm(nullptr);
    auto* a = new TTracked(form);
    a->SetName("A");
    auto* b = new TGraphicTracked(form);
    b->SetName("B");
    auto* c = new TTracked(form);
    c->SetName("C");
    // Parented elsewhere than their owner: the owner's order still holds.
    a->SetParent(form);
    b->SetParent(c);
    c->SetParent(form);
    auto* menu = new TPopupMenu(form);
    a->SetPopupMenu(menu);
    form->SetActiveControl(c);
    delete menu;
    EXPECT_EQ(a->PopupMenu(), nullptr) << "free notification clears the reference";
    delete c; // frees its child B too
    EXPECT_EQ(form->ActiveControl(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"C", "B"}), freed);
    freed.clear();
    auto* d = new TTracked(form);
    d->SetName("D");
    auto* e = new TGraphicTracked(form);
    e->SetName("E");
    e->SetParent(d);
    d->SetParent(form);
    delete form;
    EXPECT_EQ((std::vector<std::string>{"E", "D", "A"}), freed) << "last created first";
    GFreed = nullptr;
}

TEST_F(VclTest, AlignmentAndAnchorsFollowResizes) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(10, 10, 400, 300);
    form.HandleNeeded();
    auto make = [&](TAlign a, int w, int h) {
        auto* c = new TTracked(&form);
        c->SetBounds(0, 0, w, h);
        c->SetParent(&form);
        c->SetAlign(a);
        return c;
    };
    TControl* top = make(alTop, 10, 30);
    TControl* bottom = make(alBottom, 10, 20);
    TControl* left = make(alLeft, 40, 10);
    TControl* right = make(alRight, 50, 10);
    TControl* client = make(alClient, 1, 1);
    auto* anchored = new TGraphicTracked(&form);
    anchored->SetParent(&form);
    anchored->SetBounds(300, 250, 60, 20); // 40 from the right, 30 from the bottom
    anchored->SetAnchors({akRight, akBottom});
    auto* stretched = new TGraphicTracked(&form);
    stretched->SetParent(&form);
    stretched->SetBounds(100, 100, 200, 10); // 100 from the right
    stretched->SetAnchors({akLeft, akTop, akRight});
    form.SetBorderWidth(2);
    form.SetBorderWidth(0);

    struct TCase {
        int W, H;
    };
    for (TCase k : {TCase{400, 300}, TCase{600, 500}, TCase{300, 200}}) {
        form.SetClientSize(k.W, k.H);
        ASSERT_EQ(form.ClientWidth(), k.W);
        EXPECT_EQ(top->BoundsRect(), TRect(0, 0, k.W, 30));
        EXPECT_EQ(bottom->BoundsRect(), TRect(0, k.H - 20, k.W, k.H));
        EXPECT_EQ(left->BoundsRect(), TRect(0, 30, 40, k.H - 20));
        EXPECT_EQ(right->BoundsRect(), TRect(k.W - 50, 30, k.W, k.H - 20));
        EXPECT_EQ(client->BoundsRect(), TRect(40, 30, k.W - 50, k.H - 20));
        EXPECT_EQ(anchored->BoundsRect(), TRect(k.W - 100, k.H - 50, k.W - 40, k.H - 30)) << k.W;
        EXPECT_EQ(stretched->BoundsRect(), TRect(100, 100, k.W - 100, 110)) << k.W;
    }
    form.Padding()->SetLeft(5);
    EXPECT_EQ(top->Left(), 5) << "padding narrows the aligned area";
    top->Constraints()->SetMaxHeight(12);
    EXPECT_EQ(top->Height(), 12);
}

TEST_F(VclTest, NotificationsReachChildrenInOrder) {
    // The spies and their log outlive the form: its controls still send messages as they go.
    std::vector<std::pair<std::string, UINT>> log;
    TSpy s1, s2, s3, s4;
    TForm form(nullptr);
    auto* panel = new TTracked(&form);
    panel->SetName("Panel");
    panel->SetParent(&form);
    auto* inner = new TTracked(&form);
    inner->SetName("Inner");
    inner->SetParent(panel);
    auto* label = new TGraphicTracked(&form);
    label->SetName("Label");
    label->SetParent(panel);
    auto* own = new TGraphicTracked(&form);
    own->SetName("Own");
    own->SetParent(panel);
    own->SetColor(clLime); // not following the parent any more
    std::vector<UINT> only{CM_ENABLEDCHANGED,     CM_FONTCHANGED, CM_PARENTFONTCHANGED, CM_COLORCHANGED,
                           CM_PARENTCOLORCHANGED, CM_TEXTCHANGED, CM_VISIBLECHANGED,    CM_SYSCOLORCHANGE};
    s1.Attach(panel, &log, only);
    s2.Attach(inner, &log, only);
    s3.Attach(label, &log, only);
    s4.Attach(own, &log, only);
    using L = std::vector<std::pair<std::string, UINT>>;

    panel->Font()->SetSize(14);
    EXPECT_EQ(log, (L{{"Panel", CM_FONTCHANGED},
                      {"Label", CM_PARENTFONTCHANGED},
                      {"Label", CM_FONTCHANGED},
                      {"Own", CM_PARENTFONTCHANGED},
                      {"Own", CM_FONTCHANGED},
                      {"Inner", CM_PARENTFONTCHANGED},
                      {"Inner", CM_FONTCHANGED}}))
        << "font: the control, then each child takes it over";
    EXPECT_EQ(label->Font()->Size(), 14);
    EXPECT_TRUE(label->ParentFont());
    log.clear();

    panel->SetColor(clBlue);
    EXPECT_EQ(label->Color(), clBlue);
    EXPECT_EQ(inner->Color(), clBlue);
    EXPECT_EQ(own->Color(), clLime);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], (std::pair<std::string, UINT>{"Panel", CM_COLORCHANGED}));
    EXPECT_EQ(log[1], (std::pair<std::string, UINT>{"Label", CM_PARENTCOLORCHANGED}));
    EXPECT_EQ(log[2], (std::pair<std::string, UINT>{"Label", CM_COLORCHANGED}));
    log.clear();

    panel->SetEnabled(false);
    panel->SetCaption("x");
    panel->Perform(CM_SYSCOLORCHANGE);
    EXPECT_EQ(log, (L{{"Panel", CM_ENABLEDCHANGED},
                      {"Panel", CM_TEXTCHANGED},
                      {"Panel", CM_SYSCOLORCHANGE},
                      {"Label", CM_SYSCOLORCHANGE},
                      {"Own", CM_SYSCOLORCHANGE},
                      {"Inner", CM_SYSCOLORCHANGE}}));
    EXPECT_FALSE(inner->CanFocus()) << "a disabled parent disables its children";
}

TEST_F(VclTest, GraphicControlPaintsOnItsParent) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 100, 80);
    form.SetColor(clWhite);
    auto* box = new TRedBox(&form);
    box->SetParent(&form);
    box->SetBounds(10, 20, 30, 15);
    form.Show();
    form.Update();
    EXPECT_GE(box->Paints, 1);
    HWND h = form.Handle();
    EXPECT_EQ(VclTestPixel(h, 10, 20), 0xFF0000u);
    EXPECT_EQ(VclTestPixel(h, 39, 34), 0xFF0000u);
    EXPECT_EQ(VclTestPixel(h, 40, 34), 0xFFFFFFu) << "clipped to its bounds";
    EXPECT_EQ(VclTestPixel(h, 9, 20), 0xFFFFFFu);
    box->SetVisible(false); // hiding alone draws its area again
    form.Update();
    EXPECT_EQ(VclTestPixel(h, 10, 20), 0xFFFFFFu);
    box->SetVisible(true);
    form.Update();
    EXPECT_EQ(VclTestPixel(h, 10, 20), 0xFF0000u);
}

namespace {
struct TClickSink {
    int Clicks = 0;
    std::vector<std::string> Errors;
    void Throwing(TObject*) {
        ++Clicks;
        throw EConvertError("bad number");
    }
    void Counting(TObject*) { ++Clicks; }
    void OnError(TObject*, const Exception& E) { Errors.push_back(E.Message()); }
};
} // namespace

TEST_F(VclTest, ClickHandlerExceptionReachesHandleException) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(50, 50, 200, 100);
    auto* bad = new TButton(&form);
    bad->SetParent(&form);
    bad->SetBounds(10, 10, 60, 20);
    auto* good = new TButton(&form);
    good->SetParent(&form);
    good->SetBounds(100, 10, 60, 20);
    TClickSink sink;
    bad->OnClick = MakeEvent<&TClickSink::Throwing>(&sink);
    good->OnClick = MakeEvent<&TClickSink::Counting>(&sink);
    Application->OnException = MakeEvent<&TClickSink::OnError>(&sink);
    form.Show();
    Application->ProcessMessages();
    VclTestClick(50 + 15, 50 + 15);
    VclTestClick(50 + 105, 50 + 15);
    Application->ProcessMessages();
    EXPECT_EQ(sink.Clicks, 2) << "the loop goes on after the exception";
    EXPECT_EQ(sink.Errors, std::vector<std::string>{"bad number"});
    // An exception while the window core sends a message directly is caught the same way.
    SendMessage(bad->Handle(), WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(sink.Errors.size(), 2u);
}

TEST_F(VclTest, ColourAndCursorNamesStream) {
    int32_t v = 0;
    ASSERT_TRUE(TypeIdentToInt(ColorTypeInfo(), "clBtnFace", v));
    EXPECT_EQ(v, clBtnFace);
    std::string name;
    ASSERT_TRUE(TypeIntToIdent(CursorTypeInfo(), crHandPoint, name));
    EXPECT_EQ(name, "crHandPoint");
    TForm form(nullptr);
    SetOrdProp(&form, "Color", clBtnHighlight);
    EXPECT_EQ(form.Color(), clBtnHighlight);
    EXPECT_EQ(GetEnumProp(&form, "BorderStyle"), "bsSizeable");
    EXPECT_TRUE(IsAccel('S', "&Save"));
    EXPECT_FALSE(IsAccel('S', "&&Save"));
    EXPECT_TRUE(IsAccel('x', "A&&B&X"));
}

namespace {
class TBuffered : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<bool> Erases; // whether both parameters named the same context
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_ERASEBKGND) Erases.push_back(static_cast<LPARAM>(M.WParam) == M.LParam);
        TCustomControl::WndProc(M);
    }

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect(TRect(0, 0, 5, 5));
    }
};
} // namespace

TEST_F(VclTest, DoubleBufferedControlsEraseTheirBufferOnly) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 100, 80);
    auto* c = new TBuffered(&form);
    c->SetParent(&form);
    c->SetBounds(10, 10, 40, 30);
    c->SetColor(clLime);
    c->DoubleBuffered = true;
    auto* box = new TRedBox(&form);
    box->SetParent(c);
    box->SetBounds(20, 10, 10, 10);
    form.Show();
    form.Update();
    c->Update();
    EXPECT_GE(std::count(c->Erases.begin(), c->Erases.end(), true), 1) << "the buffer is erased";
    HWND h = c->Handle();
    EXPECT_EQ(VclTestPixel(h, 0, 0), 0x0000FFu);
    EXPECT_EQ(VclTestPixel(h, 10, 10), 0x00FF00u);
    EXPECT_EQ(VclTestPixel(h, 25, 15), 0xFF0000u) << "graphic children drawn into the buffer";
}

TEST_F(VclTest, AutoSizeFitsTheChildren) {
    TForm form(nullptr);
    auto* panel = new TTracked(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 10, 10);
    panel->SetBorderWidth(2);
    auto* a = new TGraphicTracked(&form);
    a->SetParent(panel);
    a->SetBounds(5, 5, 20, 10);
    panel->SetAutoSize(true);
    EXPECT_EQ(panel->Width(), 27);
    EXPECT_EQ(panel->Height(), 17);
    a->SetBounds(5, 5, 50, 30);
    EXPECT_EQ(panel->BoundsRect(), TRect(0, 0, 57, 37)) << "grows with its child";
}
