// The skinned font window on the display, driven by real key presses (XTest through xdotool):
// a family found by typing, a style and a size chosen from the keyboard, Enter takes the font and
// Escape leaves it as it was; the effects (strikeout, underline, a named colour) are taken from
// the keyboard too. Screenshots of the window, one with its colour list open.
#include <functional>

#include "ControlsScreenFixture.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSEdit.h"
#include "controls/FSLabel.h"
#include "controls/FSListBox.h"
#include "controls/FontChooserForm.h"
#include "tests/common/ScreenTestUtil.h"

namespace {

std::function<void(TFontChooserForm*)>* GKeys = nullptr;

// Presses the keys once the window shows; a window still open after them is ended.
void Drive(TForm* Dialog) {
    if (GKeys) (*GKeys)(static_cast<TFontChooserForm*>(Dialog));
    PumpUntil([&] { return Dialog->ModalResult() != mrNone; });
    if (Dialog->ModalResult() == mrNone) Dialog->SetModalResult(mrAbort);
}

bool Keys(std::vector<std::string> Args) {
    Args.insert(Args.begin(), {"xdotool", "key", "--delay", "30"});
    return RunTool(Args);
}

std::string Chosen(TFSListBox* List) {
    const int i = List->ItemIndex();
    return i < 0 ? std::string() : List->Items()->Get(i);
}

class FontChooserScreenTest : public ControlsScreenTest {
protected:
    void SetUp() override {
        ControlsScreenTest::SetUp();
        if (!Started) return;
        SetDialogShownHook(&Drive);
        Start.SetName("DejaVu Sans");
        Start.SetSize(10);
        Start.SetStyle({});
    }
    void TearDown() override {
        SetDialogShownHook(nullptr);
        GKeys = nullptr;
        ControlsScreenTest::TearDown();
    }
    TFontChoice Run(TFont& Font, std::function<void(TFontChooserForm*)> Do) {
        GKeys = &Do;
        TFontChoice c = RunSkinnedFontChooser(Font);
        GKeys = nullptr;
        return c;
    }
    TFont Start;
};

} // namespace

TEST_F(FontChooserScreenTest, KeysFindAFamilyPickAStyleAndASizeAndEnterTakesThem) {
    TFont font;
    font.Assign(&Start);
    bool shot = false;
    std::string sampleFont;
    int sampleSize = 0;
    const TFontChoice c = Run(font, [&](TFontChooserForm* F) {
        // The search box has the focus: typing finds the family.
        ASSERT_TRUE(PumpUntil([&] { return F->edFamily->Focused(); }));
        RunTool({"xdotool", "type", "--delay", "30", "dejavu ser"});
        ASSERT_TRUE(PumpUntil([&] { return Chosen(F->lbFamilies) == "DejaVu Serif"; }));
        Keys({"Tab", "Tab"}); // past the family list to the styles
        ASSERT_TRUE(PumpUntil([&] { return F->lbStyles->Focused(); }));
        Keys({"Down"}); // Regular to Bold
        ASSERT_TRUE(PumpUntil([&] { return F->lbStyles->ItemIndex() == 1; }));
        Keys({"Tab"}); // the size box
        ASSERT_TRUE(PumpUntil([&] { return F->edSize->Focused(); }));
        Keys({"Down", "Down", "Down"}); // 10, 11, 12, 14 from the size list
        ASSERT_TRUE(PumpUntil([&] { return F->edSize->GetText() == "14"; }));
        ASSERT_TRUE(PumpUntil([&] { return F->lblSample->Font()->Size() == 14; }));
        sampleFont = F->lblSample->Font()->Name();
        sampleSize = F->lblSample->Font()->Size();
        Pump(200); // the sample painted for the picture
        shot = Shot("fontchooser.png");
        Keys({"Return"});
    });
    EXPECT_TRUE(shot);
    EXPECT_EQ(sampleFont, "DejaVu Serif") << "the sample shows the font as chosen";
    EXPECT_EQ(sampleSize, 14);
    ASSERT_EQ(c, TFontChoice::Chosen);
    EXPECT_EQ(font.Name(), "DejaVu Serif");
    EXPECT_EQ(font.Size(), 14);
    EXPECT_TRUE(font.Style().Contains(fsBold));
    EXPECT_FALSE(font.Style().Contains(fsItalic));
}

// Tab to the effects: Space ticks strikeout and underline, the colour list drops with Alt+Down
// and "r" picks Red there; Return closes the list, Return again takes the font.
TEST_F(FontChooserScreenTest, KeysTickTheEffectsAndPickAColour) {
    TFont font;
    font.Assign(&Start);
    font.SetColor(clWhite);
    bool shot = false;
    TColor sampleColor = clNone;
    const TFontChoice c = Run(font, [&](TFontChooserForm* F) {
        ASSERT_TRUE(PumpUntil([&] { return F->edFamily->Focused(); }));
        ASSERT_EQ(F->cbColor->GetText(), "White") << "the colour it starts with is chosen";
        Keys({"Tab", "Tab", "Tab", "Tab", "Tab"}); // past the families, styles and sizes
        ASSERT_TRUE(PumpUntil([&] { return F->chbStrikeOut->Focused(); }));
        Keys({"space", "Tab"});
        ASSERT_TRUE(PumpUntil([&] { return F->chbUnderline->Focused(); }));
        Keys({"space", "Tab"});
        ASSERT_TRUE(PumpUntil([&] { return F->cbColor->Focused(); }));
        EXPECT_TRUE(F->chbStrikeOut->Checked());
        EXPECT_TRUE(F->chbUnderline->Checked());
        ASSERT_TRUE(PumpUntil([&] { return Painted(F->Handle()); }));
        Shot("fontchooser_effects.png"); // white letters on a dark sample
        Keys({"alt+Down"});
        ASSERT_TRUE(PumpUntil([&] { return F->cbColor->DroppedDown(); }));
        Keys({"r"});
        ASSERT_TRUE(PumpUntil([&] { return F->cbColor->GetText() == "Red"; }));
        ASSERT_TRUE(PumpUntil([&] { return Painted(F->Handle()) && Painted(F->cbColor->ListHandle()); }));
        shot = Shot("fontchooser_colours.png");
        Keys({"Return"});
        ASSERT_TRUE(
            PumpUntil([&] { return !F->cbColor->DroppedDown() && F->cbColor->GetText() == "Red"; }));
        ASSERT_TRUE(PumpUntil([&] { return F->lblSample->Font()->Color() == clRed; }));
        sampleColor = F->lblSample->Font()->Color();
        Keys({"Return"});
    });
    EXPECT_TRUE(shot);
    EXPECT_EQ(sampleColor, clRed) << "the sample shows the colour";
    ASSERT_EQ(c, TFontChoice::Chosen);
    EXPECT_EQ(font.Color(), clRed);
    EXPECT_TRUE(font.Style().Contains(fsStrikeOut));
    EXPECT_TRUE(font.Style().Contains(fsUnderline));
    EXPECT_EQ(font.Name(), "DejaVu Sans") << "the rest as it was";
    EXPECT_EQ(font.Size(), 10);
}

TEST_F(FontChooserScreenTest, EscapeLeavesTheFontAsItWas) {
    TFont font;
    font.Assign(&Start);
    const TFontChoice c = Run(font, [&](TFontChooserForm* F) {
        ASSERT_TRUE(PumpUntil([&] { return F->edFamily->Focused(); }));
        Keys({"Down", "Down"}); // the family moves from the search box
        ASSERT_TRUE(PumpUntil([&] { return Chosen(F->lbFamilies) != "DejaVu Sans"; }));
        Keys({"Escape"});
    });
    EXPECT_EQ(c, TFontChoice::Cancelled);
    EXPECT_EQ(font.Name(), "DejaVu Sans");
    EXPECT_EQ(font.Size(), 10);
}
