// Runs the skin reader's fuzz target over its seed files and a bounded, fixed series of
// mutations of them, as part of the normal suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {
std::vector<std::string> Seeds() {
    std::vector<std::string> out;
    std::vector<std::filesystem::path> files;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(VC_SOURCE_DIR) + "/fuzz/corpus/skin_reader"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

int RunInput(const std::string& S) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(S.data()), S.size());
}
} // namespace

TEST(SkinReaderFuzz, SeedsReplay) {
    std::vector<std::string> seeds = Seeds();
    ASSERT_GE(seeds.size(), 3u);
    for (const std::string& s : seeds)
        EXPECT_EQ(RunInput(s), 0);
}

TEST(SkinReaderFuzz, MutationsOfTheSeeds) {
    std::vector<std::string> seeds = Seeds();
    std::mt19937 rng(18);
    const char* tokens[] = {"<State>",
                            "</State>",
                            "<Part>",
                            "</Part>",
                            " Width=\"-7\"",
                            " Left=\"99999\"",
                            "<Margins Left=\"40\" Right=\"40\"/>",
                            " FillMode=\"tile\"",
                            " type=\"roundrect\"",
                            "<Shadow style=\"double\" X2=\"3\"/>",
                            "<Animation FrameCount=\"9\"/>",
                            "$",
                            "\"",
                            "<",
                            " rect=\"1,2,-1,4\"",
                            " TransparentMode=\"Alpha\"",
                            " FillMode=\"HCenterTile\""};
    for (int i = 0; i < 3000; ++i) {
        std::string s = seeds[rng() % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !s.empty(); ++e) {
            size_t at = rng() % s.size();
            switch (rng() % 4) {
            case 0:
                s[at] = static_cast<char>(rng());
                break;
            case 1:
                s.erase(at, rng() % 16);
                break;
            case 2:
                s.insert(at, tokens[rng() % std::size(tokens)]);
                break;
            default:
                s.insert(at, s.substr(rng() % s.size(), rng() % 64));
            }
        }
        ASSERT_EQ(RunInput(s), 0) << "mutation " << i;
    }
}
