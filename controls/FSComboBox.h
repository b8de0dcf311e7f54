#pragma once
// The combo box whose face, drop-down button and selection field come from the skin item
// "ComboBox", with type-ahead through its items. Without an item the window's own painting
// shows.
#include <memory>
#include <string>

#include "skin/ControlSkin.h"
#include "vcl/ComboBoxes.h"

class TSkinItem;
class TSkinItemState;
class TControlSkinFadeAnimator;
class TNCScrollBar;

class TFSCustomComboBox : public TCustomComboBox {
    VC_CLASS(TFSCustomComboBox, TCustomComboBox)
public:
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    bool Ctl3DStored() const { return !FParentCtl3D; }
    static constexpr const char* DefaultSkinItem = "ComboBox";

    explicit TFSCustomComboBox(TComponent* AOwner);
    ~TFSCustomComboBox() override;

    TSkinName SkinName() const { return FItemName; }
    void SetSkinName(const TSkinName& Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool AutoCloseUp = false;
    // The drop-down list gets a size grip and a scroll bar that stays visible.
    bool EnableResizing() const { return FEnableResizing; }
    void SetEnableResizing(bool Value);
    bool NoIntegralHeight() const { return FNoIntegralHeight; }
    void SetNoIntegralHeight(bool Value);
    // Only the edit child is read-only; the list still selects.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    TNCScrollBar* ListScrollBar() const { return FListScrollBar.get(); }

    TSkinItem* SkinItem() const { return FItem; }
    int FacePartId() const { return FFramePart ? 2 : 0; }
    int ButtonPartId() const { return FFramePart ? 0 : 1; }
    TSkinItemState* FaceState();
    TSkinItemState* ButtonState();
    bool Hot() const { return FHot; }
    // The drop-down button in client coordinates, and the field that shows the selection.
    TRect ButtonRect();
    TRect SelectionRect();
    const std::string& Filter() const { return FFilter; }
    // Selects the first item that begins with Text; false when none does.
    bool SelectItemByText(const std::string& Text);

    void WndProc(TMessage& Message) override;

protected:
    bool SkinNameStored() const { return FItemName != DefaultSkinItem; }
    void KeyPress(char32_t& Key) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void PaintWindow(HDC DC) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    bool FCtl3D = true, FParentCtl3D = true;
    void ResolveSkin();
    void SetHot(bool Value);
    void PaintSkin();
    bool ListStyle() const;
    LRESULT EditColor(HDC DC);

    TSkinItem* FItem = nullptr; // the engine's
    std::string FItemName = DefaultSkinItem;
    bool FFramePart = false;
    bool FHot = false;
    bool FTransparent = false;
    TBorderStyle FBorderStyle = bsSingle;
    TColor FFrameColor = clBlack;
    DWORD FLastKeyTime = 0;
    std::string FFilter;
    TControlCanvas FSkinCanvas{this};
    std::unique_ptr<TControlSkinFadeAnimator> FAnimator;
    std::unique_ptr<TNCScrollBar> FListScrollBar;
    bool FEnableResizing = false;
    bool FNoIntegralHeight = true;
    bool FReadOnly = false;
};

class TFSComboBox : public TFSCustomComboBox {
    VC_CLASS(TFSComboBox, TFSCustomComboBox)
public:
    using TFSCustomComboBox::TFSCustomComboBox;
};
