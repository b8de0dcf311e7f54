// The message box: its form (built in or a form file), buttons and icons per style, results by
// key and click, layout from "Config.xml", the one-box rule.
#include "controls/QZMsgBox.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ControlsFixture.h"
#include "TestFiles.h"
#include "controls/FSButton.h"
#include "controls/FSLabel.h"
#include "controls/FSListBox.h"
#include "controls/FSSkinImage.h"
#include "foundation/BuiltInForms.h"
#include "foundation/FSClasses.h"
#include "foundation/FormXML.h"
#include "foundation/LangMgr.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/StringList.h"
#include "vcl/Bitmap.h"
#include "win/UserControls.h"

namespace fs = std::filesystem;

namespace {
void PostKey(HWND Wnd, UINT Vk) {
    PostMessage(Wnd, WM_KEYDOWN, Vk, 1);
    PostMessage(Wnd, WM_KEYUP, Vk, static_cast<LPARAM>(0xC0000001));
}

class MsgBoxTest : public SkinnedControlTest {
protected:
    void SetUp() override {
        SkinnedControlTest::SetUp();
        Dir = fs::temp_directory_path() / ("msgbox-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        SetAppFolderOverride(Dir.string()); // no Config.xml unless a test writes one
    }
    void TearDown() override {
        SetAppFolderOverride("");
        fs::remove_all(Dir);
        SkinnedControlTest::TearDown();
    }
    void WriteConfig(const std::string& Text) { std::ofstream(Dir / "Config.xml") << Text; }
    fs::path Dir;

public:
    int Nested = 0;
    bool Asked = false;
    TMsgBoxForm* Box = nullptr;
    void AskAgain(TObject*, bool& Done) {
        if (Asked || !CurrentMsgBox()) return;
        Asked = true;
        std::string before = CurrentMsgBox()->lblInfo->Caption();
        Nested = ShowMsgBox("", "second", 0);
        EXPECT_EQ(CurrentMsgBox()->lblInfo->Caption(), before) << "the open box is unchanged";
        PostKey(Box->btnOk->Handle(), VK_RETURN);
        Done = true;
    }
};

std::string Shown(TMsgBoxForm* B) {
    std::string s;
    for (TFSButton* b : {B->btnYes, B->btnNo, B->btnOk, B->btnCancel})
        if (b->Visible()) s += (s.empty() ? "" : ",") + b->Name();
    if (B->lbFileList->Visible()) s += ",list";
    return s;
}
} // namespace

TEST_F(MsgBoxTest, EachStyleShowsItsButtonsAndIcon) {
    struct TCase {
        int Style;
        const char* Buttons;
        const char* Icon; // "" hidden
    } cases[] = {
        {0, "btnOk", "IconInfo(0)"},
        {7, "btnOk", "IconInfo(0)"},
        {64, "btnOk", "IconInfo(0)"},
        {1, "btnOk,btnCancel", "IconQuest(0)"},
        {2, "btnYes,btnNo,btnCancel", "IconQuest(0)"},
        {3, "btnYes,btnNo", "IconQuest(0)"},
        {6, "btnOk", "IconError(0)"},
        {8, "btnOk,list", ""},
        {9, "btnOk", "IconWarning(0)"},
        {4, "", "IconInfo(0)"},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<TMsgBoxForm> b(CreateMsgBox("Title", "Text", c.Style));
        EXPECT_EQ(Shown(b.get()), c.Buttons) << c.Style;
        if (*c.Icon) {
            EXPECT_TRUE(b->imgbase->Visible()) << c.Style;
            EXPECT_EQ(b->imgbase->SkinName(), c.Icon) << c.Style;
        } else {
            EXPECT_FALSE(b->imgbase->Visible()) << c.Style;
        }
    }
}

TEST_F(MsgBoxTest, BuiltInLayoutCentresTheButtonRow) {
    std::unique_ptr<TMsgBoxForm> b(CreateMsgBox("", "Text", 2));
    EXPECT_EQ(b->Width(), 364);
    // The rows are laid out for a 146-pixel box; the skin's frame is taller than the 33 pixels
    // that counts on, so the box grows until its buttons show whole.
    EXPECT_EQ(b->ClientHeight(), 146 - 30 + 4);
    EXPECT_GT(b->Height(), 146);
    EXPECT_EQ(b->Caption(), "Information") << "no language: the built-in caption stays";
    int w = b->ClientWidth();
    int left = static_cast<int>(std::nearbyint(w / 2.0 - (3 * 80 + 2 * 4) / 2.0));
    EXPECT_EQ(b->btnYes->Left(), left);
    EXPECT_EQ(b->btnNo->Left(), left + 84);
    EXPECT_EQ(b->btnCancel->Left(), left + 168);
    EXPECT_EQ(b->btnYes->Top(), 146 - 30 - 25);
    EXPECT_EQ(b->lblInfo->BoundsRect(), Rect(60, 30, 360, 68));
}

TEST_F(MsgBoxTest, KeysAndClicksGiveTheButtonsResults) {
    struct TCase {
        int Style;
        const char* Action; // "enter", "escape", or a button to click (OK alone is the cancel too)
        int Result;
    } cases[] = {
        {0, "enter", mrOk},      {1, "escape", mrCancel}, {1, "enter", mrOk},  {2, "btnNo", mrNo},
        {2, "escape", mrCancel}, {3, "enter", mrYes},     {3, "btnNo", mrNo},  {8, "enter", mrOk},
        {0, "escape", mrOk},     {6, "escape", mrOk},     {8, "escape", mrOk}, {9, "escape", mrOk},
    };
    for (const TCase& c : cases) {
        TStringList files;
        files.Add("/videos/broken.avi");
        TMsgBoxForm* b = CreateMsgBox("", "Question?", c.Style, &files);
        std::string a = c.Action;
        TFSButton* first = c.Style == 2 || c.Style == 3 ? b->btnYes : b->btnOk;
        if (a == "enter" || a == "escape") {
            PostKey(first->Handle(), a == "enter" ? VK_RETURN : VK_ESCAPE);
            // A box that ignored the key closes through its frame (mrCancel) instead of waiting.
            PostMessage(b->Handle(), WM_CLOSE, 0, 0);
        } else {
            HWND h = b->FindComponent(a) ? static_cast<TFSButton*>(b->FindComponent(a))->Handle() : nullptr;
            ASSERT_TRUE(h);
            PostMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            PostMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        }
        EXPECT_EQ(RunMsgBox(b), c.Result) << c.Style << " " << a;
        EXPECT_EQ(CurrentMsgBox(), nullptr);
    }
}

TEST_F(MsgBoxTest, ASecondBoxWhileOneIsOpenAnswersMinusOne) {
    Box = CreateMsgBox("", "first", 0);
    Application->OnIdle = MakeEvent<&MsgBoxTest::AskAgain>(this);
    EXPECT_EQ(RunMsgBox(Box), mrOk);
    Application->OnIdle = nullptr;
    EXPECT_TRUE(Asked);
    EXPECT_EQ(Nested, -1);
    EXPECT_EQ(CurrentMsgBox(), nullptr);
}

TEST_F(MsgBoxTest, ConfigFileChangesTheLayoutAndABrokenOneIsIgnored) {
    WriteConfig(R"(<?xml version="1.0"?><Config><MessageForm>
        <Item FormWidth="420" FormHeight="0" BtnWidth="90" BtnHeight="-3" BtnSpace="10" InfoLeft="70"/>
        <Font Color="255"/></MessageForm></Config>)");
    {
        std::unique_ptr<TMsgBoxForm> b(CreateMsgBox("", "Text", 1));
        EXPECT_EQ(b->Width(), 420);
        EXPECT_EQ(b->btnOk->Top(), 146 - 30 - 25) << "0 keeps the default";
        EXPECT_EQ(b->btnOk->Width(), 90);
        EXPECT_EQ(b->btnOk->Height(), 25) << "below 0 keeps the default";
        EXPECT_EQ(b->btnCancel->Left() - b->btnOk->Left(), 100) << "BtnSpace 10";
        EXPECT_EQ(b->lblInfo->Left(), 70);
        EXPECT_EQ(b->lblInfo->Font()->Color(), 255);
    }
    WriteConfig("<Config><MessageForm><Item FormWidth=\"420\"");
    std::unique_ptr<TMsgBoxForm> b(CreateMsgBox("", "Text", 1));
    EXPECT_EQ(b->Width(), 364) << "malformed: the built-in layout";
}

TEST_F(MsgBoxTest, LongTextsWidenAndHeightenTheBox) {
    std::string first(140, 'x');
    std::unique_ptr<TMsgBoxForm> b(CreateMsgBox("", first + "\nsecond", 0));
    EXPECT_EQ(b->Width(), 700);
    EXPECT_EQ(b->lblInfo->Width(), 700 - 60 - 6 + 1);
    EXPECT_LE(b->lblInfo->Top() + b->lblInfo->Height(), b->btnOk->Top()) << "the text ends above the buttons";
    EXPECT_EQ(b->imgbase->Top(), 32);
    // The first line's width counts its characters, not the bytes of their UTF-8.
    std::string accented;
    for (int i = 0; i < 60; ++i)
        accented += "\u00e9";
    for (const std::string& line : {std::string(60, 'e'), accented}) {
        std::unique_ptr<TMsgBoxForm> sixty(CreateMsgBox("", line + "\nsecond", 0));
        EXPECT_EQ(sixty->Width(), 60 + 60 * 5 + 10 + 6) << line;
    }
    std::unique_ptr<TMsgBoxForm> many(CreateMsgBox("", "a\nb\nc\nd\ne\nf", 0));
    EXPECT_GT(many->lblInfo->Height(), 76) << "six lines are not cut to two";
    EXPECT_LE(many->btnOk->Top() + many->btnOk->Height(), many->ClientHeight()) << "the button shows whole";
}

TEST_F(MsgBoxTest, FileListStyleShowsListTextAndOkEvenWhenEmpty) {
    TStringList none;
    std::unique_ptr<TMsgBoxForm> b(CreateMsgBox("Failed", "These files failed:", 8, &none));
    EXPECT_EQ(b->lbFileList->BoundsRect().Top, 50);
    EXPECT_EQ(b->lbFileList->Height(), 270);
    EXPECT_EQ(b->lbFileList->Width(), 330);
    // The client ends 52 pixels below the list, and OK sits 30 pixels above the box's bottom
    // edge at that size; the box grows when that cuts the button under the skin's frame.
    const int frame = b->Height() - b->ClientHeight();
    EXPECT_EQ(b->btnOk->Top(), 50 + 270 + 52 + frame - 30 - 25);
    EXPECT_EQ(b->ClientHeight(), std::max(50 + 270 + 52, b->btnOk->Top() + 25 + 4));
    EXPECT_EQ(b->lblInfo->Left(), 18);
    EXPECT_TRUE(b->btnOk->Visible());
}

// A line longer than the list is wide wraps in a taller row instead of being cut.
TEST_F(MsgBoxTest, FileListRowsWrapLongLines) {
    TStringList files;
    files.Add("short.mp4: it cannot be read as video or audio");
    files.Add("a holiday film whose name runs on and on and on past the box.mp4: it cannot be read as video "
              "or audio");
    std::unique_ptr<TMsgBoxForm> b(CreateMsgBox("Failed", "2 file(s) could not be added:", 8, &files));
    b->Show();
    Pump();
    HWND list = b->lbFileList->Handle();
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
    const LRESULT shortRow = SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
    const LRESULT longRow = SendMessage(list, LB_GETITEMHEIGHT, 1, 0);
    EXPECT_GE(shortRow, 16);
    EXPECT_GE(longRow, 2 * shortRow - 8) << "the long line takes two lines or more";
    b->Hide();
}

// A name with no space to break at shows whole, broken between characters, and no row's text
// reaches the strip a long list's scroll bar takes; every row has the same margin above and
// below its text, so the gaps between names are even.
TEST_F(MsgBoxTest, ANameWithoutSpacesShowsWholeAndTheGapsAreEven) {
    TStringList files;
    files.Add(
        "a_rather_long_file_name_that_a_user_might_have_from_a_camera_export_2026_12_15_holiday_trip.avi: "
        "it cannot be read as video or audio");
    files.Add("short.mp4: it cannot be read as video or audio");
    files.Add(
        "a holiday film whose name runs on and on past the box.mp4: it cannot be read as video or audio");
    files.Add("clip.flv: Flash files cannot be converted");
    std::unique_ptr<TMsgBoxForm> b(CreateMsgBox("Failed", "4 file(s) could not be added:", 8, &files));
    b->Show();
    Pump();
    TFSListBox* list = b->lbFileList;
    TBitmap shot;
    shot.SetPixelFormat(pf32bit);
    shot.SetSize(list->ClientWidth(), list->ClientHeight());
    shot.Canvas()->Brush()->SetColor(clWhite);
    shot.Canvas()->FillRect(TRect(0, 0, shot.Width(), shot.Height()));
    list->Perform(WM_PAINT, reinterpret_cast<WPARAM>(shot.Canvas()->GetHandle()), 0);
    auto ink = [&](int X, int Y) {
        const uint32_t p = reinterpret_cast<uint32_t*>(shot.ScanLine(Y))[X];
        return ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 3 * 140;
    };
    const int strip = list->ClientWidth() - GetSystemMetrics(SM_CXVSCROLL) - 4;
    std::vector<int> above, below;
    for (int i = 0; i < files.Count(); ++i) {
        RECT r{};
        SendMessage(list->Handle(), LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        int first = -1, last = -1, inStrip = 0;
        for (int y = std::max(0, static_cast<int>(r.Top));
             y < std::min(shot.Height(), static_cast<int>(r.Bottom)); ++y)
            for (int x = 0; x < shot.Width(); ++x)
                if (ink(x, y)) {
                    if (first < 0) first = y;
                    last = y;
                    inStrip += x >= strip;
                }
        ASSERT_GE(first, 0) << "row " << i << " shows its text";
        EXPECT_EQ(inStrip, 0) << "row " << i << " runs past the width it wraps at (cut at the edge)";
        above.push_back(first - r.Top);
        below.push_back(r.Bottom - 1 - last);
    }
    const int lineHeight = static_cast<int>(SendMessage(list->Handle(), LB_GETITEMHEIGHT, 1, 0));
    EXPECT_GE(SendMessage(list->Handle(), LB_GETITEMHEIGHT, 0, 0), 2 * lineHeight - 8)
        << "the name without spaces takes two lines or more";
    for (size_t i = 1; i < above.size(); ++i) {
        EXPECT_NEAR(above[i], above[0], 2) << "the margin above row " << i;
        EXPECT_NEAR(below[i], below[0], 5) << "the margin below row " << i;
    }
    b->Hide();
}

TEST_F(MsgBoxTest, TextsComeFromTheLanguage) {
    LanguageMgr()->LoadFolder(std::string(VC_PROGRAM_DIR) + "/Languages/*.dat");
    ASSERT_TRUE(SetLanguage("ENU"));
    {
        std::unique_ptr<TMsgBoxForm> b(CreateMsgBox("", "Text", 2));
        EXPECT_EQ(b->Caption(), GetLangString("Info_Title"));
        EXPECT_EQ(b->btnOk->Caption(), GetLangString("INF_BtnOk"));
        EXPECT_EQ(b->btnYes->Caption(), GetLangString("INF_BtnYes"));
        std::unique_ptr<TMsgBoxForm> own(CreateMsgBox("Convert", "Text", 0));
        EXPECT_EQ(own->Caption(), "Convert");
    }
    FinalizeLanguages();
}

// The box reads its form like every window: a form file beside the program (or in "xforms")
// replaces the built-in form; one that is broken or lacks a component is logged and the
// built-in form stands in, so the box still answers.
TEST_F(MsgBoxTest, AFormFileReplacesTheBuiltInFormAndABadOneIsLogged) {
    fs::create_symlink(std::string(VC_PROGRAM_DIR) + "/QZ_Log.so", Dir / "QZ_Log.so");
    LogInit("msgbox.txt", -1, 0, 0);
    RegisterControlForms();
    const TBuiltInForm* builtIn = FindBuiltInForm("TMsgBoxForm");
    ASSERT_NE(builtIn, nullptr);
    TTempMemoryStream stream(builtIn->Data, static_cast<int64_t>(builtIn->Size));
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<xform>" + FormStreamToXMLText(stream, TFormXMLMode::Form) + "</xform>";
    auto replaced = [&](const std::string& From, const std::string& To) {
        std::string t = xml;
        size_t at = t.find(From);
        EXPECT_NE(at, std::string::npos) << From;
        return at == std::string::npos ? t : t.replace(at, From.size(), To);
    };
    const std::string ownFont = replaced("Tahoma", "DejaVu Serif");
    struct TCase {
        const char* What;
        fs::path Folder;
        std::string Text;
        const char* Font;
        const char* Logged;
    } cases[] = {
        {"none", {}, "", "Tahoma", nullptr},
        {"beside the program", Dir, ownFont, "DejaVu Serif", nullptr},
        {"in xforms", Dir / "xforms", ownFont, "DejaVu Serif", nullptr},
        {"not XML", Dir, "<xform><TMsgBoxForm", "Tahoma", "not a readable form file"},
        {"without btnNo", Dir, replaced("\"btnNo\"", "\"btnMaybe\""), "Tahoma",
         "it has no component \"btnNo\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(Dir / "xforms");
        fs::remove(Dir / "TMsgBoxForm.xfm");
        if (!c.Folder.empty()) {
            fs::create_directories(c.Folder);
            std::ofstream(c.Folder / "TMsgBoxForm.xfm") << c.Text;
        }
        std::unique_ptr<TMsgBoxForm> b(CreateMsgBox("Title", "Text", 2));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Font()->Name(), c.Font);
        EXPECT_EQ(Shown(b.get()), "btnYes,btnNo,btnCancel");
        EXPECT_EQ(b->btnNo->ModalResult(), mrNo);
        EXPECT_EQ(b->lblInfo->Caption(), "Text");
        EXPECT_EQ(b->Caption(), "Title");
        EXPECT_FALSE(b->ShowAnimate);
        if (c.Logged) {
            EXPECT_NE(ReadWholeFile((Dir / "Log/msgbox.txt").string()).find(c.Logged), std::string::npos)
                << ReadWholeFile((Dir / "Log/msgbox.txt").string());
            EXPECT_TRUE(b->FormFileName().empty());
        }
    }
}
