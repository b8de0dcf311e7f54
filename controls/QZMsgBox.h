#pragma once
// The skinned message box: a text, a status icon, one to three buttons and, in one style, a list
// of file names. Its components come from its form (built in, or a form file beside the program),
// its texts from the language file, its layout from a built-in default that "Config.xml" beside
// the program can override. Only one box is open at a time.
#include <string>

#include "skin/SkinForm.h"
#include "vcl/ListControls.h"

class TFSLabel;
class TFSSkinImage;
class TFSButton;
class TFSListBox;
class TStrings;

// 0, 7, 64: OK (information); 1: OK, Cancel (question); 2: Yes, No, Cancel (question); 3: Yes,
// No (question); 6: OK (error); 8: OK and the file list; 9: OK (warning); any other: no button.
using TMsgBoxStyle = int;

// Pixels; 0 (or less) keeps the built-in value.
struct TMsgBoxLayout {
    int FormWidth = 0, FormHeight = 0;
    int BtnWidth = 0, BtnHeight = 0, BtnSpace = 0, BtnBottomOffset = 0;
    int ListWidth = 0, ListHeight = 0, ListTop = 0, ListBottomOffset = 0;
    int IconWidth = 0, IconHeight = 0, IconTop = 0, IconLeft = 0;
    int InfoWidth = 0, InfoHeight = 0, InfoTop = 0, InfoLeft = 0;
};

enum class TConfigRead { Missing, Read, Malformed };
// Reads the "MessageForm" node of a "Config.xml"; FontColor is set only when the file has one.
TConfigRead ReadMsgBoxConfig(const std::string& FileName, TMsgBoxLayout& Layout, bool& HasFontColor,
                             TColor& FontColor);

class TMsgBoxForm : public TSkinForm {
    VC_CLASS(TMsgBoxForm, TSkinForm)
public:
    // Keeps what the box shows; CreateMsgBox reads its form, and FormCreate sets the texts and
    // the layout.
    TMsgBoxForm(const std::string& Caption, const std::string& Text, TMsgBoxStyle Style, TStrings* Files);
    // An empty box, as the class registry makes one (the form export, the form tests).
    explicit TMsgBoxForm(TComponent* AOwner) : TSkinForm(AOwner) {}

    TFSLabel* lblInfo = nullptr;
    TFSSkinImage* imgbase = nullptr;
    TFSButton* btnYes = nullptr;
    TFSButton* btnNo = nullptr;
    TFSButton* btnOk = nullptr;
    TFSButton* btnCancel = nullptr;
    TFSListBox* lbFileList = nullptr;

    const TMsgBoxLayout& Layout() const { return FLayout; }
    void WndProc(TMessage& Message) override;

    void FormCreate(TObject* Sender);
    void SkinFormShow(TObject* Sender);
    void SkinFormCloseQuery(TObject* Sender, bool& CanClose);

    // Reads the form file or the built-in form; a form file that lacks one of the components
    // above is logged and the built-in form stands in for it.
    void InitInheritedComponent() override;

private:
    bool HasAllComponents() const;
    void ClearComponents();
    void SetTexts();
    void ApplyLayout();
    void PlaceButtons();
    void LayoutFileList(int BottomOffset);
    // Each file's line wraps at the list's width instead of being cut.
    void FileListMeasureItem(TWinControl* Control, int Index, int& Height);
    void FileListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
    TRect FileLineRect(int Index, TRect Within);
    void KeepButtonsInside();
    void FitTextAboveButtons();

    std::string FText;
    std::string FCaption;
    TStrings* FFiles = nullptr; // the caller's
    TMsgBoxStyle FStyle = 0;
    TMsgBoxLayout FLayout;
    int FFileTextWidth = 0; // the width each file's line wraps at
};

// Builds a box without showing it, and shows a built box modally, frees it and returns its
// result (-1 while another box is open). ShowMsgBox does both.
TMsgBoxForm* CreateMsgBox(const std::string& Caption, const std::string& Text, TMsgBoxStyle Style,
                          TStrings* Files = nullptr);
int RunMsgBox(TMsgBoxForm* Box);
// An empty caption shows the language's "Info_Title".
int ShowMsgBox(const std::string& Caption, const std::string& Text, TMsgBoxStyle Style);
int ShowMsgBoxText(const std::string& Text, TMsgBoxStyle Style);
int ShowMsgBoxFiles(const std::string& Caption, const std::string& Text, TStrings* Files);
// Registers the built-in forms of the controls (generated at build time); again is harmless.
void RegisterControlForms();
// The box open now, or null.
TMsgBoxForm* CurrentMsgBox();
