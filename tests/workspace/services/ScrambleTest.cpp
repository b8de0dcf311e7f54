#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "Scramble.h"
#include "foundation/IniConfig.h"
#include "workspace/services/Unscramble.h"

namespace {
std::string Scrambled(const std::string& plain, const std::string& key) {
    std::string hex, error;
    EXPECT_TRUE(ScrambleText(plain, key, hex, error)) << error;
    return hex;
}
} // namespace

TEST(Scramble, RoundTripOverTextsAndKeys) {
    const std::string keys[] = {"Qm7vR2xK9tL4pW8s", "k", std::string("\x0A\x14\x03", 3), "\xFF\x80\x7F",
                                "0123456789"};
    const std::string texts[] = {
        "", "a", "https://videoconverter.example.org/update/check?product=%s&version=%s&extra=%s",
        std::string("\0\x01\xFE", 3), "Grüße, 視頻"};
    for (const std::string& key : keys)
        for (const std::string& text : texts) {
            std::string hex = Scrambled(text, key);
            EXPECT_EQ(hex.size(), 2 * (text.size() + 1));
            EXPECT_EQ(UnscrambleStr(hex, key), text) << "key size " << key.size();
        }
    // The longest text a key can carry: its length + 127 bytes.
    std::string longest(16 + 127, 'x');
    EXPECT_EQ(UnscrambleStr(Scrambled(longest, "Qm7vR2xK9tL4pW8s"), "Qm7vR2xK9tL4pW8s"), longest);
}

TEST(Scramble, KeysThatCannotCarryAValueAreRefused) {
    std::string hex, error;
    EXPECT_FALSE(ScrambleText("abc", "", hex, error));
    EXPECT_FALSE(ScrambleText("abc", std::string("\x0A\x14", 2), hex, error));
    EXPECT_FALSE(ScrambleText(std::string(129, 'x'), "k", hex, error));
}

TEST(Unscramble, BadInputHasADefinedResult) {
    const std::string key = "Qm7vR2xK9tL4pW8s";
    std::string good = Scrambled("hello", key);
    EXPECT_EQ(UnscrambleStr("", key), "");
    EXPECT_EQ(UnscrambleStr(good, ""), "");
    EXPECT_EQ(UnscrambleStr(good + "7", key), "hello"); // an odd last character is ignored
    EXPECT_EQ(UnscrambleStr("7", key), "");
    // Every key byte a multiple of 10: the shuffle cannot move, so nothing comes out.
    EXPECT_EQ(UnscrambleStr(good, std::string("\x0A\x14\x1E", 3)), "");
    EXPECT_EQ(UnscrambleText(nullptr, 4, "k", 1), "");
    // Hex reading stops at the first bad pair; the result is still bounded by the data.
    std::string broken = good;
    broken[2] = 'G';
    EXPECT_LE(UnscrambleStr(broken, key).size(), good.size() / 2 - 1);
    // Random values and keys: always ends, never longer than the data allows.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::string s(rng() % 40, '0'), k(1 + rng() % 6, '\0');
        for (char& c : s)
            c = "0123456789abcdefXZ"[rng() % 18];
        for (char& c : k)
            c = static_cast<char>(rng() % 256);
        EXPECT_LE(UnscrambleStr(s, k).size(), s.size() / 2);
    }
}

TEST(Unscramble, ReverseBytes) {
    uint8_t b[] = {1, 2, 3, 4};
    ReverseBytes(b, 1);
    EXPECT_EQ(b[0], 1);
    ReverseBytes(b, 0);
    ReverseBytes(b, 4);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[3], 1);
}

// Every value the shipped configuration holds scrambled reads back as its plain text.
TEST(Unscramble, ShippedValuesRoundTrip) {
    const std::string ini = std::string(VC_PROGRAM_DIR) + "/videoconverter.ini";
    const std::string key = IniReadStringA(ini, "System", "CodeKey2", "");
    ASSERT_FALSE(key.empty());
    std::ifstream plain(std::string(VC_SOURCE_DIR) + "/data/ScrambledValues.ini");
    ASSERT_TRUE(plain);
    std::string section, line;
    int checked = 0;
    while (std::getline(plain, line)) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        std::string stored = IniReadStringA(ini, section, line.substr(0, eq), "<missing>");
        EXPECT_NE(stored, "<missing>") << line;
        EXPECT_EQ(UnscrambleStr(stored, key), line.substr(eq + 1)) << section << " " << line;
        ++checked;
    }
    EXPECT_GE(checked, 6);
}
