#pragma once
// The edit controls: TCustomEdit over the "EDIT" window (subclassed, so a Part can draw its
// non-client area and answer its colour requests) and TEdit, which publishes it.
#include <string>

#include "vcl/WinControl.h"
#include "win/UserControls.h"

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
VC_DECLARE_ENUM(TEditCharCase)

// The colour answer of a control for its own window's colour request: the font's colour on the
// control's brush; the result is the brush.
LRESULT ControlColorAnswer(TWinControl* Control, HDC DC);

class TCustomEdit : public TWinControl {
    VC_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* AOwner);

    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool v) { FAutoSelect = v; }
    void SetAutoSize(bool v) override;
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase v);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool v);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool v);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int v);
    char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char v);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    bool Modified();
    void SetModified(bool v);

    // Selection in characters of the text as the window counts them.
    int SelStart();
    void SetSelStart(int v);
    int SelLength();
    void SetSelLength(int v);
    std::string SelText();
    void SetSelText(const std::string& v);
    void SelectAll();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    void ClearUndo();
    bool CanUndo();
    void Clear() { SetText(""); }

    std::string GetText() const override;
    void WndProc(TMessage& Message) override;

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void Change();
    // Height from the font: its line height and room for the border.
    void AdjustHeight();
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;

private:
    int AutoHeight();
    bool FAutoSelect = true;
    TBorderStyle FBorderStyle = bsSingle;
    TEditCharCase FCharCase = ecNormal;
    bool FCtl3D = true;
    bool FHideSelection = true;
    int FMaxLength = 0;
    char FPasswordChar = 0;
    bool FReadOnly = false;
    bool FModified = false;
    bool FCreating = false;
};

class TEdit : public TCustomEdit {
    VC_CLASS(TEdit, TCustomEdit)
public:
    using TCustomEdit::TCustomEdit;
};
