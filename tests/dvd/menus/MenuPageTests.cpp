// Menu pages and the page manager: the shipped templates, pages for 1, 6 and 13 titles, buttons
// shown where they lead somewhere, thumbnails, labels, settings, and every shipped template's
// pages rendered for three generated titles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dvd/DVDMenuPageMgr.h"
#include "foundation/IniConfig.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "tests/platform/rtl/TestFiles.h"
#include "vcl/Forms.h"

using namespace dvd;
namespace fs = std::filesystem;

namespace {

const std::string MenuRes = std::string(VC_PROGRAM_DIR) + "/MenuRes/";

class MenuPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        MainConfig.Init(Dir / "videoconverter.ini", "");
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 800, 620);
        Holder = new TPanel(Form);
        Holder->SetParent(Form);
        Holder->SetBounds(0, 0, 757, 568);
        Form->Show();
        ASSERT_TRUE(Res.LoadTemplateCategories(MenuRes + "DefaultTemplate.cfg"));
        for (const auto& c : Res.Categories)
            c->LoadCategoryTemplates();
    }
    void TearDown() override {
        Titles.Clear();
        delete Form;
        MainConfig.Init("", "");
        AppShutdown();
    }
    TDVDMenuRes* Template(const std::string& Name) {
        for (const auto& c : Res.Categories)
            for (const auto& t : c->Templates)
                if (t->Name == Name) return t.get();
        return nullptr;
    }
    void MakeTitles(int N) {
        Titles.Clear();
        for (int i = 0; i < N; ++i) {
            auto* t = new TDVDMenuTask;
            t->Task = reinterpret_cast<TMediaTask*>(uintptr_t(0x1000 + i * 16));
            Titles.Add(t);
        }
    }
    static int Visible(TDVDMenuPage* P, TDVDMenuItemKind Kind) {
        int n = 0;
        for (TDVDMenuItem* i : P->Items)
            n += i->Kind == Kind && i->Visible();
        return n;
    }
    static TDVDMenuButton* Button(TDVDMenuPage* P, TDVDMenuButtonKind K) {
        for (TDVDMenuItem* i : P->Items)
            if (auto* b = dynamic_cast<TDVDMenuButton*>(i); b && b->ButtonKind == K) return b;
        return nullptr;
    }
    TTestFolder Dir{"menupages"};
    TForm* Form = nullptr;
    TPanel* Holder = nullptr;
    TDVDMenuResMgr Res;
    TFSObjectList Titles;
};

TEST_F(MenuPages, ShippedTemplatesLoadWithTheirPictures) {
    ASSERT_EQ(Res.Categories.Count(), 4);
    EXPECT_EQ(Res.Categories.Items(0)->Name, "Classic");
    EXPECT_EQ(Res.Categories.Items(1)->Name, "Holiday");
    EXPECT_EQ(Res.Categories.Items(2)->Name, "No Menu");
    EXPECT_TRUE(Res.Categories.Items(3)->IsCustom);
    int templates = 0;
    for (const auto& c : Res.Categories)
        for (const auto& t : c->Templates) {
            ++templates;
            SCOPED_TRACE(t->Name);
            EXPECT_TRUE(fs::exists(t->PreviewFile)) << t->PreviewFile;
            for (uint8_t aspect : {0, 1}) {
                Res.Aspect = aspect;
                EXPECT_TRUE(fs::exists(t->GetBackgroundFile())) << t->GetBackgroundFile();
            }
            EXPECT_NE(t->GetBackgroundFile().find("Aspect169"), std::string::npos);
            for (const auto* list : {&t->RootItems, &t->TitleItems})
                for (const auto& item : *list) {
                    EXPECT_GE(item->Rect.Left, 0);
                    EXPECT_LE(item->Rect.Right, 757);
                    EXPECT_LE(item->Rect.Bottom, 568);
                    if (auto* img = dynamic_cast<TDVDMenuResImage*>(item.get())) {
                        EXPECT_TRUE(fs::exists(img->FileName)) << img->FileName;
                    }
                }
        }
    EXPECT_EQ(templates, 4);
    // "0", listed as "No Menu": no frame, so no menu pages.
    TDVDMenuRes* none = Template("0");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->RootItems.Count(), 0);
    EXPECT_EQ(none->TitleItems.Count(), 0);
}

TEST_F(MenuPages, PagesFor1And6And13Titles) {
    TDVDMenuRes* t = Template("Blue");
    ASSERT_TRUE(t);
    struct {
        int Titles, Pages, LastFrames;
    } cases[] = {{1, 2, 1}, {6, 2, 6}, {13, 4, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.Titles);
        MakeTitles(c.Titles);
        TDVDMenuPageMgr mgr(Holder, &Titles, nullptr);
        EXPECT_FALSE(mgr.HasMenu());
        mgr.SetTemplate(t);
        EXPECT_TRUE(mgr.HasMenu());
        EXPECT_EQ(mgr.FramesPerPage(), 6);
        ASSERT_EQ(mgr.Pages().Count(), c.Pages);
        TDVDMenuPage* main = mgr.Pages().Items(0);
        EXPECT_EQ(main->Kind, 1);
        EXPECT_EQ(Visible(main, TDVDMenuItemKind::Frame), 0) << "the main page has no frames";
        EXPECT_TRUE(main->Visible());
        EXPECT_EQ(Button(main, bkPlayAll)->CaptionAlign(), 1);
        TDVDMenuPage* last = mgr.Pages().Items(c.Pages - 1);
        EXPECT_EQ(last->Kind, 2);
        EXPECT_EQ(Visible(last, TDVDMenuItemKind::Frame), c.LastFrames);
        EXPECT_FALSE(Button(last, bkNext)->Visible()) << "no next page after the last";
        EXPECT_FALSE(Button(mgr.Pages().Items(1), bkPrev)->Visible()) << "no page before the first";
        if (c.Pages > 2) {
            EXPECT_TRUE(Button(mgr.Pages().Items(1), bkNext)->Visible());
            EXPECT_TRUE(Button(last, bkPrev)->Visible());
        }
        // Frames carry the titles in order across the pages.
        int number = 0;
        for (int p = 1; p < c.Pages; ++p)
            for (TDVDMenuItem* i : mgr.Pages().Items(p)->Items)
                if (auto* f = dynamic_cast<TDVDMenuFrame*>(i); f && f->Visible()) {
                    EXPECT_EQ(f->TitleNumber(), number + 1);
                    EXPECT_EQ(f->Data, Titles.Items(number));
                    ++number;
                }
        EXPECT_EQ(number, c.Titles);
        // A finished conversion finds its frame.
        auto* lastTask = static_cast<TDVDMenuTask*>(Titles.Items(c.Titles - 1))->Task;
        mgr.SetTaskOutput(lastTask, "/out/title.mpg");
        mgr.SetTaskOutput(nullptr, "/out/other.mpg");
        EXPECT_EQ(mgr.TitleFiles().Count(), 2);
        bool found = false;
        for (TDVDMenuItem* i : last->Items)
            if (auto* f = dynamic_cast<TDVDMenuFrame*>(i); f && f->TitleFile == "/out/title.mpg")
                found = true;
        EXPECT_TRUE(found);
    }
}

// Parallel conversions end in any order: the titles' files stay in the titles' order, with and
// without a menu, and a file of no title comes after them.
TEST_F(MenuPages, TitleFilesKeepTheTitlesOrderWhateverOrderTheConversionsEnd) {
    MakeTitles(4);
    auto task = [&](int I) { return static_cast<TDVDMenuTask*>(Titles.Items(I))->Task; };
    for (const char* name : {"Blue", "0"}) {
        SCOPED_TRACE(name);
        TDVDMenuPageMgr mgr(Holder, &Titles, Template(name));
        for (int i : {2, 1, 3})
            mgr.SetTaskOutput(task(i), "/out/Slide" + std::to_string(i) + ".mpg");
        mgr.SetTaskOutput(nullptr, "/out/other.mpg");
        mgr.SetTaskOutput(task(0), "/out/Slide0.mpg");
        std::vector<std::string> files;
        for (int i = 0; i < mgr.TitleFiles().Count(); ++i)
            files.push_back(mgr.TitleFiles().Strings(i));
        EXPECT_EQ(files, (std::vector<std::string>{"/out/Slide0.mpg", "/out/Slide1.mpg", "/out/Slide2.mpg",
                                                   "/out/Slide3.mpg", "/out/other.mpg"}));
    }
}

TEST_F(MenuPages, NoTitlesKeepTheOldPages) {
    MakeTitles(0);
    TDVDMenuPageMgr mgr(Holder, &Titles, Template("Sunset"));
    EXPECT_TRUE(mgr.HasMenu());
    EXPECT_EQ(mgr.Pages().Count(), 0);
    EXPECT_EQ(mgr.GetLabelFont(0), nullptr);
    EXPECT_FALSE(mgr.ThumbFolder().empty());
}

// A window gives the manager a folder of its own: two managers never share their pictures.
TEST_F(MenuPages, AFolderGivenKeepsTheThumbnailsApart) {
    fs::create_directories(Dir / "one");
    fs::create_directories(Dir / "two");
    TDVDMenuPageMgr one(Holder, &Titles, nullptr, Dir / "one"), two(Holder, &Titles, nullptr, Dir / "two");
    EXPECT_EQ(one.ThumbFolder(), Dir / "one/DVDMenuThumbImage");
    EXPECT_EQ(two.ThumbFolder(), Dir / "two/DVDMenuThumbImage");
    EXPECT_TRUE(fs::is_directory(one.ThumbFolder()));
    TDVDMenuPageMgr none(Holder, &Titles, nullptr, std::string());
    EXPECT_TRUE(none.ThumbFolder().empty()) << "no folder of its own, no thumbnails";
}

TEST_F(MenuPages, ThumbnailFolderGoesOnlyWhenEmpty) {
    std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", Dir.Path().c_str(), 1);
    std::string folder = Dir / ("vc-" + std::to_string(::getuid()) + "/DVDMenuThumbImage");
    {
        TDVDMenuPageMgr mgr(Holder, &Titles, nullptr);
        EXPECT_EQ(mgr.ThumbFolder(), folder);
        EXPECT_TRUE(fs::is_directory(folder));
    }
    EXPECT_FALSE(fs::exists(folder));
    {
        TDVDMenuPageMgr mgr(Holder, &Titles, nullptr);
        WriteWholeFile(folder + "/t.png", "x");
    }
    EXPECT_TRUE(fs::exists(folder + "/t.png")) << "a folder with files stays";
    if (saved.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", saved.c_str(), 1);
}

TEST_F(MenuPages, SettingsAreWrittenAndAppliedToEveryPage) {
    MakeTitles(7);
    TDVDMenuPageMgr mgr(Holder, &Titles, Template("Sunset"));
    ASSERT_EQ(mgr.Pages().Count(), 3);
    EXPECT_EQ(mgr.GetLabelFont(mgr.Pages().Count()), nullptr);
    mgr.SetMenuLabel("Summer 2026");
    EXPECT_EQ(MainConfig.ReadString("Output", "MenuLabel", ""), "Summer 2026");
    MainConfig.WriteString("Output", "MenuLabel", "changed elsewhere");
    mgr.SetMenuLabel("Summer 2026");
    EXPECT_EQ(MainConfig.ReadString("Output", "MenuLabel", ""), "changed elsewhere")
        << "the same text writes nothing";
    std::vector<std::string> played;
    struct TSink {
        std::vector<std::string>* P;
        void Play(const std::string& F) { P->push_back(F); }
    } sink{&played};
    mgr.OnPlayMusic = MakeEvent<&TSink::Play>(&sink);
    mgr.ShowPage(1);
    EXPECT_TRUE(played.empty()) << "no music set";
    mgr.SetMenuBackMusic("/music/theme.mp3");
    mgr.SetEnableMenuBackMusic(false);
    mgr.ShowPage(2);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], "");
    mgr.SetEnableMenuBackMusic(true);
    mgr.ShowPage(0);
    EXPECT_EQ(played.back(), "/music/theme.mp3");
    EXPECT_EQ(MainConfig.ReadString("Output", "EnableMenuBackMusic", ""), "1");
    EXPECT_EQ(mgr.CurrentPageIndex(), 0);
    EXPECT_TRUE(mgr.Pages().Items(0)->Visible());
    EXPECT_FALSE(mgr.Pages().Items(2)->Visible());
    for (TDVDMenuPage* p : mgr.Pages())
        for (TDVDMenuItem* i : p->Items)
            if (auto* l = dynamic_cast<TDVDMenuLabel*>(i)) {
                EXPECT_EQ(l->Caption(), "Summer 2026");
            }
}

TEST_F(MenuPages, ThumbnailsAreDecodedOrReplaced) {
    std::string clip = media::test::FixturePath(media::test::TFixture::Mp4);
    ASSERT_FALSE(clip.empty());
    std::string png = Dir / "t1.png";
    EXPECT_TRUE(MakeTitleThumbnail(clip, png, 1));
    TGPGraphic pic;
    pic.LoadFromFile(png);
    EXPECT_EQ(pic.GetWidth(), 160);
    WriteWholeFile(Dir / "broken.mp4", "not a movie at all");
    std::string placeholder = Dir / "t2.png";
    EXPECT_FALSE(MakeTitleThumbnail(Dir / "broken.mp4", placeholder, 2));
    EXPECT_TRUE(fs::exists(placeholder)) << "a placeholder takes its place";
}

TEST_F(MenuPages, LabelTextLinesShadowAndAlignment) {
    TDVDMenuRes t(&Res, nullptr, "x");
    TDVDMenuResLabel r(&t);
    r.Text = "Two\\nLines";
    r.Font->SetName("DejaVu Sans");
    r.Font->SetSize(20);
    r.Rect = Rect(100, 100, 300, 140);
    TDVDMenuPage page(Holder);
    page.SetParent(Holder);
    page.SetPageWidth(757);
    page.SetPageHeight(568);
    auto* label = new TDVDMenuLabel(&page);
    label->SetParent(&page);
    label->LoadFromRes(&r);
    EXPECT_EQ(label->Caption(), "Two\nLines");
    TDVDMenuResLabel back(&t);
    label->SaveToRes(&back);
    EXPECT_EQ(back.Text, "Two\\nLines");
    // A larger design size re-measures even when the font already has that size.
    int smallH = label->Height();
    label->Font()->SetSize(28);
    label->SetDesignFontSize(28);
    EXPECT_GT(label->Height(), smallH);
    int plainW = label->Width(), plainH = label->Height();
    label->ShadowOffsetX = 3;
    label->ShadowOffsetY = 2;
    label->EffectStyle = 8;
    label->DoAutoSize();
    EXPECT_EQ(label->Width(), plainW + 3);
    EXPECT_EQ(label->Height(), plainH + 2);
    label->Alignment = 1;
    int right = label->Left() + label->Width();
    label->SetCaption("Two much longer\nLines");
    EXPECT_GT(label->Width(), plainW + 3);
    EXPECT_EQ(label->Left() + label->Width(), right) << "a right-aligned label keeps its right edge";
    // A page that reads right to left mirrors the alignment: now the left edge stays.
    page.BiDiMode = bdRightToLeft;
    page.ParentBiDiMode = false;
    int left = label->Left();
    label->SetCaption("Two\nLines");
    EXPECT_EQ(label->Left(), left) << "mirrored, a right-aligned label keeps its left edge";
    label->Alignment = 0;
    right = label->Left() + label->Width();
    label->SetCaption("Two much longer\nLines");
    EXPECT_EQ(label->Left() + label->Width(), right) << "mirrored, a left-aligned label keeps its right edge";
    page.BiDiMode = bdLeftToRight;
    page.ParentBiDiMode = true;
    label->Alignment = 1;
    // Zooming re-measures: the size follows the scaled font.
    int w1 = label->Width();
    page.SetScale(2.0);
    EXPECT_NEAR(label->Width(), 2 * w1 - 11, 12);
}

TEST_F(MenuPages, GlowReplacesTheShadowWhenBothAreAsked) {
    TDVDMenuPage page(Holder);
    page.SetParent(Holder);
    page.SetPageWidth(757);
    page.SetPageHeight(568);
    auto* label = new TDVDMenuLabel(&page);
    label->SetParent(&page);
    label->Font()->SetName("DejaVu Sans");
    label->Font()->SetColor(clWhite);
    label->Font()->SetStyle({fsBold});
    label->SetDesignFontSize(30);
    label->HalationColor = clRed;
    label->HalationValue = 40;
    label->ShadowColor = clLime;
    label->ShadowOpacity = 255;
    label->ShadowOffsetX = 3;
    label->ShadowOffsetY = 2;
    label->SetCaption("Glow");
    auto count = [&](int Style) {
        label->EffectStyle = Style;
        label->DoAutoSize();
        TGPBitmapPtr b = label->RenderToBitmap(0, 1.0f);
        int red = 0, green = 0;
        for (ARGB p : b->Cur().Argb) {
            int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, bl = p & 0xFF;
            if ((p >> 24) > 0x40 && r > 0x80 && g < 0x60 && bl < 0x60) ++red;
            if ((p >> 24) > 0x40 && g > 0x80 && r < 0x60 && bl < 0x60) ++green;
        }
        return std::make_pair(red, green);
    };
    auto [red, green] = count(8);
    EXPECT_EQ(red, 0);
    EXPECT_GT(green, 20) << "the shadow alone";
    std::tie(red, green) = count(8 | 16);
    EXPECT_GT(red, 20) << "the glow";
    EXPECT_EQ(green, 0) << "and no separate shadow";
}

TEST_F(MenuPages, RightAlignedCaptionEndsAtItsMargin) {
    TDVDMenuPage page(Holder);
    page.SetParent(Holder);
    page.SetPageWidth(757);
    page.SetPageHeight(568);
    auto* button = new TDVDMenuButton(&page);
    button->SetParent(&page);
    button->SetBounds(10, 10, 200, 40);
    button->Font()->SetName("DejaVu Sans");
    button->Font()->SetColor(clBlack);
    button->SetDesignFontSize(14);
    button->SetCaption("IIII");
    button->SetCaptionAlign(1);
    TGPBitmapPtr b = button->RenderToBitmap(0, 1.0f);
    int rightmost = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if ((b->Cur().Argb[size_t(y) * 200 + x] >> 24) > 0x80) rightmost = std::max(rightmost, x);
    EXPECT_LT(rightmost, 200 - 4);
    EXPECT_GE(rightmost, 200 - 4 - 4);
}

// Every shipped template's main and first title page for three titles, rendered to PNG; every
// button and label changes the picture where it stands.
TEST_F(MenuPages, ShippedTemplatesRenderWithButtonsAndLabelsInPlace) {
    const media::test::TFixture clips[] = {media::test::TFixture::Mp4, media::test::TFixture::Avi,
                                           media::test::TFixture::Mkv};
    MakeTitles(3);
    std::vector<std::string> thumbs;
    for (int i = 0; i < 3; ++i) {
        thumbs.push_back(Dir / ("thumb" + std::to_string(i) + ".png"));
        MakeTitleThumbnail(media::test::FixturePath(clips[i]), thumbs.back(), i + 1);
    }
    struct TThumbs {
        TFSObjectList* Titles;
        std::vector<std::string>* Files;
        void Get(TDVDMenuTask* T, std::string& F) { F = (*Files)[size_t(Titles->IndexOf(T))]; }
    } source{&Titles, &thumbs};
    std::string screens = std::string(VC_PROGRAM_DIR) + "/../screens/menus";
    fs::create_directories(screens);
    for (const char* name : {"Blue", "Slate", "Sunset"}) {
        SCOPED_TRACE(name);
        TDVDMenuPageMgr mgr(Holder, &Titles, nullptr);
        mgr.OnGetThumbnail = MakeEvent<&TThumbs::Get>(&source);
        mgr.LabelFont()->SetName("DejaVu Sans");
        mgr.LabelFont()->SetSize(28);
        mgr.LabelFont()->SetColor(clWhite);
        mgr.LabelFont()->SetStyle({fsBold});
        mgr.SetMenuLabel("Holiday Films");
        mgr.SetTemplate(Template(name));
        mgr.ShowPage(0);
        ASSERT_EQ(mgr.Pages().Count(), 2);
        for (int p = 0; p < 2; ++p) {
            TDVDMenuPage* page = mgr.Pages().Items(p);
            std::vector<uint8_t> png = page->RenderPageToStream(false);
            ASSERT_GT(png.size(), 1000u);
            WriteWholeFile(screens + "/" + name + (p ? "-titles.png" : "-main.png"),
                           std::string(png.begin(), png.end()));
            TGPBitmapPtr full = page->RenderPage(false, 757, 568);
            std::vector<bool> shown;
            for (TDVDMenuItem* i : page->Items) {
                shown.push_back(i->Visible());
                i->Hide();
            }
            TGPBitmapPtr bare = page->RenderPage(false, 757, 568);
            size_t k = 0;
            for (TDVDMenuItem* i : page->Items) {
                if (!shown[k++]) continue;
                TRect r = i->GetItemRect();
                int changed = 0, total = 0;
                for (int y = std::max(0, r.Top); y < std::min(568, r.Bottom); ++y)
                    for (int x = std::max(0, r.Left); x < std::min(757, r.Right); ++x, ++total)
                        changed +=
                            full->Cur().Argb[size_t(y) * 757 + x] != bare->Cur().Argb[size_t(y) * 757 + x];
                ASSERT_GT(total, 0);
                EXPECT_GT(changed * 10, total)
                    << "item of kind " << int(i->Kind) << " at " << r.Left << "," << r.Top;
                i->Show();
            }
            if (p == 0) {
                EXPECT_EQ(Visible(page, TDVDMenuItemKind::Button), 2);
                EXPECT_EQ(Visible(page, TDVDMenuItemKind::Label), 1);
            } else {
                EXPECT_EQ(Visible(page, TDVDMenuItemKind::Frame), 3);
            }
        }
    }
}

// A frame picture with a transparent outer margin, an opaque ring and a transparent window; a
// thumbnail red above and blue below.
void WritePictures(const std::string& FramePng, const std::string& ThumbPng) {
    TGPBitmapPtr frame(NewGpImage(100, 80, PixelFormat32bppARGB));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            bool margin = x < 10 || y < 10 || x >= 90 || y >= 70;
            bool ring = !margin && (x < 20 || y < 20 || x >= 80 || y >= 60);
            frame->Cur().Argb[size_t(y) * 100 + x] = ring ? 0xFF00FF00 : 0x00000000;
        }
    TGPBitmapPtr thumb(NewGpImage(40, 30, PixelFormat32bppARGB));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            thumb->Cur().Argb[size_t(y) * 40 + x] = y < 15 ? 0xFFFF0000 : 0xFF0000FF;
    for (auto [img, file] : {std::pair{frame.get(), FramePng}, std::pair{thumb.get(), ThumbPng}}) {
        std::vector<uint8_t> png = EncodePng(img);
        WriteWholeFile(file, std::string(png.begin(), png.end()));
    }
}

TEST_F(MenuPages, RotatedFrameKeepsItsThumbnailUprightInsideTheRing) {
    WritePictures(Dir / "frame.png", Dir / "thumb.png");
    TDVDMenuPage page(Holder);
    page.SetParent(Holder);
    page.SetPageWidth(757);
    page.SetPageHeight(568);
    auto* frame = new TDVDMenuFrame(&page);
    frame->SetParent(&page);
    frame->SetBounds(100, 100, 100, 80);
    ASSERT_TRUE(frame->LoadPicture(Dir / "frame.png"));
    ASSERT_TRUE(frame->SetThumbFile(Dir / "thumb.png"));
    EXPECT_FALSE(frame->SetThumbFile(Dir / "none.png"));
    EXPECT_EQ(frame->ThumbFile, Dir / "thumb.png") << "a missing thumbnail keeps the previous one";
    frame->SetAngle(90);
    std::vector<uint8_t> png = frame->SaveToStream();
    TGPGraphic shot;
    TMemoryStream ms;
    ms.WriteBuffer(png.data(), int(png.size()));
    ms.SetPosition(0);
    shot.LoadFromStream(ms);
    GpImage* b = shot.GetImage();
    ASSERT_EQ(b->Width(), 80);
    ASSERT_EQ(b->Height(), 100);
    auto px = [&](int X, int Y) { return b->Cur().Argb[size_t(Y) * 80 + X]; };
    EXPECT_EQ(px(40, 35), 0xFFFF0000u) << "red stays above on the screen";
    EXPECT_EQ(px(40, 65), 0xFF0000FFu);
    EXPECT_EQ(px(15, 50), 0xFF00FF00u) << "the ring";
    EXPECT_EQ(px(3, 50) >> 24, 0u) << "the thumbnail is cut away outside the ring";
    EXPECT_EQ(px(40, 3) >> 24, 0u);

    png = frame->SaveFrameToStream();
    TMemoryStream ms2;
    ms2.WriteBuffer(png.data(), int(png.size()));
    ms2.SetPosition(0);
    shot.LoadFromStream(ms2);
    b = shot.GetImage();
    EXPECT_EQ(px(40, 35) >> 24, 0u) << "the frame alone: its window stays empty";
    EXPECT_EQ(px(15, 50), 0xFF00FF00u);

    // Without a frame picture the thumbnail shows on black; a hot frame is tinted.
    auto* bare = new TDVDMenuFrame(&page);
    bare->SetParent(&page);
    bare->SetBounds(300, 100, 100, 80);
    bare->SetThumbFile(Dir / "thumb.png");
    bare->SetFocusColor(clWhite);
    TGPBitmapPtr plain = bare->RenderToBitmap(0, 1.0f);
    EXPECT_EQ(plain->Cur().Argb[size_t(20) * 100 + 50], 0xFFFF0000u);
    bare->SetState(disHot, true);
    TGPBitmapPtr hot = bare->RenderToBitmap(0, 1.0f);
    ARGB tinted = hot->Cur().Argb[size_t(20) * 100 + 50];
    EXPECT_EQ(tinted >> 16 & 0xFF, 0xFFu);
    EXPECT_GT(tinted & 0xFF, 0x40u) << "white mixed into the red";
}

// A background of another shape than the page is stretched over all of it: each edge of the
// picture lies on the page's edge, and nothing of one edge shows at the other.
TEST_F(MenuPages, BackgroundIsStretchedOverTheWholePage) {
    TGPBitmapPtr picture(NewGpImage(400, 300, PixelFormat32bppARGB));
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            picture->Cur().Argb[size_t(y) * 400 + x] = y < 20     ? 0xFF00FF00
                                                       : y >= 280 ? 0xFFFFFF00
                                                       : x < 20   ? 0xFFFF0000
                                                       : x >= 380 ? 0xFF0000FF
                                                                  : 0xFF808080;
    std::vector<uint8_t> png = EncodePng(picture.get());
    WriteWholeFile(Dir / "wide.png", std::string(png.begin(), png.end()));
    TDVDMenuPage page(Holder);
    page.SetParent(Holder);
    page.SetPageWidth(1010); // a 16:9 page under a 4:3 picture
    page.SetPageHeight(568);
    ASSERT_TRUE(page.SetBackgroundFile(Dir / "wide.png"));
    TGPBitmapPtr shown = page.RenderPage(false, 1010, 568);
    auto px = [&](int X, int Y) { return shown->Cur().Argb[size_t(Y) * 1010 + X]; };
    EXPECT_EQ(px(505, 0), 0xFF00FF00u) << "the picture's top row is the page's";
    EXPECT_EQ(px(505, 567), 0xFFFFFF00u) << "the picture's bottom row is the page's";
    for (int y : {100, 284, 460}) {
        EXPECT_EQ(px(0, y), 0xFFFF0000u) << "left edge at " << y;
        EXPECT_EQ(px(1009, y), 0xFF0000FFu) << "right edge at " << y;
    }
    EXPECT_EQ(px(505, 284), 0xFF808080u);
}

} // namespace
