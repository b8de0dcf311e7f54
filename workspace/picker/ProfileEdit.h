#pragma once
// The read-only, button-like edit that shows the current output format (name and a small audio
// or video icon) and drops the profile picker down above or below itself. Keys go to the open
// picker; the picker's events come out as the edit's own.
#include "ProfilePane.h"
#include "controls/FSButtonEdit.h"

#include <string>

class TSkinItem;

namespace workspace {

enum TQZPPopupDirection { qpdUp, qpdDown };
VC_DECLARE_ENUM(TQZPPopupDirection)

class TQZProfileEdit : public TFSButtonEdit {
    VC_CLASS(TQZProfileEdit, TFSButtonEdit)
public:
    explicit TQZProfileEdit(TComponent* AOwner);
    ~TQZProfileEdit() override;

    // The picker, made on first use.
    TProfilePane* Pane();
    void EnsurePane();
    void DropDown();
    void SetIcon(const std::string& skinItem, const std::string& iconName);
    const std::string& IconName() const { return FIconName; }
    int IconWidth() const { return FIconWidth; }

    TQZPPopupDirection PopupDirection() const { return FPopupDirection; }
    void SetPopupDirection(TQZPPopupDirection value) { FPopupDirection = value; }

    TNotifyEvent OnSelectItem;
    TNotifyEvent OnProfileChange;
    TDeleteItemEvent OnDeleteItem;

    void Loaded() override;
    void WndProc(TMessage& Message) override;
    // The picker is streamed as the edit's child component.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void ButtonMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void PaintButton(TCanvas* Canvas, const TRect& WindowRect) override;
    void CreateWnd() override;

private:
    void PaneSelect(TObject* sender);
    void PaneCloseUp(TObject* sender);
    void PaneChange(TObject* sender);
    void PaneDeleteItem(TObject* sender, TProfileCategory* cate, TProfileItem* item);
    void UpdateDisplay();
    void UpdateMargins();

    TProfilePane* FPane = nullptr; // owned as a component
    TQZPPopupDirection FPopupDirection = qpdUp;
    TSkinItem* FIconItem = nullptr; // the engine's
    std::string FIconName;
    int FIconWidth = 16;
    int FIconGap = 4;
};

} // namespace workspace
