// Skinned forms on the headless window layer with the Default skin: frame geometry, hit codes,
// caption buttons, maximise, window shape and reading from form files.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/BuiltInForms.h"
#include "foundation/FormXML.h"
#include "foundation/WideFileUtils.h"
#include "rtl/Classes.h"
#include "rtl/Writer.h"
#include "skin/FSHintWindow.h"
#include "skin/NCScrollBar.h"
#include "skin/SkinEngine.h"
#include "skin/SkinForm.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/skin/HeadlessSkinFixture.h"
#include "vcl/Application.h"
#include "vcl/Panels.h"
#include "win/WinSystem.h"

namespace {

// Records the system commands the form gets.
class TRecordingForm : public TSkinForm {
    VC_CLASS(TRecordingForm, TSkinForm)
public:
    explicit TRecordingForm(TComponent* Owner) : TSkinForm(Owner) {}
    std::vector<WPARAM> Commands;
    std::function<void()> OnPoke; // run on WM_USER + 5
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_SYSCOMMAND) Commands.push_back(M.WParam & 0xFFF0);
        if (M.Msg == WM_USER + 5 && OnPoke) OnPoke();
        TSkinForm::WndProc(M);
    }
};

// Counts the region updates that ask for no repaint, and the activations that bring them.
class TRegionForm : public TSkinForm {
    VC_CLASS(TRegionForm, TSkinForm)
public:
    explicit TRegionForm(TComponent* Owner) : TSkinForm(Owner) {}
    int QuietRegions = 0, Activations = 0;
    void UpdateFormRegion(TRepaint Repaint) override {
        if (Repaint == TRepaint::No) ++QuietRegions;
        TSkinForm::UpdateFormRegion(Repaint);
    }
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_NCACTIVATE) ++Activations;
        TSkinForm::WndProc(M);
    }
};

class TFileForm : public TSkinForm {
    VC_CLASS(TFileForm, TSkinForm)
public:
    explicit TFileForm(TComponent* Owner) : TSkinForm(Owner) {}
};

} // namespace

VC_PUBLISH(TRecordingForm) {}
VC_PUBLISH(TFileForm) {}
VC_PUBLISH(TRegionForm) {}

namespace {

// Frees itself when a slide hides its window (FreeOnHide), as a handler of the slide might.
class TSlidingForm : public TSkinForm {
    VC_CLASS(TSlidingForm, TSkinForm)
public:
    explicit TSlidingForm(TComponent* Owner) : TSkinForm(Owner) {}
    bool FreeOnHide = false;
    void WndProc(TMessage& M) override {
        if (FreeOnHide && M.Msg == WM_SHOWWINDOW && !M.WParam) {
            delete this;
            return;
        }
        TSkinForm::WndProc(M);
    }
};

struct TDockEvents {
    TSlidingForm* Form = nullptr;
    bool FreeBefore = false;
    int After = 0;
    void Before(TObject*) {
        if (FreeBefore) delete Form;
    }
    void AfterDock(TObject*) { ++After; }
};

} // namespace

VC_PUBLISH(TSlidingForm) {}

namespace {

class SkinFormTest : public HeadlessSkinTest {
protected:
    void TearDown() override {
        Form.reset();
        HeadlessSkinTest::TearDown();
    }
    TRecordingForm* Open() {
        Form = std::make_unique<TRecordingForm>(nullptr);
        Form->SetBounds(100, 80, 400, 300);
        Form->AfterConstruction();
        Form->Show();
        return Form.get();
    }
    LRESULT HitAt(int x, int y) {
        RECT wr;
        GetWindowRect(Form->Handle(), &wr);
        return SendMessage(Form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(wr.Left + x, wr.Top + y));
    }
    // A press and release on a caption button, as the mouse gives them.
    void ClickButton(const TCaptionButton& b) {
        RECT wr;
        GetWindowRect(Form->Handle(), &wr);
        LPARAM at = MAKELPARAM(wr.Left + (b.Bounds.Left + b.Bounds.Right) / 2,
                               wr.Top + (b.Bounds.Top + b.Bounds.Bottom) / 2);
        LRESULT hit = SendMessage(Form->Handle(), WM_NCHITTEST, 0, at);
        SendMessage(Form->Handle(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), at);
        SendMessage(Form->Handle(), WM_NCLBUTTONUP, static_cast<WPARAM>(hit), at);
    }
    std::unique_ptr<TRecordingForm> Form;
};

TEST_F(SkinFormTest, TheSkinItemGivesTheFrameGeometry) {
    TRecordingForm* f = Open();
    ASSERT_TRUE(f->SkinActive());
    ASSERT_TRUE(f->IsSelfDrawn());
    int sysTop = f->SystemMetrics().Top();
    EXPECT_EQ(f->NCMetrics()->Left(), 1);
    EXPECT_EQ(f->NCMetrics()->Right(), 1);
    EXPECT_EQ(f->NCMetrics()->Bottom(), 1);
    EXPECT_EQ(f->NCMetrics()->Top(), sysTop);
    EXPECT_EQ(f->NCMetrics()->Top() + f->NCMetrics()->CaptionHeight(), 33);
    // The client area is what the skin's frame leaves, whatever the system frame is.
    RECT cr;
    GetClientRect(f->Handle(), &cr);
    EXPECT_EQ(cr.Right, f->Width() - 2);
    EXPECT_EQ(cr.Bottom, f->Height() - 34);
    EXPECT_EQ(f->KeepingSize, kstClient);
}

TEST_F(SkinFormTest, TheClientTakesTheFramePartsColour) {
    TRecordingForm* f = Open();
    EXPECT_EQ(f->Color(), static_cast<TColor>(0xF8F6F5));
    RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(VclTestPixel(f->Handle(), 100, 100), 0xF5F6F8u) << "the skin's window background, not the grey";
}

TEST_F(SkinFormTest, HitCodesOverFrameCaptionButtonsAndCorners) {
    TRecordingForm* f = Open();
    int w = f->Width(), h = f->Height(), top = f->NCMetrics()->Top();
    auto centre = [](const TCaptionButton& b) {
        return std::pair{(b.Bounds.Left + b.Bounds.Right) / 2, (b.Bounds.Top + b.Bounds.Bottom) / 2};
    };
    struct TCase {
        int X, Y;
        LRESULT Code;
    };
    auto [cx, cy] = centre(f->CloseButton);
    auto [mx, my] = centre(f->MinButton);
    auto [xx, xy] = centre(f->MaxButton);
    const TCase cases[] = {
        {150, top + 10, HTCAPTION},
        {150, top + f->NCMetrics()->CaptionHeight() - 1, HTCAPTION}, // the band begins below the top frame
        {cx, cy, HTCLOSE},
        {mx, my, HTMINBUTTON},
        {xx, xy, HTMAXBUTTON},
        {0, 0, HTTOPLEFT},
        {w - 1, 0, HTTOPRIGHT},
        {0, h - 1, HTBOTTOMLEFT},
        {w - 1, h - 1, HTBOTTOMRIGHT},
        {0, 150, HTLEFT},
        {w - 1, 150, HTRIGHT},
        {150, 0, HTTOP},
        {150, h - 1, HTBOTTOM},
        {150, 150, HTCLIENT},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HitAt(c.X, c.Y), c.Code) << c.X << "," << c.Y;
    // Maximised: no sizing codes.
    ShowWindow(f->Handle(), SW_MAXIMIZE);
    EXPECT_NE(HitAt(0, 150), HTLEFT);
}

TEST_F(SkinFormTest, CaptionButtonClicksSendTheirSystemCommands) {
    TRecordingForm* f = Open();
    ClickButton(f->MaxButton);
    EXPECT_TRUE(IsZoomed(f->Handle()));
    // Maximised to the work area, the system frame left off screen.
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfo(MonitorFromWindow(f->Handle(), MONITOR_DEFAULTTONEAREST), &mi);
    RECT wr;
    GetWindowRect(f->Handle(), &wr);
    EXPECT_EQ(wr.Left, -f->SystemMetrics().Left());
    EXPECT_EQ(wr.Top, -f->SystemMetrics().Top());
    EXPECT_TRUE(f->RestoreButton.Visible());
    EXPECT_FALSE(f->MaxButton.Visible());
    ClickButton(f->RestoreButton);
    EXPECT_FALSE(IsZoomed(f->Handle()));
    ClickButton(f->MinButton);
    EXPECT_TRUE(IsIconic(f->Handle()));
    ShowWindow(f->Handle(), SW_RESTORE);
    ClickButton(f->CloseButton);
    EXPECT_EQ(f->Commands, (std::vector<WPARAM>{SC_MAXIMIZE, SC_RESTORE, SC_MINIMIZE, SC_CLOSE}));
    EXPECT_FALSE(f->Visible());
}

TEST_F(SkinFormTest, ADisabledOrMissedButtonSendsNothing) {
    TRecordingForm* f = Open();
    f->CloseButton.SetEnabled(false);
    const TCaptionButton& b = f->CloseButton;
    EXPECT_EQ(HitAt((b.Bounds.Left + b.Bounds.Right) / 2, (b.Bounds.Top + b.Bounds.Bottom) / 2), HTOBJECT);
    ClickButton(f->CloseButton);
    // Pressed on minimise, released elsewhere: no click.
    RECT wr;
    GetWindowRect(f->Handle(), &wr);
    const TCaptionButton& m = f->MinButton;
    SendMessage(f->Handle(), WM_NCLBUTTONDOWN, HTMINBUTTON,
                MAKELPARAM(wr.Left + m.Bounds.Left + 2, wr.Top + m.Bounds.Top + 2));
    EXPECT_TRUE(f->MinButton.Pressed());
    SendMessage(f->Handle(), WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(wr.Left + 150, wr.Top + 10));
    EXPECT_FALSE(f->MinButton.Pressed());
    EXPECT_TRUE(f->Commands.empty());
    EXPECT_TRUE(f->Visible());
}

TEST_F(SkinFormTest, TheShapeGivesTheWindowItsRegion) {
    TRecordingForm* f = Open();
    f->FormShape()->SetValue1(24);
    f->FormShape()->SetValue2(24);
    f->FormShape()->SetShapeType(fstRoundRect);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(f->Handle(), rgn), ERROR);
    EXPECT_FALSE(PtInRegion(rgn, 0, 0));
    EXPECT_TRUE(PtInRegion(rgn, 200, 150));
    EXPECT_TRUE(PtInRegion(rgn, 12, 0));
    f->FormShape()->SetShapeType(fstEllipse);
    ASSERT_NE(GetWindowRgn(f->Handle(), rgn), ERROR);
    EXPECT_FALSE(PtInRegion(rgn, 20, 20));
    f->FormShape()->SetShapeType(fstNormal);
    EXPECT_EQ(GetWindowRgn(f->Handle(), rgn), ERROR);
    DeleteObject(rgn);
}

TEST_F(SkinFormTest, WithoutItsItemTheFormKeepsTheSystemFrame) {
    Form = std::make_unique<TRecordingForm>(nullptr);
    Form->SetSkinName("NoSuchItem");
    Form->SetBounds(100, 80, 400, 300);
    Form->AfterConstruction();
    Form->Show();
    EXPECT_FALSE(Form->SkinActive());
    EXPECT_FALSE(Form->IsSelfDrawn());
}

// A form file beside the program is read; a broken one leaves the built-in form in charge.
TEST_F(SkinFormTest, FormFilesAndTheBuiltInForm) {
    std::string dir = WideIncludeTrailingBackslash(GetAppFileNameW(""));
    std::string file = dir + "TFileForm.xfm";
    auto cleanup = [&] { std::filesystem::remove(file); };
    cleanup();
    // The built-in form: a stream written from a form with its caption set.
    static std::string stream;
    {
        TFileForm model(nullptr);
        model.SetName("FileForm");
        model.SetCaption("Built in");
        TMemoryStream ms;
        TWriter(&ms).WriteRootComponent(&model);
        stream.assign(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
    }
    static TBuiltInForm entry{"TFILEFORM", reinterpret_cast<const uint8_t*>(stream.data()), stream.size()};
    RegisterBuiltInForms(&entry, 1);
    RegisterFormLoader(&LoadBuiltInForm);
    auto read = [] {
        auto f = std::make_unique<TFileForm>(nullptr);
        f->ReadForm();
        return f;
    };
    EXPECT_EQ(read()->Caption(), "Built in");
    {
        auto f = std::make_unique<TFileForm>(nullptr);
        auto* made = new TPanel(f.get());
        made->SetName("MadeFirst");
        f->ReadForm();
        EXPECT_EQ(f->FindComponent("MadeFirst"), made) << "what the constructor made stays";
    }
    TTempMemoryStream ts(reinterpret_cast<const uint8_t*>(stream.data()),
                         static_cast<int64_t>(stream.size()));
    std::string xml = FormStreamToXMLText(ts, TFormXMLMode::Form);
    auto xfm = [](const std::string& body) { return "<?xml version=\"1.0\"?>\n<xform>" + body + "</xform>"; };
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = xml;
        size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from << " in " << t;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    std::ofstream(file) << xfm(replaced("Built in", "From file"));
    auto fromFile = read();
    EXPECT_EQ(fromFile->Caption(), "From file");
    EXPECT_EQ(fromFile->FormFileName(), file);
    for (const std::string& broken : {std::string("<xform><TFileForm"),
                                      xfm(replaced("\"/>", "\"><TNoSuchClass Name=\"X\"/></TFileForm>"))}) {
        std::ofstream(file) << broken;
        auto f = read();
        EXPECT_EQ(f->Caption(), "Built in") << broken;
        EXPECT_TRUE(f->FormFileName().empty());
    }
    cleanup();
    UnregisterBuiltInForms(&entry, 1);
}

// A modal form opens inside the work area, wherever its bounds put it, and a move while it is
// modal stays inside too; a form larger than the work area keeps its caption on the screen.
TEST_F(SkinFormTest, AModalFormOpensAndStaysInsideTheWorkArea) {
    HeadlessSetScreen({0, 0, 1024, 768}, {0, 30, 1024, 740});
    struct TCase {
        TRect Start; // left, top, width, height
        TPoint Shown;
    } cases[] = {
        {{5000, -300, 400, 300}, {624, 30}},
        {{-100, 600, 400, 300}, {0, 440}},
        {{200, 100, 400, 300}, {200, 100}},
        {{50, 50, 1200, 800}, {0, 30}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Start.Left) + "," + std::to_string(c.Start.Top));
        Form = std::make_unique<TRecordingForm>(nullptr);
        TRecordingForm* f = Form.get();
        f->ShowAnimate = false;
        f->SetBounds(c.Start.Left, c.Start.Top, c.Start.Right, c.Start.Bottom);
        f->AfterConstruction();
        f->HandleNeeded();
        RECT shown{}, moved{};
        f->OnPoke = [&] {
            GetWindowRect(f->Handle(), &shown);
            f->SetBounds(900, 700, 400, 300);
            GetWindowRect(f->Handle(), &moved);
            f->SetModalResult(mrOk);
        };
        PostMessage(f->Handle(), WM_USER + 5, 0, 0);
        EXPECT_EQ(f->ShowModal(), mrOk);
        EXPECT_EQ(TPoint(shown.Left, shown.Top), c.Shown);
        EXPECT_EQ(TPoint(moved.Left, moved.Top), TPoint(624, 440));
        f->SetBounds(5000, 5000, 400, 300);
        EXPECT_EQ(f->Left(), 5000) << "only a modal form is kept inside";
    }
}

// A skinned form printed into a bitmap looks as it does on the screen: the skin's frame, the
// client area and a child window, pixel for pixel.
TEST_F(SkinFormTest, ASkinnedFormPrintsAsItShows) {
    TRecordingForm* f = Open();
    ASSERT_TRUE(f->IsSelfDrawn());
    f->SetColor(clRed);
    auto* panel = new TPanel(f);
    panel->SetParent(f);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clBlue);
    panel->SetBounds(20, 30, 60, 40);
    RedrawWindow(f->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    auto blank = [&](TBitmap& B) {
        B.SetPixelFormat(pf32bit);
        B.SetSize(f->Width(), f->Height());
        B.Canvas()->Brush()->SetColor(clWhite);
        B.Canvas()->FillRect(Rect(0, 0, f->Width(), f->Height()));
    };
    TBitmap screen, printed;
    blank(screen);
    HDC wdc = GetWindowDC(f->Handle());
    BitBlt(screen.Canvas()->GetHandle(), 0, 0, f->Width(), f->Height(), wdc, 0, 0, SRCCOPY);
    ReleaseDC(f->Handle(), wdc);
    blank(printed);
    EXPECT_EQ(f->Perform(WM_PRINT, reinterpret_cast<WPARAM>(printed.Canvas()->GetHandle()),
                         PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN),
              1);
    int differ = 0;
    TPoint first(-1, -1);
    for (int y = 0; y < f->Height(); ++y)
        for (int x = 0; x < f->Width(); ++x)
            if ((reinterpret_cast<uint32_t*>(screen.ScanLine(y))[x] & 0xFFFFFF) !=
                (reinterpret_cast<uint32_t*>(printed.ScanLine(y))[x] & 0xFFFFFF)) {
                if (!differ++) first = TPoint(x, y);
            }
    EXPECT_EQ(differ, 0) << "first at " << first.X << "," << first.Y;
    RECT wr;
    GetWindowRect(f->Handle(), &wr);
    POINT c{0, 0};
    ClientToScreen(f->Handle(), &c);
    const uint32_t blue = 0xFF;
    EXPECT_EQ(reinterpret_cast<uint32_t*>(printed.ScanLine(c.Y - wr.Top + 50))[c.X - wr.Left + 50] & 0xFFFFFF,
              blue);
}

} // namespace

namespace {

TEST(FSHintWindow, HintsStayOnTheDesktopAndGrowByFour) {
    const TRect desk(0, 0, 1024, 768);
    struct TCase {
        TRect In, Out;
    };
    const TCase cases[] = {
        {TRect(100, 100, 200, 120), TRect(100, 100, 200, 124)},
        {TRect(1000, 100, 1100, 120), TRect(924, 100, 1024, 124)},
        {TRect(100, 760, 200, 780), TRect(100, 744, 200, 768)},
        {TRect(-30, -60, 70, -40), TRect(0, 0, 100, 24)},
    };
    for (const TCase& c : cases) {
        TRect r = TFSHintWindow::PlaceOnDesktop(c.In, desk);
        EXPECT_EQ(r, c.Out) << c.In.Left << "," << c.In.Top;
    }
}

TEST_F(SkinFormTest, TheHintWindowClassIsTheSkinnedOne) {
    // The skin engine's start makes it the class of an application started afterwards.
    FinalizeSkinEngine();
    AppShutdown();
    InitSkinEngine();
    ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
    VclTestSetScreen();
    std::unique_ptr<THintWindow> h(Application->HintWindowClass(nullptr));
    EXPECT_NE(dynamic_cast<TFSHintWindow*>(h.get()), nullptr);
    h->ActivateHint(TRect(1000, 10, 1100, 30), "Close");
    EXPECT_EQ(h->BoundsRect().Right, Screen->DesktopRect().Right);
    EXPECT_EQ(h->Height(), 24);
    EXPECT_EQ(GetParent(h->Handle()), GetDesktopWindow());
}

TEST_F(SkinFormTest, AFormAsksForTheSkinnedHintWindow) {
    TRecordingForm* f = Open();
    Application->HintWindowClass = &MakeHintWindow<THintWindow>;
    THintInfo info;
    info.HintControl = f;
    f->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.HintWindowClass, &MakeHintWindow<TFSHintWindow>);
}

TEST_F(SkinFormTest, APressOnAFrameButtonEndsTheHint) {
    TRecordingForm* f = Open();
    auto* tip = new TPanel(f);
    tip->SetParent(f);
    tip->SetBounds(20, 20, 80, 40);
    tip->SetHint("Panel tip");
    tip->SetShowHint(true);
    Application->ProcessMessages();
    TPoint in = tip->ClientToScreen(TPoint(10, 10));
    VclTestMouseMove(in.X, in.Y);
    Application->ProcessMessages();
    VclTestAdvanceClock(static_cast<uint64_t>(Application->HintPause));
    Application->ProcessMessages();
    THintWindow* h = Application->HintWindow();
    ASSERT_NE(h, nullptr);
    EXPECT_NE(dynamic_cast<TFSHintWindow*>(h), nullptr);
    ASSERT_TRUE(IsWindowVisible(h->Handle()));
    // Moving over the frame keeps it; pressing the minimise button ends it.
    RECT wr;
    GetWindowRect(f->Handle(), &wr);
    const TRect& b = f->MinButton.Bounds;
    int bx = wr.Left + (b.Left + b.Right) / 2, by = wr.Top + (b.Top + b.Bottom) / 2;
    MSG move{f->Handle(), WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(bx, by)};
    EXPECT_FALSE(h->IsHintMsg(move));
    VclTestButton(true, bx, by);
    Application->ProcessMessages();
    EXPECT_FALSE(IsWindowVisible(h->Handle()));
    VclTestButton(false, wr.Left + 150, wr.Top + 200); // released away: no minimise
    Application->ProcessMessages();
    EXPECT_TRUE(f->Commands.empty());
}

TEST_F(SkinFormTest, TheSystemMenuIconIsASmallCopyNeverHot) {
    TRecordingForm* f = Open();
    ICONINFO big{};
    big.fIcon = TRUE;
    big.hbmColor = CreateBitmap(32, 32, 1, 32, nullptr);
    big.hbmMask = CreateBitmap(32, 32, 1, 1, nullptr);
    f->Icon()->SetHandle(CreateIconIndirect(&big));
    DeleteObject(big.hbmColor);
    DeleteObject(big.hbmMask);
    TCaptionButton& icon = f->SysMenuIcon;
    icon.SetDefaultPart(nullptr, 2); // no part: the form's icon is drawn
    icon.Bounds = TRect(12, 10, 28, 26);
    icon.SetVisible(true);
    RECT wr;
    GetWindowRect(f->Handle(), &wr);
    TMessage m{WM_NCMOUSEMOVE, HTSYSMENU, MAKELPARAM(wr.Left + 20, wr.Top + 18), 0};
    icon.MouseMove(m);
    EXPECT_EQ(m.Result, 1);
    HDC dc = GetWindowDC(f->Handle());
    icon.Paint(dc);
    ReleaseDC(f->Handle(), dc);
    EXPECT_FALSE(icon.Hot());
    ASSERT_NE(icon.IconCopy(), nullptr);
    EXPECT_NE(icon.IconCopy(), f->FormIcon());
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(icon.IconCopy(), &ii));
    BITMAP bm{};
    GetObject(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, 16);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
}

// Without an icon of its own or of the program, the system menu shows the generic program icon.
TEST_F(SkinFormTest, TheSystemMenuIconFallsBackToTheGenericProgramIcon) {
    TRecordingForm* f = Open();
    ASSERT_EQ(f->Icon()->Handle(), nullptr);
    ASSERT_TRUE(!Application->Icon()->Handle());
    ASSERT_NE(f->FormIcon(), nullptr);
    TCaptionButton& icon = f->SysMenuIcon;
    icon.SetDefaultPart(nullptr, 2);
    icon.Bounds = TRect(0, 0, 16, 16);
    icon.SetVisible(true);
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(16, 16);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(Rect(0, 0, 16, 16));
    icon.Paint(b.Canvas()->GetHandle());
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            drawn += (reinterpret_cast<uint32_t*>(b.ScanLine(y))[x] & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(drawn, 16) << "the icon is drawn";
}

// The activation that comes while the window is being shown leaves the frame to the window's
// own painting; without the show animation the window's shape is set then, quietly.
TEST_F(SkinFormTest, AnActivationWhileShowingSetsTheShapeQuietlyWithoutTheAnimation) {
    int quiet[2] = {0, 0};
    for (bool animate : {true, false}) {
        TRegionForm f(nullptr);
        f.SetBounds(100, 80, 400, 300);
        f.AfterConstruction();
        f.ShowAnimate = animate;
        f.Show();
        Application->ProcessMessages();
        ASSERT_GT(f.Activations, 0) << "the window was activated as it was shown";
        quiet[animate] = f.QuietRegions;
        f.Hide();
    }
    EXPECT_GT(quiet[false], quiet[true]);
}

TEST_F(SkinFormTest, ADisabledButtonUnderTheMouseAnswersTheMove) {
    TRecordingForm* f = Open();
    f->CloseButton.SetEnabled(false);
    RECT wr;
    GetWindowRect(f->Handle(), &wr);
    const TRect& b = f->CloseButton.Bounds;
    TMessage m{WM_NCMOUSEMOVE, HTOBJECT,
               MAKELPARAM(wr.Left + (b.Left + b.Right) / 2, wr.Top + (b.Top + b.Bottom) / 2), 0};
    EXPECT_FALSE(f->CloseButton.MouseMove(m));
    EXPECT_EQ(m.Result, 1);
    EXPECT_FALSE(f->CloseButton.Hot());
}

} // namespace

namespace {

TEST_F(SkinFormTest, DockingSnapsNearTheEdgesAndSlidesLeavingAStrip) {
    TRecordingForm* f = Open();
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfo(MonitorFromWindow(f->Handle(), MONITOR_DEFAULTTONEAREST), &mi);
    const int right = mi.rcMonitor.Right, bottom = mi.rcMonitor.Bottom, w = f->Width(), h = f->Height();
    ASSERT_LT(mi.rcWork.Bottom, bottom) << "a taskbar along the bottom";
    struct TCase {
        int Left, Top, WantLeft, WantTop;
        TAutoDockPos Pos;
    };
    const TCase cases[] = {
        {right - w - 9, 200, right - w, 200, dpRight},
        {right - w - 10, 200, right - w - 10, 200, dpNone},
        {5, 200, 0, 200, dpLeft},
        {5, 3, 0, 0, dpTop},                                // a corner docks to the later edge
        {200, bottom - h - 5, 200, bottom - h - 5, dpNone}, // the taskbar's edge never docks
    };
    for (const TCase& c : cases) {
        f->DockPos = dpNone;
        int l = c.Left, t = c.Top;
        f->SnapToScreenEdges(l, t);
        EXPECT_EQ(l, c.WantLeft);
        EXPECT_EQ(t, c.WantTop);
        EXPECT_EQ(f->DockPos, c.Pos) << c.Left << "," << c.Top;
    }
    f->SetBounds(right - w, 200, w, f->Height());
    f->DockPos = dpRight;
    f->AnimateDock(true);
    EXPECT_TRUE(f->DockedHidden());
    EXPECT_EQ(f->Left(), right - 2);
    // The cursor on the strip brings it back at the next tick.
    SetCursorPos(right - 1, 250);
    f->DockTick();
    EXPECT_FALSE(f->DockedHidden());
    EXPECT_EQ(f->Left(), right - w);
    // Maximised, it never slides.
    ShowWindow(f->Handle(), SW_MAXIMIZE);
    f->DockPos = dpRight;
    f->AnimateDock(true);
    EXPECT_FALSE(f->DockedHidden());
}

// A handler that frees the form as it slides out (the dock event before it, or one of the
// slide's own messages, also when the dock timer started the slide) ends the slide there:
// nothing afterwards touches the freed form or reports its dock. Under the sanitizers a touch
// shows as a use after free.
TEST_F(SkinFormTest, AFormFreedWhileItSlidesIsLeftAlone) {
    enum class TFreedBy { DockEvent, Slide, SlideOfTheTimer };
    for (TFreedBy by : {TFreedBy::DockEvent, TFreedBy::Slide, TFreedBy::SlideOfTheTimer}) {
        SCOPED_TRACE(static_cast<int>(by));
        const bool inDockEvent = by == TFreedBy::DockEvent;
        auto* f = new TSlidingForm(nullptr);
        f->SetBounds(0, 80, 400, 300);
        f->AfterConstruction();
        f->Show();
        f->DockPos = dpLeft;
        TDockEvents events{f, inDockEvent};
        f->OnBeforeDock = MakeEvent<&TDockEvents::Before>(&events);
        f->OnAfterDock = MakeEvent<&TDockEvents::AfterDock>(&events);
        f->FreeOnHide = !inDockEvent;
        const HWND h = f->Handle();
        if (by == TFreedBy::SlideOfTheTimer) {
            // The mouse came over the form and left it: the next tick slides it out.
            SetCursorPos(200, 200);
            f->DockTick();
            SetCursorPos(700, 600);
            f->DockTick();
        } else {
            f->AnimateDock(true);
        }
        EXPECT_FALSE(IsWindow(h)) << "the form was not freed";
        EXPECT_EQ(events.After, 0) << "a dock reported for a freed form";
    }
}

TEST_F(SkinFormTest, OwnedPopupsAreCentredInsideTheWorkArea) {
    TRecordingForm* f = Open();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PopupTest";
    RegisterClass(&wc);
    HWND popup =
        CreateWindowEx(0, "PopupTest", "", WS_POPUP, 0, 0, 200, 100, f->Handle(), nullptr, nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    TBaseForm::CenterOwnedWindow(f->Handle(), popup);
    RECT r;
    GetWindowRect(popup, &r);
    EXPECT_EQ(r.Left, 100 + (400 - 200) / 2);
    EXPECT_EQ(r.Top, 80 + (300 - 100) / 2);
    f->SetBounds(-300, -200, 400, 300);
    TBaseForm::CenterOwnedWindow(f->Handle(), popup);
    GetWindowRect(popup, &r);
    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(r.Left, work.Left);
    EXPECT_EQ(r.Top, work.Top);
    DestroyWindow(popup);
}

TEST_F(SkinFormTest, AModalFormDisablesItsOwnerFormAndEnablesItAfter) {
    TRecordingForm* owner = Open();
    auto modal = std::make_unique<TRecordingForm>(owner);
    modal->SetBounds(150, 120, 240, 160);
    modal->AfterConstruction();
    bool ownerEnabledDuring = true;
    modal->OnPoke = [&] {
        ownerEnabledDuring = IsWindowEnabled(owner->Handle());
        modal->SetModalResult(mrOk);
    };
    PostMessage(modal->Handle(), WM_USER + 5, 0, 0);
    EXPECT_EQ(modal->ShowModal(), mrOk);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtr(modal->Handle(), GWL_HWNDPARENT)), owner->Handle());
}

} // namespace

namespace {

TEST_F(SkinFormTest, AnExtendedFrameSkinsTheClientBand) {
    TRecordingForm* f = Open();
    f->SetColor(static_cast<TColor>(0x0000FF)); // a red client where the skin leaves it
    EXPECT_FALSE(f->HasSkinnedClient());
    f->ExtendFrame()->SetTop(20);
    EXPECT_TRUE(f->HasSkinnedClient());
    EXPECT_FALSE(f->FullSkin());
    RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_NE(VclTestPixel(f->Handle(), 100, 5), 0xFF0000u);  // the band: the frame image
    EXPECT_EQ(VclTestPixel(f->Handle(), 100, 60), 0xFF0000u); // below it: the form's colour
    f->ExtendFrame()->SetTop(-1);
    EXPECT_TRUE(f->FullSkin());
    RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_NE(VclTestPixel(f->Handle(), 100, 60), 0xFF0000u);
}

} // namespace

namespace {

// The band under the frame image comes with the paint and the rest with the erase; a buffered
// form leaves the window's own erase out and shows the same.
TEST_F(SkinFormTest, TheClientBandIsPaintedAndABufferedFormSkipsTheWindowsErase) {
    TRecordingForm* f = Open();
    f->SetColor(static_cast<TColor>(0x0000FF));
    f->ExtendFrame()->SetTop(20);
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(f->ClientWidth(), f->ClientHeight());
    HDC dc = b.Canvas()->GetHandle();
    auto fresh = [&] {
        b.Canvas()->Brush()->SetColor(clWhite);
        b.Canvas()->FillRect(Rect(0, 0, b.Width(), b.Height()));
    };
    auto at = [&](int X, int Y) { return reinterpret_cast<uint32_t*>(b.ScanLine(Y))[X] & 0xFFFFFF; };
    const auto wp = reinterpret_cast<WPARAM>(dc);
    fresh();
    f->Perform(WM_ERASEBKGND, wp, 0);
    EXPECT_EQ(at(100, 5), 0xFFFFFFu) << "the erase leaves the band";
    EXPECT_EQ(at(100, 60), 0xFF0000u) << "the erase clears the rest";
    fresh();
    f->Perform(WM_PAINT, wp, 0);
    EXPECT_NE(at(100, 5), 0xFFFFFFu) << "the paint draws the band";
    EXPECT_EQ(at(100, 60), 0xFFFFFFu) << "the paint leaves the rest";

    f->DoubleBuffered = true;
    fresh();
    f->Perform(WM_ERASEBKGND, wp, 0);
    EXPECT_EQ(at(100, 5), 0xFFFFFFu);
    EXPECT_EQ(at(100, 60), 0xFFFFFFu) << "the window's own erase is left out";
    f->Perform(WM_ERASEBKGND, wp, static_cast<LPARAM>(wp));
    EXPECT_EQ(at(100, 60), 0xFF0000u) << "the buffer's erase is done";
    RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_NE(VclTestPixel(f->Handle(), 100, 5), 0xFF0000u);
    EXPECT_EQ(VclTestPixel(f->Handle(), 100, 60), 0xFF0000u);
}

TEST_F(SkinFormTest, TheSystemMenuFollowsTheWindowState) {
    TRecordingForm* f = Open();
    HMENU menu = GetSystemMenu(f->Handle(), FALSE);
    ASSERT_NE(menu, nullptr);
    auto grayed = [&](UINT item) { return (GetMenuState(menu, item, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    SendMessage(f->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_TRUE(grayed(SC_RESTORE));
    EXPECT_FALSE(grayed(SC_MAXIMIZE));
    EXPECT_FALSE(grayed(SC_SIZE));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), SC_MAXIMIZE);
    EXPECT_TRUE(IsWindowVisible(f->Handle())); // the style comes back
    ShowWindow(f->Handle(), SW_MAXIMIZE);
    SendMessage(f->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_FALSE(grayed(SC_RESTORE));
    EXPECT_TRUE(grayed(SC_MAXIMIZE));
    EXPECT_TRUE(grayed(SC_SIZE));
    EXPECT_TRUE(grayed(SC_MOVE));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), SC_RESTORE);
}

} // namespace

namespace {

namespace {
std::atomic<DWORD> GFadeNow{5000};
DWORD FadeClock() {
    return GFadeNow.load();
}

// The pixels of a caption button as the window shows them.
std::vector<uint32_t> ButtonLook(TBaseForm* F, const TCaptionButton& B) {
    TBitmap shot;
    shot.SetPixelFormat(pf32bit);
    shot.SetSize(B.Bounds.Width(), B.Bounds.Height());
    HDC wdc = GetWindowDC(F->Handle());
    BitBlt(shot.Canvas()->GetHandle(), 0, 0, B.Bounds.Width(), B.Bounds.Height(), wdc, B.Bounds.Left,
           B.Bounds.Top, SRCCOPY);
    ReleaseDC(F->Handle(), wdc);
    std::vector<uint32_t> px;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            px.push_back(reinterpret_cast<uint32_t*>(shot.ScanLine(y))[x] & 0xFFFFFF);
    return px;
}

// How many pixels stray from From + (To - From) * Alpha / 255 by more than the blend's rounding.
int OffTheBlend(const std::vector<uint32_t>& Look, const std::vector<uint32_t>& From,
                const std::vector<uint32_t>& To, int Alpha) {
    int off = 0;
    for (size_t i = 0; i < Look.size(); ++i)
        for (int shift : {0, 8, 16}) {
            int f = (From[i] >> shift) & 255, t = (To[i] >> shift) & 255, l = (Look[i] >> shift) & 255;
            if (std::abs(l - (f + (t - f) * Alpha / 255)) > 3) {
                ++off;
                break;
            }
        }
    return off;
}
} // namespace

// Under the mouse the close button fades from its normal to its hot look in four steps of the
// skin's clock, and back in ten when the mouse leaves; activation stops a fade.
TEST_F(SkinFormTest, CaptionButtonsFadeBetweenTheirLooks) {
    SetSkinTickSource(&FadeClock);
    TRecordingForm* f = Open();
    RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    const TCaptionButton& b = f->CloseButton;
    const std::vector<uint32_t> normal = ButtonLook(f, b);
    RECT wr;
    GetWindowRect(f->Handle(), &wr);
    const int overX = wr.Left + (b.Bounds.Left + b.Bounds.Right) / 2,
              overY = wr.Top + (b.Bounds.Top + b.Bounds.Bottom) / 2;
    VclTestMouseMove(overX, overY);
    ASSERT_TRUE(PumpUntil([&] { return b.Hot(); }));
    TSkinFadeAnimator* fade = b.FadeAnimator();
    ASSERT_TRUE(fade) << "made by the first paint";
    ASSERT_TRUE(PumpUntil([&] { return fade->Running(); })) << "the next paint starts the fade";
    // Each 15 ms of the skin's clock is one step, shown once the animator's worker has ticked.
    auto steps = [&](int Count) {
        std::vector<std::vector<uint32_t>> looks{ButtonLook(f, b)};
        for (int k = 1; k < Count; ++k) {
            GFadeNow += 15;
            EXPECT_TRUE(PumpUntil([&] { return fade->Step() == k && !fade->HasPendingChange(); })) << k;
            looks.push_back(ButtonLook(f, b));
        }
        GFadeNow += 15;
        EXPECT_TRUE(PumpUntil([&] { return !fade->Running(); })) << "the fade ends after its last step";
        return looks;
    };
    std::vector<std::vector<uint32_t>> in = steps(4);
    const std::vector<uint32_t>& hot = in.back();
    int changed = 0;
    for (size_t i = 0; i < hot.size(); ++i)
        changed += hot[i] != normal[i];
    ASSERT_GT(changed, static_cast<int>(hot.size()) / 4) << "the hot look differs from the normal one";
    const int inAlphas[] = {64, 128, 191, 255};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(OffTheBlend(in[k], normal, hot, inAlphas[k]), 0) << "fade-in step " << k;

    VclTestMouseMove(wr.Right + 50, wr.Bottom + 50);
    ASSERT_TRUE(PumpUntil([&] { return !b.Hot(); }));
    ASSERT_TRUE(PumpUntil([&] { return fade->Running(); }));
    std::vector<std::vector<uint32_t>> out = steps(10);
    for (int k : {0, 4, 9})
        EXPECT_EQ(OffTheBlend(out[k], hot, normal, (k + 1) * 255 / 10 + ((k + 1) * 255 % 10 >= 5)), 0)
            << "fade-out step " << k;
    EXPECT_EQ(OffTheBlend(out.back(), normal, normal, 0), 0) << "back to the normal look";

    VclTestMouseMove(overX, overY);
    ASSERT_TRUE(PumpUntil([&] { return fade->Running(); }));
    SendMessage(f->Handle(), WM_NCACTIVATE, FALSE, 0);
    EXPECT_FALSE(fade->Running()) << "activation stops the fade";
    RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    EXPECT_EQ(OffTheBlend(ButtonLook(f, b), hot, hot, 0), 0) << "the new look directly";
    Form.reset();
    ShutdownSkinAnimatorThread(); // it reads the test's clock
    SetSkinTickSource(nullptr);
}

TEST_F(SkinFormTest, CaptionButtonsGiveTheirHints) {
    TRecordingForm* f = Open();
    f->CloseButton.Hint = "Close";
    const TRect& b = f->CloseButton.Bounds;
    RECT wr;
    GetWindowRect(f->Handle(), &wr);
    POINT at{wr.Left + (b.Left + b.Right) / 2, wr.Top + (b.Top + b.Bottom) / 2};
    ScreenToClient(f->Handle(), &at);
    THintInfo info;
    info.HintControl = f;
    info.CursorPos = TPoint(at.X, at.Y);
    EXPECT_EQ(f->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.HintStr, "Close");
    EXPECT_EQ(info.CursorRect.Width(), b.Width());
    // Hints of other controls are not the form's to show.
    THintInfo other;
    EXPECT_EQ(f->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&other)), 1);
}

} // namespace

namespace {

TEST_F(SkinFormTest, AScrollBarOutlivingItsControlLetsGoOfIt) {
    TRecordingForm* f = Open();
    auto* panel = new TPanel(f);
    panel->SetParent(f);
    panel->SetBounds(10, 10, 100, 80);
    ASSERT_NE(panel->Handle(), nullptr);
    TNCScrollBar bars(panel, SkinEngine);
    bars.Attach(panel, TTrackThumb::No);
    EXPECT_EQ(bars.Control(), panel);
    delete panel;
    EXPECT_EQ(bars.Control(), nullptr);
}

} // namespace
