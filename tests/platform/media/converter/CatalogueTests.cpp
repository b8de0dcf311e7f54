#include "media/core/HandleRegistry.h"
#include "media/ffcommon/FFCommon.h"
#include "tests/platform/media/common/MediaEntries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

using namespace media;
using namespace media::ff;

namespace {
std::vector<std::string> Codecs(uint32_t listHandle, uint32_t count) {
    std::vector<std::string> out;
    size_t size = 0;
    auto* handles = static_cast<const uint32_t*>(BlockData(listHandle, &size));
    if (!handles) return out;
    EXPECT_EQ(size, count * 4u);
    for (uint32_t i = 0; i < count; ++i) {
        auto* rec = static_cast<const uint8_t*>(BlockData(handles[i]));
        EXPECT_NE(rec, nullptr);
        if (!rec) continue;
        uint32_t code;
        std::memcpy(&code, rec, 4);
        out.push_back(FourCCText(code));
        EXPECT_NE(rec[4], 0) << "every codec has a name";
    }
    return out;
}
} // namespace

TEST(Catalogue, ListsOnlyWhatThisBuildWrites) {
    EXPECT_EQ(EMGetFormatTable(), nullptr); // no manager yet
    uint32_t m = EMCreateManager();
    ASSERT_NE(m, 0u);
    EXPECT_EQ(EMCreateManager(), m); // one instance
    auto* table = static_cast<const uint32_t*>(EMGetFormatTable());
    ASSERT_NE(table, nullptr);
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> formats;
    for (const uint32_t* rec = table; rec[0] != 0; rec += 106) {
        formats[FourCCText(rec[0])] = {Codecs(rec[105], rec[103]), Codecs(rec[104], rec[102])};
    }
    ASSERT_TRUE(formats.count("COPY"));
    EXPECT_TRUE(formats["COPY"].first.empty());
    for (const char* f :
         {"MMP4", "AVI ", "MKV ", "flv ", "avm2", "MPG2", "mpg2", "TS  ", "WMV ", "MP3 ", "WAV "})
        EXPECT_TRUE(formats.count(f)) << f;
    EXPECT_EQ(formats["MMP4"].first.front(), "H264");
    EXPECT_EQ(formats["MMP4"].second.front(), "AAC ");
    EXPECT_EQ(formats["mpg2"].first, std::vector<std::string>{"MP2V"});
    EXPECT_EQ(formats["mpg2"].second.front(), "AC3 ");
    EXPECT_TRUE(formats["MP3 "].first.empty());
    // No encoder for AMR in this build: 3GP offers AAC only.
    for (const auto& a : formats["3GP "].second)
        EXPECT_NE(a, "AMR ");
    EMDestroyManager(m);
    EXPECT_EQ(EMGetFormatTable(), nullptr);
    EMDestroyManager(0);
}
