// Skinned forms on the headless window layer with the Default skin: frame geometry, hit codes,
// caption buttons, maximise, window shape and reading from form files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/BuiltInForms.h"
#include "foundation/FormXML.h"
#include "foundation/WideFileUtils.h"
#include "rtl/Classes.h"
#include "rtl/Writer.h"
#include "skin/SkinEngine.h"
#include "skin/SkinForm.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "vcl/Application.h"

namespace {

const std::string DefaultSkin = std::string(VC_PROGRAM_DIR) + "/Skin/Default";

// Records the system commands the form gets.
class TRecordingForm : public TSkinForm {
    VC_CLASS(TRecordingForm, TSkinForm)
public:
    explicit TRecordingForm(TComponent* Owner) : TSkinForm(Owner) {}
    std::vector<WPARAM> Commands;
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_SYSCOMMAND) Commands.push_back(M.WParam & 0xFFF0);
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

namespace {

class SkinFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        VclTestInstallClock();
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InitSkinEngine();
        SkinEngine->SetSkinFolder(DefaultSkin);
        ASSERT_TRUE(SkinEngine->LoadSkinFile("SkinForm"));
    }
    void TearDown() override {
        Form.reset();
        FinalizeSkinEngine();
        AppShutdown();
        VclTestRemoveClock();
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
    RegisterFormLoader([](TComponent* Instance, const TClassInfo* Class) {
        const TBuiltInForm* f = FindBuiltInForm(Class->Name);
        if (!f || !IsBuiltInFormStream(*f)) return false;
        TMemoryStream s;
        s.WriteBuffer(f->Data, static_cast<int32_t>(f->Size));
        s.SetPosition(0);
        ReadFormStream(s, Instance);
        return true;
    });
    auto read = [] {
        auto f = std::make_unique<TFileForm>(nullptr);
        f->ReadForm();
        return f;
    };
    EXPECT_EQ(read()->Caption(), "Built in");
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
    for (const std::string& broken :
         {std::string("<xform><TFileForm"),
          xfm(replaced("SkinForm\"/>", "SkinForm\"><TNoSuchClass Name=\"X\"/></TFileForm>"))}) {
        std::ofstream(file) << broken;
        auto f = read();
        EXPECT_EQ(f->Caption(), "Built in") << broken;
        EXPECT_TRUE(f->FormFileName().empty());
    }
    cleanup();
    UnregisterBuiltInForms(&entry, 1);
}

} // namespace
