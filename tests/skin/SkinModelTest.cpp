// The skin vocabulary: defaults, parsing rules, part ids, state rectangles, margins, fonts,
// shadows, fill and transparency modes, language maps; first definition wins across files.
#include "SkinTestUtil.h"
#include "foundation/LangMgr.h"
#include "skin/ControlSkin.h"
#include "vcl/Forms.h"

namespace {
class SkinModel : public ::testing::Test {
protected:
    TTempSkin Skin;
    TFSSkinEngine Engine;
    // Loads Body as the file "Controls" of a fresh folder and returns its item Name.
    TSkinItem* Load(const std::string& Body, const std::string& Name = "X") {
        Skin.Write("Controls.xml", SkinXml(Body));
        Engine.SetSkinFolder(Skin.Dir);
        return Engine.FindItem(Name);
    }
};
} // namespace

TEST_F(SkinModel, DefaultsOfEveryGroup) {
    TSkinItem* i = Load(R"(<Item name="X"><Part><State/></Part><Part/></Item>)");
    ASSERT_TRUE(i);
    TSkinItemPart* p = i->GetPart(0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->FId, 0);
    EXPECT_TRUE(p->FEnabled);
    EXPECT_TRUE(p->FVisible);
    EXPECT_EQ(p->FFillMode, fmDefault);
    EXPECT_EQ(p->FTransparentMode, tmNone);
    EXPECT_EQ(p->FTransparentColor, 0xFF00FF);
    EXPECT_EQ(p->FKeepingSize, kstClient);
    EXPECT_FALSE(p->FPos.IsDefined());
    EXPECT_EQ(p->FPos.RelPos, 9);
    EXPECT_TRUE(p->FMargins.Scaled);
    EXPECT_FALSE(p->FEmpty);
    TSkinItemState* s = p->GetState(0);
    EXPECT_EQ(s->FType, stImage);
    EXPECT_EQ(s->FColor, clNone);
    EXPECT_FALSE(s->FSrcMargins.Scaled);
    EXPECT_TRUE(s->FDestMargins.Scaled);
    EXPECT_TRUE(s->FFrames.IsAll());
    EXPECT_FALSE(s->FPen.IsSet());
    EXPECT_EQ(s->FPen.Width, 1);
    EXPECT_FALSE(s->FBrush.IsSet());
    EXPECT_FALSE(s->FShadow.IsSet());
    EXPECT_EQ(s->FAnimation.FrameCount, 1);
    EXPECT_EQ(s->FAnimation.FrameDelay, 10);
    EXPECT_TRUE(i->GetPart(1)->FEmpty) << "a bare Part element stays empty";
}

TEST_F(SkinModel, PartIdsRunFromPartIdStart) {
    TSkinItem* i = Load(R"(<item name="X" PartIdStart="5"><PART/><Part id="10"/><part/></item>)");
    ASSERT_TRUE(i);
    ASSERT_EQ(i->GetPartCount(), 3);
    EXPECT_EQ(i->GetPart(0)->FId, 5);
    EXPECT_EQ(i->GetPart(1)->FId, 10);
    EXPECT_EQ(i->GetPart(2)->FId, 11);
    EXPECT_EQ(i->FindPartById(11), i->GetPart(2));
}

TEST_F(SkinModel, StateRectanglesFollowThePreviousState) {
    TSkinItem* i = Load(R"(<Item name="X"><Part>
        <State Left="0" Top="0" Width="20" Height="20"/>
        <State Top="0" Width="20" Height="20"/>
        <State Top="0"/>
        <State/>
        <State Left="1" Top="2" Right="9" Bottom="8"/></Part></Item>)");
    ASSERT_TRUE(i);
    TSkinItemPart* p = i->GetPart(0);
    EXPECT_EQ(p->GetState(1)->FRect, Rect(20, 0, 40, 20));
    EXPECT_EQ(p->GetState(2)->FRect, Rect(40, 0, 40, 0)) << "the size is never taken over";
    EXPECT_EQ(p->GetState(3)->FRect, Rect(40, 0, 40, 0));
    EXPECT_EQ(p->GetState(4)->FRect, Rect(1, 2, 9, 8));
}

TEST_F(SkinModel, MarginsFontsAndInheritanceAlongTheStates) {
    TSkinItem* i = Load(R"(<Item name="X"><Part><Font Name="PartFace" Size="11"/>
        <State><Margins Left="1" Top="2" Right="3" Bottom="4"/></State>
        <State><Margins Left="1"/><Margins Left="7" Scale="False"/><Margins Left="9"/><Font Style="bold"/></State>
        <State/></Part></Item>)");
    ASSERT_TRUE(i);
    TSkinItemPart* p = i->GetPart(0);
    TSkinItemState* a = p->GetState(0);
    EXPECT_EQ(a->FSrcMargins.Left, 1);
    EXPECT_EQ(a->FSrcMargins.Right, 3);
    EXPECT_EQ(a->FSrcMargins.Top, 2);
    EXPECT_EQ(a->FSrcMargins.Bottom, 4);
    EXPECT_EQ(a->FDestMargins.Left, 1) << "one Margins: the target takes a copy";
    EXPECT_FALSE(a->FDestMargins.Scaled);
    EXPECT_EQ(a->FFont.Name, "PartFace") << "the first state takes the part's font";
    TSkinItemState* b = p->GetState(1);
    EXPECT_EQ(b->FSrcMargins.Left, 1);
    EXPECT_EQ(b->FDestMargins.Left, 7) << "the third Margins is ignored";
    EXPECT_TRUE(b->FFont.Style.Contains(fsBold));
    TSkinItemState* c = p->GetState(2);
    EXPECT_EQ(c->FSrcMargins.Left, 1) << "source margins come from the previous state";
    EXPECT_TRUE(c->FFont.Style.Contains(fsBold)) << "and so does the font";
}

TEST_F(SkinModel, WordsOfFillModeTypeTransparencyAndShadow) {
    struct TCase {
        const char* Attrs;
        int Fill, Mode;
    } cases[] = {
        {R"(Stretch="True")", fmStretch, tmNone},
        {R"(FillMode="tile" Stretch="True")", fmTile, tmNone},
        {R"(FillMode="HCENTERTILE")", fmHCenterTile, tmNone},
        {R"(FillMode="nonsense")", fmDefault, tmNone},
        {R"(FillMode="False")", fmNone, tmNone},
        {R"(TransparentColor="clWhite")", fmDefault, tmColorKey},
        {R"(TransparentColor="$00FF00" TransparentMode="Alpha")", fmDefault, tmAlpha},
        {R"(TransparentMode="Mask")", fmDefault, tmColorKey},
    };
    for (const TCase& c : cases) {
        TTempSkin skin;
        skin.Write("Controls.xml", SkinXml(std::string("<Item name=\"X\"><Part ") + c.Attrs + "/></Item>"));
        TFSSkinEngine e;
        e.SetSkinFolder(skin.Dir);
        TSkinItem* i = e.FindItem("X");
        ASSERT_TRUE(i) << c.Attrs;
        EXPECT_EQ(i->GetPart(0)->FFillMode, c.Fill) << c.Attrs;
        EXPECT_EQ(i->GetPart(0)->FTransparentMode, c.Mode) << c.Attrs;
    }
    TSkinItem* i = Load(R"(<Item name="X"><Part TransparentColor="$0000FF" TransparentMode="Alpha">
        <State type="ROUNDRECT"><Shadow X="2" Y="2"/></State>
        <State type="verticalline"><Shadow style="none" X="2"/></State>
        <State type="rectangle"><Shadow style="double" X2="3"/></State>
        <State type="what"/></Part></Item>)");
    ASSERT_TRUE(i);
    TSkinItemPart* p = i->GetPart(0);
    EXPECT_EQ(p->FTransparentColor, 0x0000FF) << "the colour stays with Alpha";
    EXPECT_EQ(p->GetState(0)->FType, stRoundRect);
    EXPECT_EQ(p->GetState(0)->FShadow.Style, shsOffset);
    EXPECT_TRUE(p->GetState(0)->FShadow.IsSet());
    EXPECT_EQ(p->GetState(1)->FType, stVertLine);
    EXPECT_FALSE(p->GetState(1)->FShadow.IsSet());
    EXPECT_EQ(p->GetState(2)->FType, stBox);
    EXPECT_TRUE(p->GetState(2)->FShadow.IsSet()) << "a double shadow with only its second offset draws";
    EXPECT_EQ(p->GetState(3)->FType, stImage);
}

TEST_F(SkinModel, NumbersBooleansAndColours) {
    TSkinItem* i = Load(R"(<Item name="X"><Part Visible="0" Enabled="false" LangID="x12" KeepingSize="Window">
        <Position RelPos="abc" X="3"/>
        <State><Color>clBtnFace</Color><Pen Color="$000000FF" Style="DashDot" Width="3"/>
          <Brush Color="16711680" Style="cross"/><Frame left="true" Top="true"/><Alignment>2</Alignment>
          <Animation FrameCount="3" FrameDelay="100" Arrange="Vertical"/></State></Part></Item>)");
    ASSERT_TRUE(i);
    TSkinItemPart* p = i->GetPart(0);
    EXPECT_FALSE(p->FVisible);
    EXPECT_FALSE(p->FEnabled);
    EXPECT_EQ(p->FLangID, 0) << "not a number: the default";
    EXPECT_EQ(p->FKeepingSize, kstWindow);
    EXPECT_EQ(p->FPos.RelPos, -1);
    EXPECT_TRUE(p->FPos.IsDefined());
    TSkinItemState* s = p->GetState(0);
    EXPECT_EQ(s->FColor, clBtnFace);
    EXPECT_EQ(s->FPen.Color, 0x0000FF);
    EXPECT_EQ(s->FPen.Style, 3);
    EXPECT_EQ(s->FPen.Width, 3);
    EXPECT_EQ(s->FBrush.Color, 0xFF0000);
    EXPECT_EQ(s->FBrush.Style, 6);
    EXPECT_TRUE(s->FFrames.Left);
    EXPECT_FALSE(s->FFrames.Top) << "attribute names are read as spelled";
    EXPECT_EQ(s->FAlignment, 2);
    EXPECT_EQ(s->FAnimation.GetFrameRect(2, Rect(0, 0, 10, 5)), Rect(0, 10, 10, 15));
    EXPECT_EQ(s->FAnimation.GetFrameRect(3, Rect(0, 0, 10, 5)), Rect(0, 0, 10, 5));
}

TEST_F(SkinModel, ABadColourEndsTheFile) {
    EXPECT_FALSE(Load(R"(<Item name="X"><Part><State><Color>not-a-colour</Color></State></Part></Item>)"));
    EXPECT_EQ(Engine.FileCount(), 0);
    EXPECT_EQ(Engine.ItemCount(), 0) << "items read before the error leave the index";
}

TEST_F(SkinModel, FirstDefinitionWinsAcrossFiles) {
    Skin.Write("Controls.xml",
               SkinXml(R"(<Item name="A"><Part id="1"/></Item><Item name="a"><Part id="2"/></Item>
                                          <Item><Part id="3"/></Item>)"));
    Skin.Write("More.xml", SkinXml(R"(<Item name="A"><Part id="9"/></Item>)"));
    Engine.SetSkinFolder(Skin.Dir);
    ASSERT_TRUE(Engine.FindItem("A"));
    EXPECT_EQ(Engine.FindItem("A")->GetPart(0)->FId, 1);
    EXPECT_TRUE(Engine.FindItem("Controls")) << "an item without a name takes the file's";
    EXPECT_TRUE(Engine.LoadSkinFile("More")) << "a file of duplicates still loads";
    EXPECT_EQ(Engine.FindItem("a")->GetPart(0)->FId, 1);
}

TEST_F(SkinModel, LanguageMapTranslatesPartIds) {
    TSkinItem* i =
        Load(R"(<Item name="X"><MapList><Map Id="1" LangId="1031" Mapto="2"/><Map Id="3" Mapto="7"/>
        </MapList><Part id="1"/><Part id="2"/><Part id="3"/></Item>)");
    ASSERT_TRUE(i);
    EXPECT_EQ(i->FindPartById(1)->FId, 1);
    Engine.LangId = 1031;
    EXPECT_EQ(i->FindPartById(1)->FId, 2);
    EXPECT_EQ(i->FindPartById(3)->FId, 3) << "map to a missing part falls back";
    TSkinMapList m;
    m.Items = {{3, 0, 7}, {4, 1033, 8}};
    EXPECT_EQ(m.MapId(3, 0), 7);
    EXPECT_EQ(m.MapId(3, 1033), 7);
    EXPECT_EQ(m.MapId(4, 1033), 8);
    EXPECT_EQ(m.MapId(4, 0), 4);
}

TEST_F(SkinModel, FontAppliedToAControlFont) {
    TSkinItem* i = Load(R"(<Item name="X"><Part><Font Style="BOLD,italic"/><State/></Part>
        <Part><Font Size="14"/></Part><Part/></Item>)");
    ASSERT_TRUE(i);
    TFont f;
    f.SetName("Keep");
    f.SetSize(10);
    f.SetColor(clRed);
    i->GetPart(0)->FFont.AssignToFont(&f);
    EXPECT_EQ(f.Name(), "Keep");
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(f.Color(), clRed);
    EXPECT_TRUE(f.Style().Contains(fsBold) && f.Style().Contains(fsItalic));
    i->GetPart(1)->FFont.AssignToFont(&f);
    EXPECT_EQ(f.Size(), 14);
    EXPECT_TRUE(f.Style().Empty()) << "a read font has a style, possibly empty";
    f.SetStyle({fsBold});
    i->GetPart(2)->FFont.AssignToFont(&f);
    EXPECT_TRUE(f.Style().Contains(fsBold)) << "a part without a font leaves the style alone";
}

TEST_F(SkinModel, PositionsByAnchorCode) {
    struct TCase {
        int Rel, X, Y, X2, Y2, W, H;
        TRect Expected;
    } cases[] = {
        {8, 4, 4, 4, 4, 0, 0, Rect(4, 4, 96, 46)},  {3, 2, 2, 0, 0, 10, 10, Rect(88, 38, 98, 48)},
        {1, 2, 3, 0, 0, 10, 5, Rect(88, 3, 98, 8)}, {2, 2, 3, 0, 0, 10, 5, Rect(2, 42, 12, 47)},
        {4, 1, 2, 0, 3, 6, 0, Rect(1, 2, 7, 47)},   {5, 1, 2, 3, 0, 0, 6, Rect(1, 2, 97, 8)},
        {6, 1, 2, 0, 3, 6, 0, Rect(93, 2, 99, 47)}, {7, 1, 2, 3, 0, 0, 6, Rect(1, 42, 97, 48)},
        {9, 1, 2, 0, 0, 5, 5, Rect(1, 2, 6, 7)},    {0, 1, 2, 0, 0, 5, 5, Rect(1, 2, 6, 7)},
    };
    for (const TCase& c : cases) {
        TSkinItemPos p;
        p.RelPos = c.Rel, p.X = c.X, p.Y = c.Y, p.X2 = c.X2, p.Y2 = c.Y2, p.Width = c.W, p.Height = c.H;
        EXPECT_EQ(p.GetRect(Rect(0, 0, 100, 50)), c.Expected) << "code " << c.Rel;
    }
}

TEST_F(SkinModel, AssignBaseFillsOnlyEmptyParts) {
    Skin.Write("Controls.xml",
               SkinXml(R"(<Item name="Base"><Graphic Name="b.png"/><Part Name="one"><State/></Part>
        <Part Name="two"><State/></Part><Part id="5"><State/></Part></Item>
        <Item name="Own" InheritFrom="Base"><Part Name="mine"/><Part/></Item>)"));
    Engine.SetSkinFolder(Skin.Dir);
    TSkinItem* own = Engine.FindItem("Own");
    ASSERT_TRUE(own);
    own->AssignBase(Engine.FindItem(own->FInheritFrom));
    EXPECT_EQ(own->FImage.FName, "b.png");
    EXPECT_EQ(own->FindPartById(0)->FName, "mine") << "a part with attributes keeps itself";
    EXPECT_EQ(own->FindPartById(1)->FName, "two");
    ASSERT_TRUE(own->FindPartById(5));
    EXPECT_EQ(own->FindPartById(5)->GetStateCount(), 1);
}

TEST_F(SkinModel, PartsApplyTheirGeometryColourAndFlagsToAControl) {
    TSkinItem* i = Load(R"(<Item name="X"><Part RelPos="3" X="2" Y="2" Width="10" Height="10" Scale="False"
        Enabled="False"><Font Name="PartFace"/><State type="box"><Color>clRed</Color><Brush Color="clRed"/></State></Part>
        <Part Width="80" Scale="False" Visible="False"/></Item>)");
    ASSERT_TRUE(i);
    ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
    {
        TWinControl parent(nullptr);
        parent.SetBounds(0, 0, 100, 50);
        TGraphicControl child(nullptr);
        child.SetParent(&parent);
        child.SetBounds(5, 6, 30, 20);
        i->GetPart(0)->ApplyToControl(&child);
        EXPECT_EQ(child.BoundsRect(), Rect(88, 38, 98, 48));
        EXPECT_TRUE(child.Anchors() == (TAnchors{akRight, akBottom}));
        EXPECT_EQ(child.Color(), clRed);
        EXPECT_FALSE(child.Enabled());
        EXPECT_EQ(child.Font()->Name(), "PartFace");
        TGraphicControl other(nullptr);
        other.SetParent(&parent);
        other.SetBounds(5, 6, 30, 20);
        i->GetPart(1)->ApplyToControl(&other);
        EXPECT_EQ(other.BoundsRect(), Rect(5, 6, 85, 26)) << "code 9 keeps the place and takes the width";
        EXPECT_FALSE(other.Visible());
        other.SetParent(nullptr);
        child.SetParent(nullptr);
    }
    AppShutdown();
}

TEST(SkinLanguage, TheChosenLanguageChoosesLanguageParts) {
    TTempSkin folder;
    folder.Write("Languages/de.dat", "<?xml version=\"1.0\"?>\n<LanguageResource Id=\"DEU\" name=\"Deutsch\" "
                                     "LangID=\"1031\"></LanguageResource>\n");
    folder.Write("Languages/en.dat", "<?xml version=\"1.0\"?>\n<LanguageResource Id=\"ENU\" name=\"English\" "
                                     "LangID=\"1033\"></LanguageResource>\n");
    folder.Write("Skin/Controls.xml",
                 SkinXml(R"(<Item name="Title"><MapList><Map Id="0" LangId="1031" Mapto="1"/>
        </MapList><Part/><Part/></Item>)"));
    InitSkinEngine();
    SkinEngine->SetSkinFolder(folder.Dir + "/Skin");
    ASSERT_EQ(LanguageMgr()->LoadFolder(folder.Dir + "/Languages/*.dat"), 2);
    ASSERT_TRUE(SetLanguage("DEU"));
    EXPECT_EQ(SkinEngine->LangId, 1031);
    EXPECT_EQ(SkinEngine->FindPart("Title", 0)->FId, 1);
    ASSERT_TRUE(SetLanguage("ENU"));
    EXPECT_EQ(SkinEngine->FindPart("Title", 0)->FId, 0);
    FinalizeSkinEngine();
    FinalizeLanguages();
}
