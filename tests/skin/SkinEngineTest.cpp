// The engine: lookups and their cache, files loaded on demand, reloads with their two phases,
// listeners, shared images, and skin folders that cannot be left.
#include "SkinTestUtil.h"
#include "foundation/WideFileUtils.h"

namespace {
struct TListener {
    std::vector<std::string> Calls;
    std::string Tag;
    TFSSkinEngine* Engine = nullptr;
    bool SawOldPart = false;
    TSkinItemPart* Old = nullptr;
    void Changed(TObject*, int Phase) {
        Calls.push_back(Tag + std::to_string(Phase));
        // The old skin is alive in both phases.
        if (Old) SawOldPart = Old->FItem != nullptr && Old->GetStateCount() == 1;
    }
};

class SkinEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Skin.Write("Controls.xml", SkinXml(R"(<Item name="Default"><Part><State/></Part></Item>
            <Item name="Button"><Graphic Name="pic.png"/><Part><State Width="2" Height="2"/></Part></Item>)"));
        Skin.Write(
            "Pictures.xml",
            SkinXml(
                R"(<Item name="Banner"><Graphic Name="PIC.png"/><Part><State Width="2" Height="2"/></Part></Item>)"));
        Skin.WritePng("pic.png", 4, 4, [](int, int) { return 0xFF00FF00u; });
        Engine.SetSkinFolder(Skin.Dir);
    }
    TTempSkin Skin;
    TFSSkinEngine Engine;
};
} // namespace

TEST_F(SkinEngineTest, LookupsByName) {
    EXPECT_EQ(Engine.FindItem(""), nullptr);
    ASSERT_TRUE(Engine.ItemByName(""));
    EXPECT_EQ(Engine.ItemByName("")->FName, "Default");
    EXPECT_EQ(Engine.FindItem("button"), Engine.FindItem("Button")) << "names match without regard to case";
    EXPECT_EQ(Engine.FindPart("Button", 0), Engine.FindItem("Button")->GetPart(0));
    EXPECT_EQ(Engine.FindPart("Button", 1), nullptr);
    EXPECT_EQ(Engine.FindItem("Nowhere"), nullptr);
    EXPECT_EQ(Engine.FileCount(), 1) << "a name that is no file leaves nothing loaded";
}

TEST_F(SkinEngineTest, FilesLoadOnDemandOnceEach) {
    EXPECT_EQ(Engine.FindItem("Banner"), nullptr) << "Banner lives in Pictures";
    ASSERT_TRUE(Engine.FindItem("Pictures") == nullptr);
    EXPECT_EQ(Engine.FileCount(), 2) << "the file Pictures was read once";
    EXPECT_TRUE(Engine.FindItem("Banner"));
    // A miss on a loaded file's name does not read it again.
    Engine.FindItem("Pictures");
    Engine.FindItem("Controls");
    EXPECT_EQ(Engine.FileCount(), 2);
}

TEST_F(SkinEngineTest, ReloadTellsListenersInTwoPhasesWithTheOldSkinAlive) {
    TListener a{{}, "a", &Engine}, b{{}, "b", &Engine};
    EXPECT_TRUE(Engine.AddListener(MakeEvent<&TListener::Changed>(&a)));
    EXPECT_TRUE(Engine.AddListener(MakeEvent<&TListener::Changed>(&a)));
    Engine.AddListener(MakeEvent<&TListener::Changed>(&b));
    Engine.LoadSkinFile("Pictures");
    a.Old = Engine.FindPart("Button", 0);
    TSkinItem* oldBanner = Engine.FindItem("Banner");
    std::vector<std::string> order;
    Engine.SetSkinFolder(Skin.Dir); // the same folder: nothing happens
    EXPECT_TRUE(a.Calls.empty());
    TTempSkin other;
    other.Write("Controls.xml", SkinXml(R"(<Item name="Button"><Part><State/><State/></Part></Item>)"));
    other.Write("Pictures.xml", SkinXml(R"(<Item name="Banner"><Part/></Item>)"));
    Engine.SetSkinFolder(other.Dir);
    EXPECT_EQ(a.Calls, (std::vector<std::string>{"a0", "a1"}));
    EXPECT_EQ(b.Calls, (std::vector<std::string>{"b0", "b1"}));
    EXPECT_TRUE(a.SawOldPart);
    EXPECT_EQ(Engine.FindPart("Button", 0)->GetStateCount(), 2) << "the cached name is looked up afresh";
    ASSERT_TRUE(Engine.ItemByName("Banner")) << "every file the skin read is read again";
    EXPECT_NE(Engine.ItemByName("Banner"), oldBanner);
    EXPECT_TRUE(Engine.RemoveListener(MakeEvent<&TListener::Changed>(&a)));
    EXPECT_FALSE(Engine.RemoveListener(MakeEvent<&TListener::Changed>(&a)));
}

TEST_F(SkinEngineTest, ImagesAreSharedByNameUntilTheNextReload) {
    Engine.LoadSkinFile("Pictures");
    TSkinItemState* a = Engine.FindPart("Button", 0)->GetState(0);
    TSkinItemState* b = Engine.FindPart("Banner", 0)->GetState(0);
    ASSERT_TRUE(a->GetImage());
    EXPECT_EQ(a->GetImage(), b->GetImage()) << "names differing in case share one entry";
    EXPECT_EQ(Engine.SharedImages().Count(), 1);
    Engine.Reload();
    EXPECT_EQ(Engine.SharedImages().Count(), 0);
    EXPECT_TRUE(Engine.FindPart("Button", 0)->GetState(0)->GetImage());
}

TEST_F(SkinEngineTest, NothingOutsideTheSkinFolderIsRead) {
    TTempSkin outside;
    outside.Write("Secret.xml", SkinXml(R"(<Item name="Secret"><Part/></Item>)"));
    outside.WritePng("secret.png", 2, 2, [](int, int) { return 0xFFFF0000u; });
    std::string rel = "../" + std::filesystem::path(outside.Dir).filename().string();
    EXPECT_EQ(Engine.FindItem(rel + "/Secret"), nullptr);
    EXPECT_EQ(Engine.FindItem(outside.Dir + "/Secret"), nullptr);
    std::filesystem::create_symlink(outside.Dir + "/Secret.xml", Skin.Dir + "/Link.xml");
    EXPECT_EQ(Engine.FindItem("Link"), nullptr) << "a link out of the folder is not followed";
    auto* reader = static_cast<TFSFileSkinReader*>(Engine.Reader());
    EXPECT_EQ(reader->LoadImage(outside.Dir + "/secret.png", "", ikBitmap, ""), nullptr);
    EXPECT_EQ(reader->LoadImage("secret.png", "", ikBitmap, rel), nullptr);
    EXPECT_EQ(reader->LoadImage("..\\" + rel.substr(3) + "\\secret.png", "", ikBitmap, ""), nullptr);
    std::unique_ptr<TGraphic> inside(reader->LoadImage("pic.png", "", ikBitmap, ""));
    EXPECT_TRUE(dynamic_cast<TBitmap*>(inside.get()));
}

TEST_F(SkinEngineTest, BrokenFilesFallBackWithoutHarm) {
    struct TCase {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"Malformed", "<Skin><Item name=\"Malformed\"><Part></Skin>"},
        {"Empty", ""},
        {"NoItems", SkinXml("<Graphic Name=\"x.png\"/>")},
        {"Binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"Huge", SkinXml(R"(<Item name="Huge"><Part X="99999999999"><State Width="2147483647" Height="-5">
            <Margins Left="100000000"/><Animation FrameCount="2000000000"/></State></Part></Item>)")},
        {"Unknown",
         SkinXml(
             R"(<Item name="Unknown" Foo="1"><Bar/><Part Baz="2"><Qux/><State><Quux/></State></Part></Item>)")},
    };
    for (const TCase& c : cases)
        Skin.Write(std::string(c.Name) + ".xml", c.Text);
    EXPECT_EQ(Engine.FindItem("Malformed"), nullptr);
    EXPECT_EQ(Engine.FindItem("Empty"), nullptr);
    EXPECT_EQ(Engine.FindItem("NoItems"), nullptr);
    EXPECT_EQ(Engine.FindItem("Binary"), nullptr);
    TSkinItem* huge = Engine.FindItem("Huge");
    ASSERT_TRUE(huge);
    TSkinItemState* s = huge->GetPart(0)->GetState(0);
    EXPECT_LE(s->FRect.Width(), skinxml::MaxLength);
    EXPECT_LE(s->FAnimation.FrameCount, skinxml::MaxLength);
    TTestBitmap bmp(8, 8);
    EXPECT_FALSE(s->Draw(bmp.Canvas(), Rect(0, 0, 8, 8), {.Frame = 1999}));
    ASSERT_TRUE(Engine.FindItem("Unknown")) << "unknown elements and attributes are skipped";
    EXPECT_EQ(Engine.FindItem("Unknown")->GetPart(0)->GetStateCount(), 1);
}

TEST(SkinStart, AMissingOrBrokenSkinLeavesAWorkingEngine) {
    InitSkinEngine();
    TTempSkin skin;
    EXPECT_FALSE(LoadStartSkin(skin.Dir + "/NoSuchSkin"));
    EXPECT_EQ(SkinEngine->FindPart("Button", 0), nullptr);
    skin.Write("Controls.xml", SkinXml(R"(<Item name="Button"><Part><State/></Part></Item>)"));
    skin.Write("SkinForm.xml", "<Skin><Item name=\"SkinForm\">");
    EXPECT_FALSE(LoadStartSkin(skin.Dir)) << "Pictures is missing and SkinForm is broken";
    EXPECT_NE(SkinEngine->FindPart("Button", 0), nullptr) << "what loaded is used";
    FinalizeSkinEngine();
    EXPECT_EQ(SkinEngine, nullptr);
}

TEST(SkinFolders, SkinsAreListedAndChosenByName) {
    TTempSkin program;
    program.Write("Skin/Blue/Controls.xml", SkinXml(R"(<Item name="Button"><Part/></Item>)"));
    program.Write("Skin/Default/Controls.xml", SkinXml(R"(<Item name="Button"><Part/><Part/></Item>)"));
    SetAppFolderOverride(program.Dir);
    TFSSkinEngine e;
    auto* reader = static_cast<TFSFileSkinReader*>(e.Reader());
    std::vector<std::string> names;
    auto collect = [](void* Data, const std::string& Name, const std::string&, intptr_t, intptr_t) {
        static_cast<std::vector<std::string>*>(Data)->push_back(Name);
        return true;
    };
    EXPECT_EQ(reader->EnumSkins(collect, &names, 0, 0), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Blue", "Default"}));
    EXPECT_TRUE(reader->SetSkin("Default"));
    EXPECT_EQ(e.FindItem("Button")->GetPartCount(), 2);
    EXPECT_TRUE(reader->SetSkin("Blue"));
    EXPECT_EQ(e.FindItem("Button")->GetPartCount(), 1) << "choosing another skin reloads";
    EXPECT_FALSE(reader->SetSkin("Missing"));
    EXPECT_EQ(e.FindItem("Button"), nullptr);
    SetAppFolderOverride("");
}
