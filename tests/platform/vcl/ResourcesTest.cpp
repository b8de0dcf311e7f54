// Resources embedded at build time and registered at run time: streams, pictures and cursors
// found by name.
#include "rtl/Resources.h"
#include "VclFixture.h"
#include "gdiplus/Codecs.h"
#include "gdiplus/Image.h"
#include "vcl/Bitmap.h"
#include "vcl/Picture.h"
#include "win/WinSystem.h"

const TResourceEntry* VcResources_vcl_test(size_t& Count);

namespace {
std::vector<uint8_t> PngOf(int W, int H, ARGB Color) {
    GpImage img;
    TGpFrame f;
    f.W = W, f.H = H;
    f.Argb.assign(static_cast<size_t>(W) * H, Color);
    img.Frames.push_back(f);
    std::vector<uint8_t> out;
    EncodePng(&img, out);
    return out;
}
} // namespace

TEST_F(VclTest, EmbeddedResourceIsFoundByNameWhateverItsCase) {
    size_t n = 0;
    const TResourceEntry* table = VcResources_vcl_test(n);
    RegisterResources(table, n);
    TResourceStream s("greeting");
    std::string text(static_cast<size_t>(s.Size()), '\0');
    s.ReadBuffer(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(text, "hello from the tree\n");
    EXPECT_STREQ(s.Entry().Kind, "txt");
    EXPECT_THROW(TResourceStream("NoSuchThing"), EResNotFound);
    EXPECT_THROW(s.WriteBuffer("x", 1), EStreamError);
}

TEST_F(VclTest, PicturesAndCursorsLoadFromResourcesByName) {
    static std::vector<uint8_t> red = PngOf(4, 3, 0xFFFF0000);
    static std::vector<uint8_t> junk(64, 0x5A);
    static std::vector<uint8_t> bmp;
    TBitmap b;
    b.SetSize(4, 3);
    TMemoryStream ms;
    b.SaveToStream(ms);
    bmp.assign(static_cast<uint8_t*>(ms.Memory()), static_cast<uint8_t*>(ms.Memory()) + ms.Size());
    static const TResourceEntry table[] = {{"RedDot", "png", red.data(), red.size()},
                                           {"Broken", "png", junk.data(), junk.size()},
                                           {"Plain", "bmp", bmp.data(), bmp.size()}};
    RegisterResources(table, 3);
    TPicture p;
    p.LoadFromResourceName(nullptr, "plain");
    EXPECT_EQ(p.Width(), 4);
    EXPECT_EQ(p.Height(), 3);
    EXPECT_THROW(p.LoadFromResourceName(nullptr, "Missing"), EResNotFound);

    HCURSOR c = LoadCursor(reinterpret_cast<HINSTANCE>(1), "RedDot");
    ASSERT_NE(c, nullptr);
    TWinImageCursor img;
    ASSERT_TRUE(WinImageCursor(c, img));
    EXPECT_EQ(img.Width, 4);
    EXPECT_EQ(img.Argb[0], 0xFFFF0000u);
    SetCursor(c);
    EXPECT_TRUE(DestroyCursor(c));
    EXPECT_FALSE(WinImageCursor(c, img));
    EXPECT_EQ(LoadCursor(reinterpret_cast<HINSTANCE>(1), "Broken"), nullptr) << "not a picture";
    EXPECT_EQ(LoadCursor(reinterpret_cast<HINSTANCE>(1), "Missing"), nullptr);
    uint32_t px = 0;
    EXPECT_EQ(CreateImageCursor(0, 4, 0, 0, &px), nullptr);
    EXPECT_EQ(CreateImageCursor(1000, 1000, 0, 0, &px), nullptr) << "absurd sizes are refused";
}

TEST(CopyImage, CopiesAndScalesBitmapsAndIcons) {
    HBITMAP b = CreateBitmap(8, 4, 1, 32, nullptr);
    auto* copy = static_cast<HBITMAP>(CopyImage(b, IMAGE_BITMAP, 16, 0, 0));
    ASSERT_NE(copy, nullptr);
    BITMAP info{};
    GetObject(copy, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 4) << "a zero side keeps its size";
    EXPECT_EQ(CopyImage(b, IMAGE_BITMAP, 0, 0, LR_COPYRETURNORG), b);
    EXPECT_EQ(CopyImage(b, IMAGE_BITMAP, -1, 5, 0), nullptr);
    EXPECT_EQ(CopyImage(b, 7, 0, 0, 0), nullptr);
    EXPECT_EQ(CopyImage(b, IMAGE_ICON, 0, 0, 0), nullptr) << "a bitmap is not an icon";
    ICONINFO ii{};
    ii.fIcon = FALSE;
    ii.xHotspot = 4, ii.yHotspot = 2;
    ii.hbmColor = CreateBitmap(8, 8, 1, 32, nullptr);
    ii.hbmMask = CreateBitmap(8, 8, 1, 1, nullptr);
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    HICON big = CopyImage(icon, IMAGE_CURSOR, 16, 16, LR_COPYDELETEORG);
    ASSERT_NE(big, nullptr);
    ICONINFO out{};
    ASSERT_TRUE(GetIconInfo(big, &out));
    EXPECT_EQ(out.xHotspot, 8u) << "the hot spot scales with the picture";
    GetObject(out.hbmColor, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 16);
    DeleteObject(out.hbmColor);
    DeleteObject(out.hbmMask);
    DestroyIcon(big);
    DeleteObject(copy);
    DeleteObject(b);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
}
