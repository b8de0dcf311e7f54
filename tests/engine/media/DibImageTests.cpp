#include "engine/DibImage.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTables.h"
#include "media/core/HandleRegistry.h"
#include "rtl/SysUtils.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace media::test;

namespace {
class DibImages : public ::testing::Test {
protected:
    void SetUp() override { SetMediaLibraryFolder(VC_PROGRAM_DIR); }
    void TearDown() override { SetMediaLibraryFolder(""); }
};
} // namespace

TEST_F(DibImages, LoadCloneAndOwnership) {
    auto image = TDibImage::CreateFromFile32(FixturePath(TFixture::RedPng));
    EXPECT_EQ(image->GetWidth(), 64);
    EXPECT_EQ(image->GetHeight(), 32);
    ASSERT_NE(image->GetBitmapInfo(), nullptr);
    ASSERT_NE(image->GetBits(), nullptr);
    auto copy = image->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->Handle(), image->Handle());
    EXPECT_EQ(copy->GetWidth(), 64);

    // A file that does not load still gives an (empty) image; its clone fails and leaves
    // nothing behind.
    auto empty = TDibImage::CreateFromFile("/nowhere/missing.png");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetWidth(), 0);
    size_t live = media::LiveHandleCount();
    EXPECT_EQ(empty->Clone(), nullptr);
    EXPECT_EQ(media::LiveHandleCount(), live);

    // Not owned: the handle outlives the wrapper.
    uint32_t h = image->Handle();
    { TDibImage borrowed(h, THandleOwnership::Borrowed); }
    EXPECT_NE(media::LookupHandle(h), nullptr);
    image.reset();
    EXPECT_EQ(media::LookupHandle(h), nullptr);
}

TEST_F(DibImages, RenderedTextBecomesAnImage) {
    TTextImageRecord rec;
    FillTextImageRecord(rec, "Watermark", "DejaVu Sans", 0xFFFFFF, 36,
                        FontStylesToTextStyle(FontStyleSet({fsBold})));
    uint32_t h = RenderNormalText(rec);
    ASSERT_NE(h, 0u);
    TDibImage image(h, THandleOwnership::Owned);
    EXPECT_GT(image.GetWidth(), 100);
    FillTextImageRecord(rec, "", "DejaVu Sans", 0xFFFFFF, 36, 0);
    EXPECT_EQ(RenderNormalText(rec), 0u);
}

TEST_F(DibImages, MissingBitmapLibraryRaises) {
    UnloadImageProc();
    std::string dir = MakeTempFolder("nolib");
    SetMediaLibraryFolder(dir);
    EXPECT_THROW(TDibImage::CreateEmpty(), EOSError);
    SetMediaLibraryFolder(VC_PROGRAM_DIR);
    RemoveFolder(dir);
}

// Fontconfig keeps its configuration for the life of the process: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
