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
