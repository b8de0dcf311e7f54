// The files the editors take from the user: subtitle files in several encodings, malformed or
// huge, and watermark pictures that do or do not decode.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/platform/rtl/TestFiles.h"
#include "workspace/editors/EditorPreview.h"

namespace {

const std::string Cue = "1\r\n00:00:01,000 --> 00:00:03,000\r\nHello\r\n\r\n";

std::string Utf16Le(const std::string& Ascii) {
    std::string out = "\xFF\xFE";
    for (char c : Ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

struct TSubtitleCase {
    const char* Name;
    std::string Bytes;
    bool Accepted;
};

TEST(EditorFiles, SubtitleFilesAreReadOrRefusedWithAReason) {
    TTestFolder dir{"editor-files"};
    ASSERT_TRUE(dir.Ok());
    std::string huge(workspace::MaxSubtitleFileSize + 1, 'x');
    const TSubtitleCase cases[] = {
        {"utf8.srt", Cue, true},
        {"utf8-bom.srt", "\xEF\xBB\xBF" + Cue, true},
        {"latin1.srt", "1\n00:00:01,000 --> 00:00:03,000\nCaf\xE9 cr\xE8me\n", true},
        {"utf16.srt", Utf16Le(Cue), true},
        {"dialogue.ass",
         "[Events]\nFormat: Layer, Start, End, Style, Text\nDialogue: 0,0:00:01.00,0:00:03.00,Default,Hi\n",
         true},
        {"no-cue.srt", "just some words\nand no times at all\n", false},
        {"binary.srt", std::string("\x00\x01\x02\x03 --> \x00", 8), false},
        {"empty.srt", "", false},
        {"huge.srt", huge, false},
    };
    for (const TSubtitleCase& c : cases) {
        const std::string file = dir / c.Name;
        {
            std::ofstream f(file, std::ios::binary);
            f.write(c.Bytes.data(), static_cast<std::streamsize>(c.Bytes.size()));
        }
        const std::string why = workspace::CheckSubtitleFile(file);
        EXPECT_EQ(why.empty(), c.Accepted) << c.Name << ": " << why;
    }
    EXPECT_FALSE(workspace::CheckSubtitleFile(dir / "missing.srt").empty());
}

TEST(EditorFiles, WatermarkPicturesThatDoNotDecodeAreRefused) {
    TTestFolder dir{"editor-pictures"};
    ASSERT_TRUE(dir.Ok());
    const std::string bad = dir / "bad.png";
    {
        std::ofstream f(bad, std::ios::binary);
        f << "\x89PNG\r\n\x1a\n but then nothing";
    }
    EXPECT_FALSE(workspace::CheckWatermarkPicture(bad).empty());
    EXPECT_FALSE(workspace::CheckWatermarkPicture(dir / "missing.png").empty());
}

} // namespace
