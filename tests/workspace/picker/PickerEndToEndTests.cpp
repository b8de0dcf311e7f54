// The format picker of the running program (skipped without DISPLAY): the current format's row
// and the active category are filled with the selection colour, and their text reads as text on
// it (black), not as a pure hue. Input is the user's: a drop, clicks in the picker.
#include "tests/workspace/common/ProgramEndToEnd.h"

using namespace e2e;

namespace {

constexpr TRgb SelectionFill{179, 215, 255};

struct TRowInk {
    int Fill = 0, Red = 0, Dark = 0;
};
// What a row band of the picker shows: its fill, reddish pixels, and dark (text) pixels.
TRowInk RowInk(int X, int Y, int Width, int Height) {
    TRowInk ink;
    for (const TRgb& c : ScreenColours(X, Y, Width, Height)) {
        ink.Fill += NearColour(c, SelectionFill, 6);
        ink.Red += c.R > 200 && c.G < 150 && c.B < 170;
        ink.Dark += c.R < 100 && c.G < 100 && c.B < 120;
    }
    return ink;
}

class PickerEndToEnd : public ProgramEndToEnd {};

} // namespace

TEST_F(PickerEndToEnd, TheCurrentFormatAndItsCategoryAreWrittenInBlackOnTheSelection) {
    const std::string clip = PatternClip("e2e-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    ASSERT_NO_FATAL_FAILURE(PickMp4()); // "MP4 Video (H.264)" of "General Video" is now current

    ASSERT_TRUE(Click(Left + 76 + 100, Top + 520 + 13)); // the format edit opens the picker again
    using namespace pickerclicks;
    TPickerWindow picker;
    ASSERT_TRUE(FindPicker(picker));
    const int x = picker.X + Border, y = picker.Y + Border + Margin;
    // The category row of "General Video" (row 1) and the first format row, both selected.
    auto category = [&] { return RowInk(x + Margin, y + CategoryPitch + 3, 150, CategoryPitch - 6); };
    auto format = [&] { return RowInk(x + FormatColumnX - 40, y + 2, picker.Width - FormatColumnX, 40); };
    ASSERT_TRUE(WaitFor([&] {
        const TRowInk c = category(), f = format();
        return c.Fill > 150 * (CategoryPitch - 6) / 3 && f.Fill > 40 * 100;
    })) << "the active category and the current format are drawn selected";
    SteadyPixels(picker.X, picker.Y, picker.Width, picker.Height);
    Shot("Picker_current_format.png");
    for (const auto& [name, ink] : {std::pair{"category", category()}, std::pair{"format", format()}}) {
        EXPECT_EQ(ink.Red, 0) << "the " << name << " row's text is not red";
        EXPECT_GT(ink.Dark, 30) << "the " << name << " row's text is dark";
    }
    ASSERT_TRUE(RunTool({"xdotool", "key", "Escape"}));
}
