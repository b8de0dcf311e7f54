#include "media/ffcommon/Dib.h"
#include "tests/platform/media/common/MediaEntries.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace media;
using namespace media::ff;
using namespace media::test;

TEST(ImageProc, LoadsPicturesWithAndWithoutAlpha) {
    std::string png = FixturePath(TFixture::RedPng);
    for (int bits : {24, 32}) {
        uint32_t h = DICreate();
        ASSERT_EQ(bits == 32 ? DILoadImage32B(h, png.c_str()) : DILoadImage(h, png.c_str()), 1);
        EXPECT_EQ(DIGetWidth(h), 64);
        EXPECT_EQ(DIGetHeight(h), 32);
        EXPECT_EQ(DIGetBitCount(h), bits);
        EXPECT_EQ(DIGetPitch(h), (64 * bits / 8 + 3) / 4 * 4);
        auto* header = static_cast<const TBitmapInfoHeader*>(DIGetBitmapInfo(h));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->biHeight, 32); // bottom-up
        auto* px = static_cast<const uint8_t*>(DIGetBits(h));
        EXPECT_LT(px[0], 10);  // blue
        EXPECT_LT(px[1], 10);  // green
        EXPECT_GT(px[2], 245); // red
        if (bits == 32) {
            EXPECT_EQ(px[3], 255);
        }
        uint32_t copy = DICreate();
        EXPECT_EQ(DICopyImage(copy, h), 1);
        EXPECT_EQ(DIGetWidth(copy), 64);
        DIDestroy(h);
        EXPECT_EQ(DIGetWidth(copy), 64); // the copy stands alone
        DIDestroy(copy);
    }
}

TEST(ImageProc, BadFilesAndEmptyBitmapsFailCleanly) {
    std::string dir = MakeTempFolder("img");
    std::string bad = dir + "/bad.png";
    FILE* f = std::fopen(bad.c_str(), "wb");
    std::fputs("\x89PNG not really", f);
    std::fclose(f);
    uint32_t h = DICreate();
    EXPECT_EQ(DILoadImage(h, bad.c_str()), 0);
    EXPECT_EQ(DILoadImage32B(h, (dir + "/missing.png").c_str()), 0);
    EXPECT_EQ(DIGetWidth(h), 0);
    EXPECT_EQ(DIGetBitmapInfo(h), nullptr);
    uint32_t copy = DICreate();
    EXPECT_EQ(DICopyImage(copy, h), 0); // nothing to copy
    EXPECT_EQ(DICopyImage(copy, 0), 0);
    DIDestroy(h);
    DIDestroy(copy);
    DIDestroy(0);
    RemoveFolder(dir);
}

namespace {
std::vector<uint8_t> TextRecord(const std::u16string& text, uint32_t color, int32_t size, uint32_t style) {
    std::vector<uint8_t> rec(2368, 0);
    std::memcpy(rec.data(), text.data(), std::min<size_t>(text.size(), 1023) * 2);
    std::u16string font = u"DejaVu Sans";
    std::memcpy(rec.data() + 2048, font.data(), font.size() * 2);
    std::memcpy(rec.data() + 2304, &color, 4);
    std::memcpy(rec.data() + 2308, &size, 4);
    std::memcpy(rec.data() + 2312, &style, 4);
    return rec;
}
} // namespace

TEST(TextLibrary, RendersTextIntoATransparentBitmap) {
    auto rec = TextRecord(u"Hello", 0x0000FF /* red */, 36, 1);
    uint32_t h = GenerateNormalTextEx(rec.data(), 0, 0, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(DIGetBitCount(h), 32);
    int w = DIGetWidth(h), ht = DIGetHeight(h);
    EXPECT_GT(w, 60);
    EXPECT_GT(ht, 30);
    auto* px = static_cast<const uint8_t*>(DIGetBits(h));
    int opaque = 0, clear = 0;
    for (int i = 0; i < w * ht; ++i) {
        const uint8_t* p = px + 4 * i;
        if (p[3] == 255) {
            ++opaque;
            EXPECT_GT(p[2], 240);
            EXPECT_LT(p[1], 15);
        }
        if (p[3] == 0) ++clear;
    }
    EXPECT_GT(opaque, 50);
    EXPECT_GT(clear, 50);
    // Bold is wider than regular.
    auto regular = TextRecord(u"Hello", 0x0000FF, 36, 0);
    uint32_t r = GenerateNormalTextEx(regular.data(), 0, 0, 0);
    EXPECT_GT(w, DIGetWidth(r));
    DIDestroy(h);
    DIDestroy(r);
    EXPECT_EQ(GenerateNormalTextEx(TextRecord(u"", 0, 36, 0).data(), 0, 0, 0), 0u);
    EXPECT_EQ(GenerateNormalTextEx(nullptr, 0, 0, 0), 0u);
    // A text that fills its field without a terminator is still read within the field.
    auto full = TextRecord(std::u16string(1024, u'x'), 0xFFFFFF, 8, 0);
    std::memcpy(full.data() + 2046, u"x", 2);
    uint32_t f = GenerateNormalTextEx(full.data(), 0, 0, 0);
    EXPECT_NE(f, 0u);
    DIDestroy(f);
}

// Fontconfig keeps its configuration for the life of the process: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
