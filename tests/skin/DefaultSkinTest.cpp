// The shipped Default skin: every item and part the controls and forms name resolves (a
// control falls back silently when one is missing, so only this test notices), every image
// state lies inside its picture, and the palette keeps its text readable.
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <iterator>

#include "../../tools/skingen/SkinPalette.h"
#include "SkinTestUtil.h"
#include "skin/SkinDraw.h"

extern char** environ;

namespace {
const std::string DefaultSkin = std::string(VC_PROGRAM_DIR) + "/Skin/Default";

struct TRequired {
    const char* Item;
    std::vector<int> Parts;
    int MinStates; // of each listed part
};
// Items the controls and windows name, with the parts they draw from.
const TRequired Required[] = {
    {"Default", {0}, 1},
    {"Button", {0}, 5},
    {"CheckBox", {0, 1}, 4},
    {"RadioButton", {0, 1}, 4},
    {"Edit", {0}, 5},
    {"ComboBox", {0, 1, 2}, 4},
    {"ButtonEdit", {0, 1, 2}, 4},
    {"SpinEdit", {0, 1, 2, 3, 4}, 4},
    {"ProgressBar", {0}, 2},
    {"TabControl", {0}, 3},
    {"TabControl", {1}, 1},
    {"VideoTrackBar", {0}, 2},
    {"VideoTrackBar", {1}, 4},
    {"VideoTrackBar", {2, 3}, 1},
    {"GaugeBar", {0}, 4},
    {"Panel", {0}, 1},
    {"GroupBox", {0}, 1},
    {"Header", {0}, 3},
    {"IconInfo", {0}, 1},
    {"IconQuest", {0}, 1},
    {"IconError", {0}, 1},
    {"IconWarning", {0}, 1},
    {"SkinForm", {0, 1}, 2},
    {"SkinForm", {2}, 0},
    {"SkinForm", {3, 4, 5, 6}, 4},
    {"ScrollBar", {0, 1, 2, 4, 5, 7, 8, 9, 11, 12}, 4},
    {"ScrollBar", {3, 10}, 1},
    {"ScrollBar", {6, 13}, 0},
    {"SizeGrid", {0, 1}, 2},
};

class DefaultSkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine.SetSkinFolder(DefaultSkin);
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            ASSERT_TRUE(Engine.LoadSkinFile(f)) << f << " in " << DefaultSkin;
    }
    TFSSkinEngine Engine;
};

double Luminance(TSkinRGB c) {
    auto lin = [](uint8_t v) {
        double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.R) + 0.7152 * lin(c.G) + 0.0722 * lin(c.B);
}
} // namespace

TEST_F(DefaultSkinTest, EveryNamedItemAndPartResolves) {
    for (const TRequired& r : Required) {
        TSkinItem* item = Engine.FindItem(r.Item);
        ASSERT_TRUE(item) << r.Item;
        for (int id : r.Parts) {
            TSkinItemPart* p = Engine.FindPart(r.Item, id);
            ASSERT_TRUE(p) << r.Item << " part " << id;
            EXPECT_GE(p->GetStateCount(), r.MinStates) << r.Item << " part " << id;
            for (int s = 0; s < p->GetStateCount(); ++s)
                EXPECT_FALSE(p->GetState(s)->IsEmpty()) << r.Item << " part " << id << " state " << s;
        }
    }
    TSkinItemPart* frame = Engine.FindPart("SkinForm", 0);
    EXPECT_GT(frame->FMargins.Top, frame->FMargins.Left) << "the frame's top margin holds the caption";
    EXPECT_TRUE(Engine.FindPart("TabControl", 1)->FName == "Frame");
}

// Every file of the skin, not only those read at start: each picture it names is there.
TEST_F(DefaultSkinTest, EveryImageStateLiesInsideItsPicture) {
    for (const auto& e : std::filesystem::directory_iterator(DefaultSkin))
        if (e.path().extension() == ".xml") {
            EXPECT_TRUE(Engine.LoadSkinFile(e.path().stem().string())) << e.path();
        }
    for (int f = 0; f < Engine.FileCount(); ++f)
        for (int i = 0; i < Engine.Files(f)->ItemCount(); ++i) {
            TSkinItem* item = Engine.Files(f)->Items(i);
            for (int p = 0; p < item->GetPartCount(); ++p)
                for (int s = 0; s < item->GetPart(p)->GetStateCount(); ++s) {
                    TSkinItemState* st = item->GetPart(p)->GetState(s);
                    if (st->IsShape()) continue;
                    TRect declared = st->FRect;
                    ASSERT_TRUE(st->GetImage())
                        << item->FName << " part " << p << " in " << Engine.Files(f)->Name();
                    EXPECT_EQ(st->GetRect(), declared) << item->FName << " part " << p << " state " << s;
                    TTestBitmap b(40, 40);
                    EXPECT_TRUE(st->Draw(b.Canvas(), Rect(0, 0, 40, 40))) << item->FName << " part " << p;
                }
        }
}

TEST_F(DefaultSkinTest, TextKeepsItsContrast) {
    for (const TSkinTextPair& t : SkinTextPairs) {
        double a = Luminance(t.Text), b = Luminance(t.Back);
        double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        EXPECT_GE(ratio, 4.5) << t.Use;
    }
}

TEST_F(DefaultSkinTest, ProgressBarLooks) {
    TSkinItemPart* p = Engine.FindPart("ProgressBar", 0);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->IsTransparent());
    TTestBitmap b(100, 16, 0xF5F6F8);
    DrawSkinProgress(b.Canvas(), Rect(0, 0, 100, 16), p, 50, 0, 100, false);
    EXPECT_EQ(b.At(25, 8), 0x2F6FEBu) << "the done share in the accent";
    EXPECT_EQ(b.At(75, 8), 0xE4E7ECu) << "the rest in the track colour";
    EXPECT_EQ(b.At(50, 1), 0xF5F6F8u) << "the window shows around the 8 px bar";
}

TEST_F(DefaultSkinTest, TheSplashShowsItsBannerOverTheWindowBackground) {
    ASSERT_TRUE(Engine.LoadSkinFile("SplashForm"));
    TSkinItemPart* p = Engine.FindPart("SplashForm", 0);
    ASSERT_TRUE(p && p->GetStateCount() > 0);
    TTestBitmap b(420, 240, 0x000000);
    ASSERT_TRUE(p->GetState(0)->Draw(b.Canvas(), Rect(0, 0, 420, 240)));
    uint32_t banner = b.At(200, 12);
    EXPECT_GT(banner & 0xFF, 0xC0u) << "the banner is the blue accent";
    EXPECT_LT((banner >> 16) & 0xFF, 0x40u);
    EXPECT_EQ(b.At(200, 200), 0xF5F6F8u) << "the window background under the banner";
    EXPECT_EQ(b.At(0, 200), 0xB8BFCAu) << "the 1 px border";
    EXPECT_EQ(p->GetColor(), static_cast<TColor>(0xF8F6F5));
}

TEST(DefaultSkinPictures, TheGeneratorIsDeterministic) {
    TTempSkin a;
    std::string tool = std::string(VC_BINARY_DIR) + "/tools/skingen";
    char* argv[] = {tool.data(), a.Dir.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(a.Dir)) {
        auto read = [](const std::filesystem::path& p) {
            std::ifstream in(p, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        std::string built = read(DefaultSkin + "/" + e.path().filename().string());
        EXPECT_FALSE(built.empty()) << e.path().filename();
        EXPECT_EQ(read(e.path()), built) << e.path().filename() << " differs from the build's copy";
        ++files;
    }
    EXPECT_GE(files, 13);
}
