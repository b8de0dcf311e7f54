// The skin image list: images from an item's slices, rebuilt when the skin changes.
#include "controls/SkinImageList.h"

#include <filesystem>
#include <fstream>

#include "ControlsFixture.h"

namespace fs = std::filesystem;

namespace {
void WriteSkin(const fs::path& Dir, int Slices, int Size) {
    std::ofstream f(Dir / "Lists.xml");
    f << "<?xml version=\"1.0\"?><Skin><Item name=\"Glyphs\"><Graphic Name=\"Icons.png\"/>";
    for (int i = 0; i < Slices; ++i)
        f << "<Slice Id=\"g" << i << "\" Left=\"" << i * 32 << "\" Top=\"0\" Width=\"" << Size
          << "\" Height=\"" << Size << "\"/>";
    f << "</Item></Skin>";
}
} // namespace

TEST_F(SkinnedControlTest, SkinImageListFollowsTheItemsSlices) {
    fs::path dir = fs::temp_directory_path() / ("skinlist-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(VC_PROGRAM_DIR) / "Skin/Default/Icons.png", dir / "Icons.png",
                  fs::copy_options::overwrite_existing);
    WriteSkin(dir, 2, 32);
    SkinEngine->SetSkinFolder(dir.string());
    ASSERT_TRUE(SkinEngine->LoadSkinFile("Lists"));
    {
        TSkinImageList list(nullptr);
        list.SetSkinName("NoSuchItem");
        EXPECT_FALSE(list.Listening()) << "no item, no listener";
        EXPECT_EQ(list.Count(), 0);
        list.SetSkinName("Glyphs");
        EXPECT_TRUE(list.Listening());
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Width(), 32);
        EXPECT_EQ(list.Pixel(1, 16, 16) >> 24, 0xFFu) << "the question mark's disc is opaque";
        list.SetSkinName("Nothing");
        EXPECT_EQ(list.Count(), 2) << "an unknown name leaves the images";
        list.SetSkinName("Glyphs");

        WriteSkin(dir, 3, 16);
        SkinEngine->Reload();
        EXPECT_EQ(list.Count(), 3) << "rebuilt after the skin change";
        EXPECT_EQ(list.Width(), 16);
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        b.SetSize(20, 20);
        list.Draw(b.Canvas(), 0, 0, 5);
    }
    fs::remove_all(dir);
}

// A slice with a transparent colour leaves that colour out of its image; the size comes from
// the skin alone, and the list's other settings are published for form files.
TEST_F(SkinnedControlTest, SkinImageListLeavesTheTransparentColourOut) {
    fs::path dir = fs::temp_directory_path() / ("skinkeyed-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        TBitmap b;
        b.SetPixelFormat(pf24bit);
        b.SetSize(20, 20);
        b.Canvas()->Brush()->SetColor(clFuchsia);
        b.Canvas()->FillRect(TRect(0, 0, 20, 20));
        b.Canvas()->Brush()->SetColor(clBlue);
        b.Canvas()->FillRect(TRect(5, 5, 15, 15));
        b.SaveToFile((dir / "Keyed.bmp").string());
    }
    std::ofstream(dir / "Keyed.xml") << "<?xml version=\"1.0\"?><Skin><Item name=\"Keyed\"><Graphic Name=\"Keyed.bmp\"/>"
                                        "<Slice Id=\"k\" Left=\"0\" Top=\"0\" Width=\"20\" Height=\"20\" "
                                        "TransparentColor=\"clFuchsia\"/></Item></Skin>";
    SkinEngine->SetSkinFolder(dir.string());
    ASSERT_TRUE(SkinEngine->LoadSkinFile("Keyed"));
    {
        TSkinImageList list(nullptr);
        list.SetSkinName("Keyed");
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Pixel(0, 1, 1) >> 24, 0u) << "the key colour is transparent";
        EXPECT_EQ(list.Pixel(0, 10, 10), 0xFF0000FFu) << std::hex << list.Pixel(0, 10, 10);
        const TClassInfo* info = list.ClassInfo();
        for (const char* name : {"Width", "Height"}) {
            ASSERT_NE(GetPropInfo(info, name), nullptr);
            EXPECT_FALSE(GetPropInfo(info, name)->IsWritable()) << name;
        }
        for (const char* name : {"BlendColor", "AllocBy", "DrawingStyle", "ImageType", "ShareImages", "Masked", "BkColor"}) {
            ASSERT_NE(GetPropInfo(info, name), nullptr) << name;
            EXPECT_TRUE(GetPropInfo(info, name)->IsWritable()) << name;
        }
        EXPECT_EQ(GetOrdProp(&list, "AllocBy"), 4);
        EXPECT_EQ(GetOrdProp(&list, "DrawingStyle"), dsNormal);
    }
    fs::remove_all(dir);
}
