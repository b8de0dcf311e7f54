#pragma once
// A skinned list view with a column of up to three push buttons per row (favourite, play,
// record), each with hot and down looks and a stopped or running state.
#include <memory>

#include "controls/FSListView.h"
#include "skin/SkinAnimator.h"

class TFSRadioListItem;
class TFSRadioListView;

enum TRadioButtonState { rbsStop, rbsRunning };
VC_DECLARE_ENUM(TRadioButtonState)

struct TFSRadioListButton {
    TFSRadioListItem* Item = nullptr;
    int Kind = 0; // 0 favourite, 1 play, 2 record
    bool Hot = false, Down = false, Enabled = true;
    TRadioButtonState State = rbsStop;
    bool Animated = true;
};

class TFSRadioListItem : public TFSListItem {
    VC_CLASS(TFSRadioListItem, TFSListItem)
public:
    explicit TFSRadioListItem(TFSListItems* Owner = nullptr);
    ~TFSRadioListItem() override;
    TFSRadioListButton& Buttons(int Index) { return FButtons[Index]; }

private:
    TFSRadioListButton FButtons[3];
};

class TFSRadioListItems : public TFSListItems {
    VC_CLASS(TFSRadioListItems, TFSListItems)
public:
    using TFSListItems::TFSListItems;
    TFSRadioListItem* Add() { return static_cast<TFSRadioListItem*>(TFSListItems::Add()); }
    TFSRadioListItem* Items(int Index) const { return static_cast<TFSRadioListItem*>(GetItem(Index)); }
};

using TFSRadioListButtonEvent =
    TEvent<void(TFSRadioListView* Sender, TFSRadioListItem* Item, const TFSRadioListButton& AButton)>;
using TFSRadioListButtonStateChangingEvent =
    TEvent<void(TFSRadioListView* Sender, TFSRadioListItem* Item, const TFSRadioListButton& AButton,
                TRadioButtonState NewState, bool& AllowChange)>;

class TFSRadioListView : public TFSCustomListView {
    VC_CLASS(TFSRadioListView, TFSCustomListView)
public:
    explicit TFSRadioListView(TComponent* AOwner);
    ~TFSRadioListView() override;

    TFSRadioListItems* Items() const { return static_cast<TFSRadioListItems*>(TFSCustomListView::Items()); }
    TFSListItem* CreateListItem() override;
    std::unique_ptr<TFSListItems> CreateListItems() override;

    int ButtonColumnIdx() const { return FButtonColumnIdx; }
    void SetButtonColumnIdx(int Value) { FButtonColumnIdx = Value; }
    bool ButtonSpinState() const { return FButtonSpinState; }
    void SetButtonSpinState(bool Value) { FButtonSpinState = Value; }
    TSkinName FavoriteSkin() const { return SkinOf(0); }
    void SetFavoriteSkin(const TSkinName& Value) { SetSkinOf(0, Value); }
    TSkinName PlaySkin() const { return SkinOf(1); }
    void SetPlaySkin(const TSkinName& Value) { SetSkinOf(1, Value); }
    TSkinName RecordSkin() const { return SkinOf(2); }
    void SetRecordSkin(const TSkinName& Value) { SetSkinOf(2, Value); }

    // The button of Row under (X, Y), or null.
    TFSRadioListButton* HitTest(TFSRadioListItem* Row, int X, int Y);
    TRect ButtonRect(int Kind, const TRect& Cell) const;
    TFSRadioListButton* HotButton() const { return FHotButton; }
    void RowGone(TFSRadioListItem* Row);

    bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) override;
    bool CustomDrawSubItem(TFSListItem* Item, int SubItem, TCustomDrawState State,
                           TCustomDrawStage Stage) override;
    void WndProc(TMessage& Message) override;

    TFSRadioListButtonEvent OnListButtonClick, OnListButtonStateChanged;
    TFSRadioListButtonStateChangingEvent OnListButtonStateChanging;

private:
    struct TButtonSkin {
        std::string Item;
        int PartId = 0;
        TSkinItem* Resolved = nullptr;
        // One per button state, so rows in different states keep their own strips.
        std::unique_ptr<TControlSkinFrameAnimator> Animators[2];
    };
    TSkinName SkinOf(int Kind) const;
    void SetSkinOf(int Kind, const TSkinName& Value);
    void ResolveSkins();
    TSize ButtonSize(int Kind) const;
    TRect CellOf(TFSRadioListItem* Row);
    void MouseUpAt(int X, int Y);
    void MouseMoveAt(int X, int Y);
    int FButtonColumnIdx = -1;
    bool FButtonSpinState = false;
    TButtonSkin FSkins[3];
    TFSRadioListButton* FHotButton = nullptr;
    TFSRadioListItem* FHotRow = nullptr;
};
