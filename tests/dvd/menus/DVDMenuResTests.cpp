// DVD menu templates: the configuration and its categories, folder scans, template files with
// their labels, frames and buttons, positions, folders, and damaged or hostile templates.
#include "dvd/DVDMenuRes.h"
#include "dvd/DVDMenuDesign.h"
#include "vcl/Forms.h"

#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "tests/platform/rtl/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace dvd;
namespace fs = std::filesystem;

namespace {

class MenuRes : public ::testing::Test {
protected:
    // The log goes to a program folder of the suite's own, from before any template logs.
    static void SetUpTestSuite() {
        Prog = new TTestFolder("menures-prog");
        fs::create_symlink(std::string(VC_PROGRAM_DIR) + "/QZ_Log.so", *Prog / "QZ_Log.so");
        SetAppFolderOverride(Prog->Path());
        LogInit("menus.txt", -1, 0, 0);
    }
    static void TearDownTestSuite() {
        SetAppFolderOverride("");
        delete Prog;
    }
    static inline TTestFolder* Prog = nullptr;

    void SetUp() override {
        Root = Dir.Path() + "/MenuRes/";
        fs::create_directories(Root + "Template");
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(Root + rel).parent_path());
        WriteWholeFile(Root + rel, text);
    }
    TTestFolder Dir{"menures"};
    std::string Root;
    TDVDMenuResMgr Mgr;
};

TEST_F(MenuRes, ConfigurationListsCategoriesAndAddsCustom) {
    Write("DefaultTemplate.cfg", "[CONFIG]\nDEFAULT_FRAME_PATH=Frames\\\nDEFAULT_PRVEBTN_PATH=PrveBtn\\\n"
                                 "[TemplatesInfo]\nTemplateSubjectCount=3\nSubjectName0=Classic\nSubjectPath0=Classic\n"
                                 "SubjectCount0=4\nSubjectName1=NoPath\nSubjectName2=Holiday\nSubjectPath2=Holiday\n");
    ASSERT_TRUE(Mgr.LoadTemplateCategories(Root + "DefaultTemplate.cfg"));
    ASSERT_EQ(Mgr.Categories.Count(), 3);
    EXPECT_EQ(Mgr.Categories.Items(0)->Name, "Classic");
    EXPECT_EQ(Mgr.Categories.Items(0)->SubjectCount, 4);
    EXPECT_EQ(Mgr.Categories.Items(0)->Folder, Root + "Template/Classic/");
    EXPECT_EQ(Mgr.Categories.Items(1)->Name, "Holiday") << "an entry without a path is skipped, the next read";
    EXPECT_TRUE(Mgr.Categories.Items(2)->IsCustom);
    EXPECT_EQ(Mgr.GetFolder(fkFrame), Root + "Frames/");
    EXPECT_EQ(Mgr.GetFolder(fkMenuButton), Root + "MenuButtons/") << "default of its key";
    EXPECT_EQ(Mgr.GetFolder(fkPlayButton), "") << "a missing key leaves the folder empty";
    EXPECT_EQ(Mgr.GetFolder(99), "");

    TDVDMenuResMgr other;
    Write("DefaultTemplate.cfg", "[TemplatesInfo]\nTemplateSubjectCount=1\nSubjectName0=custom\nSubjectPath0=c\n");
    ASSERT_TRUE(other.LoadTemplateCategories(Root + "DefaultTemplate.cfg"));
    ASSERT_EQ(other.Categories.Count(), 1);
    EXPECT_FALSE(other.Categories.Items(0)->IsCustom);
    EXPECT_FALSE(TDVDMenuResMgr().LoadTemplateCategories(Root + "missing.cfg"));
}

TEST_F(MenuRes, ScanMakesACategoryPerFolder) {
    fs::create_directories(Root + "Template/Kids");
    fs::create_directories(Root + "Template/custom");
    fs::create_directories(Root + "PrevBtn");
    ASSERT_TRUE(Mgr.ScanTemplateFolders(Root + "Template"));
    ASSERT_EQ(Mgr.Categories.Count(), 2);
    EXPECT_EQ(Mgr.Categories.Items(0)->Name, "Kids");
    EXPECT_TRUE(Mgr.Categories.Items(1)->IsCustom);
    EXPECT_EQ(Mgr.GetFolder(fkPrevButton), Root + "PrevBtn/") << "no PrveBtn folder here";
    EXPECT_FALSE(TDVDMenuResMgr().ScanTemplateFolders(Root + "Template/Kids"));
}

TEST_F(MenuRes, ReadsATemplate) {
    Write("DefaultTemplate.cfg", "[CONFIG]\nDEFAULT_BACKGROUND_PATH=BackGround\\\nDEFAULT_PLAYBTN_PATH=PlayBtn\nDEFAULT_FRAME_PATH=Frames\n"
                                 "DEFAULT_BUTTONS_PATH=BtnThuml\n[TemplatesInfo]\nTemplateSubjectCount=1\n"
                                 "SubjectName0=Classic\nSubjectPath0=Classic\n");
    fs::create_directories(Root + "BackGround/Aspect43");
    Write("Template/Classic/Blue.ini",
          "[Version]\nVer=3\n[Background]\npreview=blue.png\nbkgnd_path=blue_bg.jpg\nbkgnd_color=clRed\n"
          "focus_color=$00FF00\n"
          "[RootMenu]\ntext_num=2\ntext0_content=My Disc\\r\\nHoliday\ntext0_pos=100,40,500,60\n"
          "text0_font_name=DejaVu Sans\ntext0_font_size=28\ntext0_font_color=clBlue\ntext0_font_bold=1\n"
          "text0_font_style=2\ntext1_content=Second\ntext1_pos=10,20,100\n"
          "playallbtn_caption=Play all\nbtnplayall_path=all.png\nbtnplayall_pos=300,450,150,40\n"
          "playbtn_path=play.png\nplaybtn_pos=100,450,150,40\nplaybtn_font_style=5\n"
          "[Items]\ntext_num=1\ntext0_content=Titles\ntext0_pos=10,10,200,40\n"
          "[Frame]\nframe_num=2\nframe0_path=f.png\nframe0_pos=50,100,200,150\nframe1_path=f.png\n"
          "frame1_pos=300,100,200,150\n[Buttons]\nreturnbtn_path=back.png\nreturnbtn_pos=20,500,100,40\n");
    ASSERT_TRUE(Mgr.LoadTemplateCategories(Root + "DefaultTemplate.cfg"));
    TDVDMenuResCatetory* c = Mgr.Categories.Items(0);
    ASSERT_TRUE(c->LoadCategoryTemplates());
    ASSERT_EQ(c->Templates.Count(), 1);
    TDVDMenuRes* t = c->Templates.Items(0);
    EXPECT_EQ(t->Name, "Blue");
    EXPECT_EQ(t->Version, 3);
    EXPECT_EQ(t->PreviewFile, Root + "Template/Classic/blue.png");
    EXPECT_EQ(t->GetBackgroundFile(), Root + "BackGround/Aspect43/blue_bg.jpg");
    Mgr.Aspect = 1;
    EXPECT_EQ(t->GetBackgroundFile(), Root + "BackGround/blue_bg.jpg") << "no 16:9 folder";
    EXPECT_EQ(t->BackgroundColor, 0x0000FF);
    EXPECT_EQ(t->FocusColor, 0x00FF00);
    EXPECT_EQ(t->PressColor, 0x0000FF);

    ASSERT_EQ(t->RootItems.Count(), 4);
    auto* label = static_cast<TDVDMenuResLabel*>(t->RootItems.Items(0));
    EXPECT_EQ(label->Kind, TDVDMenuItemKind::Label);
    EXPECT_EQ(label->Text, "My Disc\\r\\nHoliday") << "turned into line breaks by the page item";
    EXPECT_EQ(label->Rect, Rect(100, 40, 600, 100));
    EXPECT_EQ(label->Font->Name(), "DejaVu Sans");
    EXPECT_EQ(label->Font->Size(), 28);
    EXPECT_EQ(label->Font->Color(), 0xFF0000);
    EXPECT_TRUE(label->Font->Style() == TFontStyles{fsItalic}) << "the style bits replace the bold flag";
    EXPECT_EQ(t->RootItems.Items(1)->Rect, Rect(10, 20, 110, 20)) << "three fields: no height";
    auto* play = static_cast<TDVDMenuResButton*>(t->RootItems.Items(2));
    EXPECT_EQ(play->ButtonKind, bkPlayAll);
    EXPECT_EQ(play->Caption, "Play all");
    EXPECT_EQ(play->FileName, Root + "MenuButtons/all.png");
    auto* single = static_cast<TDVDMenuResButton*>(t->RootItems.Items(3));
    EXPECT_EQ(single->ButtonKind, bkPlay);
    EXPECT_EQ(single->GetFolder(true), Root + "BtnThuml/");
    EXPECT_TRUE(single->Font->Style() == (TFontStyles{fsBold, fsUnderline}));

    ASSERT_EQ(t->TitleItems.Count(), 4);
    EXPECT_EQ(t->TitleItems.Items(1)->Kind, TDVDMenuItemKind::Frame);
    EXPECT_EQ(static_cast<TDVDMenuResFrame*>(t->TitleItems.Items(1))->FileName, Root + "Frames/f.png");
    EXPECT_EQ(t->TitleItems.Items(3)->Kind, TDVDMenuItemKind::Button);
    EXPECT_EQ(t->TextCount, 1);
    EXPECT_EQ(t->FrameCount, 2);
}

TEST_F(MenuRes, PositionsParseAsFarAsTheyGo) {
    struct {
        const char* Text;
        bool Ok;
        TRect Rect;
    } cases[] = {
        {"1,2,3,4", true, Rect(1, 2, 4, 6)},
        {"10,20,100", false, Rect(10, 20, 110, 0)},
        {"10,20,-1,5", false, Rect(10, 20, 0, 0)},
        {" 7 , 8 ,x,1", false, Rect(7, 8, 0, 0)},
        {"", false, Rect(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TRect r{0, 0, 0, 0};
        EXPECT_EQ(StrToMenuRect(c.Text, r), c.Ok);
        EXPECT_EQ(r, c.Rect);
    }
    EXPECT_EQ(JoinResPath("a", "b.png"), "a/b.png");
    EXPECT_EQ(JoinResPath("", "b.png"), "b.png");
    EXPECT_EQ(JoinResPath("a/", ""), "");
    EXPECT_EQ(JoinResPath("a\\", "x\\y.png"), "a/x/y.png");
}

TEST_F(MenuRes, DamagedTemplatesAreLeftOutAndTheOthersLoad) {
    Write("DefaultTemplate.cfg", "[TemplatesInfo]\nTemplateSubjectCount=2\nSubjectName0=A\nSubjectPath0=A\n"
                                 "SubjectName1=Evil\nSubjectPath1=../../outside\n");
    Write("Template/A/1_badcolour.ini", "[Background]\nbkgnd_color=notacolour\n");
    Write("Template/A/2_good.ini", "[RootMenu]\ntext_num=4\ntext0_pos=10,10,100,20\ntext1_pos=900,10,100,20\n"
                                   "text2_pos=10,10,-5,20\ntext3_pos=-200,-200,100,100\n"
                                   "playbtn_path=../../../etc/passwd\nplaybtn_pos=1,1,10,10\n");
    Write("Template/A/3_garbage.ini", std::string("\x01\x02[[[=\xff\n=\n", 10));
    Write("Template/A/4_huge.ini", "[RootMenu]\ntext_num=2000000000\n");
    ASSERT_TRUE(Mgr.LoadTemplateCategories(Root + "DefaultTemplate.cfg"));
    ASSERT_EQ(Mgr.Categories.Count(), 2) << "the category outside the resources is left out";
    TDVDMenuResCatetory* a = Mgr.Categories.Items(0);
    ASSERT_TRUE(a->LoadCategoryTemplates());
    ASSERT_EQ(a->Templates.Count(), 3) << "only the one with a bad colour is left out";
    TDVDMenuRes* good = a->Templates.Items(0);
    EXPECT_EQ(good->Name, "2_good");
    ASSERT_EQ(good->RootItems.Count(), 3) << "labels off the page are left out";
    EXPECT_EQ(good->RootItems.Items(1)->Rect, Rect(10, 10, 10, 30)) << "a negative width becomes none";
    EXPECT_EQ(good->RootItems.Items(2)->Kind, TDVDMenuItemKind::Button);
    EXPECT_EQ(static_cast<TDVDMenuResButton*>(good->RootItems.Items(2))->FileName, "")
        << "a picture outside the resources is never read";
    std::string log = ReadWholeFile(*Prog / "Log/menus.txt");
    EXPECT_NE(log.find("is no colour"), std::string::npos) << log;
    EXPECT_NE(log.find("off the page"), std::string::npos) << log;
    EXPECT_NE(log.find("outside the menu resources"), std::string::npos) << log;
}

} // namespace

TEST_F(MenuRes, MissingPicturesLeaveTheirItemsWithoutOne) {
    Write("DefaultTemplate.cfg", "[TemplatesInfo]\nTemplateSubjectCount=1\nSubjectName0=A\nSubjectPath0=A\n");
    Write("Template/A/t.ini", "[Background]\nbkgnd_path=nothere.png\n[RootMenu]\n"
                              "playallbtn_path=gone.png\nplayallbtn_pos=10,10,100,40\nplayallbtn_caption=Play\n");
    ASSERT_TRUE(Mgr.LoadTemplateCategories(Root + "DefaultTemplate.cfg"));
    ASSERT_TRUE(Mgr.Categories.Items(0)->LoadCategoryTemplates());
    ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
    {
        TDVDMenuPage page(nullptr);
        page.LoadFromRes(Mgr.Categories.Items(0)->Templates.Items(0));
        ASSERT_EQ(page.Items.Count(), 1);
        auto* button = dynamic_cast<TDVDMenuButton*>(page.Items.Items(0));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->Picture(), nullptr);
        EXPECT_EQ(button->Caption(), "Play") << "the button stays, with its caption";
        EXPECT_EQ(page.Background(), nullptr) << "the page keeps its colour only";
        EXPECT_FALSE(page.RenderPageToStream(false).empty());
    }
    AppShutdown();
    std::string log = ReadWholeFile(*Prog / "Log/menus.txt");
    EXPECT_NE(log.find("gone.png\" is missing"), std::string::npos) << log;
}
