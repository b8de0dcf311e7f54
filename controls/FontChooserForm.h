#pragma once
// The font window drawn from the skin, in place of the framework's plain dialog: the families
// fontconfig knows with a search box, the style, the size (typed or picked), the effects
// (strikeout, underline, one of sixteen named colours) and a sample in the font as it stands.
// Keys: typing in the search box picks the first family that begins with the text, Up and Down
// there and in the size box move through the lists, Tab goes round, Enter takes the font, Esc
// leaves it as it was.
#include <string>
#include <vector>

#include "skin/SkinForm.h"
#include "vcl/Dialogs.h"
#include "vcl/ListControls.h"

class TFSEdit;
class TFSListBox;
class TFSLabel;
class TFSButton;
class TFSPanel;
class TFSCheckBox;
class TFSComboBox;

class TFontChooserForm : public TSkinForm {
    VC_CLASS(TFontChooserForm, TSkinForm)
public:
    explicit TFontChooserForm(const TFont& Start);

    // The font the window shows now.
    void GetChosenFont(TFont& Font) const;

    TFSEdit* edFamily = nullptr;
    TFSListBox* lbFamilies = nullptr;
    TFSListBox* lbStyles = nullptr;
    TFSEdit* edSize = nullptr;
    TFSListBox* lbSizes = nullptr;
    TFSCheckBox* chbStrikeOut = nullptr;
    TFSCheckBox* chbUnderline = nullptr;
    TFSComboBox* cbColor = nullptr;
    TFSPanel* pnlSample = nullptr;
    TFSLabel* lblSample = nullptr;
    TFSButton* btnOk = nullptr;
    TFSButton* btnCancel = nullptr;

    void WndProc(TMessage& Message) override;

private:
    void Build();
    TFSLabel* AddCaption(const std::string& Text, int X, int Y);
    void Select(const TFont& Start);
    void ShowSample();
    void ShowFamilyName();
    int ChosenSize() const;
    // Moves a list's selection by Delta rows (Up, Down, Page Up, Page Down from an edit).
    static bool MoveInList(TFSListBox* List, Word Key);

    void FamilySearchChange(TObject* Sender);
    void FamilySearchKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FamiliesClick(TObject* Sender);
    void StylesClick(TObject* Sender);
    void SizeChange(TObject* Sender);
    void SizeKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void SizesClick(TObject* Sender);
    void EffectClick(TObject* Sender);
    void ColorDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
    void Shown(TObject* Sender);

    std::vector<std::string> FFamilies;
    std::vector<TColor> FColors; // beside cbColor's items
    bool FFilling = false;       // a list changes the edit beside it: no search from that
};

// Runs the skinned font window; Unavailable when no skin is loaded.
TFontChoice RunSkinnedFontChooser(TFont& Font);
