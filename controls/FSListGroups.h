#pragma once
// Row groups, work areas and icon options of the skinned list view: each change re-sends the
// native structure.
#include <string>

#include "rtl/Collection.h"
#include "rtl/Types.h"
#include "vcl/Controls.h"
#include "vcl/GraphicsTypes.h"

class TFSCustomListView;

enum TListGroupState {
    lgsNormal,
    lgsHidden,
    lgsCollapsed,
    lgsNoHeader,
    lgsCollapsible,
    lgsFocused,
    lgsSelected,
    lgsSubseted,
    lgsSubSetLinkFocused
};
VC_DECLARE_ENUM(TListGroupState)
using TListGroupStateSet = TSet<TListGroupState>;
enum TIconArrangement { iaTop, iaLeft };
VC_DECLARE_ENUM(TIconArrangement)

class TFSListGroup : public TCollectionItem {
    VC_CLASS(TFSListGroup, TCollectionItem)
public:
    explicit TFSListGroup(TCollection* Collection);
    ~TFSListGroup() override;
    void Assign(TPersistent* Source) override;
    std::string DisplayName() const override;

    const std::string& Header() const { return FHeader; }
    void SetHeader(const std::string& Value) { Change(FHeader, Value); }
    const std::string& Footer() const { return FFooter; }
    void SetFooter(const std::string& Value) { Change(FFooter, Value); }
    const std::string& Subtitle() const { return FSubtitle; }
    void SetSubtitle(const std::string& Value) { Change(FSubtitle, Value); }
    int GroupID() const { return FGroupID; }
    void SetGroupID(int Value);
    // With a window the native state is folded back in.
    TListGroupStateSet State();
    void SetState(TListGroupStateSet Value);
    TListGroupStateSet StoredState() const { return const_cast<TFSListGroup*>(this)->State(); }
    TAlignment HeaderAlign() const { return FHeaderAlign; }
    void SetHeaderAlign(TAlignment Value);
    TAlignment FooterAlign() const { return FFooterAlign; }
    void SetFooterAlign(TAlignment Value) { Change(FFooterAlign, Value); }
    // The task link and the subset title are kept for the forms; the view shows neither.
    const std::string& Task() const { return FTask; }
    void SetTask(const std::string& Value) { Change(FTask, Value); }
    const std::string& TopDescription() const { return FTopDescription; }
    void SetTopDescription(const std::string& Value) { Change(FTopDescription, Value); }
    const std::string& BottomDescription() const { return FBottomDescription; }
    void SetBottomDescription(const std::string& Value) { Change(FBottomDescription, Value); }
    int TitleImage() const { return FTitleImage; }
    void SetTitleImage(int Value) { Change(FTitleImage, Value); }
    int ExtendedImage() const { return FExtendedImage; }
    void SetExtendedImage(int Value) { Change(FExtendedImage, Value); }
    const std::string& SubsetTitle() const { return FSubsetTitle; }
    void SetSubsetTitle(const std::string& Value) { Change(FSubsetTitle, Value); }
    // Puts the group into the native control again.
    void Insert();

private:
    template <class T> void Change(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        Reinsert();
    }
    void Reinsert();
    TFSCustomListView* ListView() const;
    std::string FHeader, FFooter, FSubtitle, FTask, FTopDescription, FBottomDescription, FSubsetTitle;
    int FGroupID = 0;
    int FTitleImage = -1, FExtendedImage = -1;
    TListGroupStateSet FState{lgsNormal};
    TAlignment FHeaderAlign = taLeftJustify, FFooterAlign = taLeftJustify;
};

class TFSListGroups : public TCollection {
    VC_CLASS(TFSListGroups, TCollection)
public:
    explicit TFSListGroups(TFSCustomListView* View = nullptr);
    TFSListGroup* Add();
    TFSListGroup* Items(int Index) const { return static_cast<TFSListGroup*>(TCollection::Items(Index)); }
    TFSCustomListView* Owner() const { return FView; }
    TPersistent* GetOwner() override;
    TFSListGroup* FindID(int ID) const;
    // Every group again in collection order, the rows keeping their groups.
    void InsertAll();

private:
    TFSCustomListView* FView;
};

class TFSWorkArea : public TCollectionItem {
    VC_CLASS(TFSWorkArea, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    TRect Rect;
    TColor Color = clWindowText;
    void SetDisplayName(const std::string& Value) override;
    std::string DisplayName() const override { return FName; }

private:
    std::string FName;
};

class TFSWorkAreas : public TCollection {
    VC_CLASS(TFSWorkAreas, TCollection)
public:
    explicit TFSWorkAreas(TFSCustomListView* View = nullptr);
    TFSWorkArea* Add() { return static_cast<TFSWorkArea*>(TCollection::Add()); }
    TFSWorkArea* Items(int Index) const { return static_cast<TFSWorkArea*>(TCollection::Items(Index)); }

protected:
    void Update(TCollectionItem* Item) override;

private:
    TFSCustomListView* FView;
};

class TFSIconOptions : public TPersistent {
    VC_CLASS(TFSIconOptions, TPersistent)
public:
    // Raises "Invalid owner" without a view.
    explicit TFSIconOptions(TFSCustomListView* View);
    TIconArrangement Arrangement() const { return FArrangement; }
    void SetArrangement(TIconArrangement Value);
    bool AutoArrange() const { return FAutoArrange; }
    void SetAutoArrange(bool Value);
    bool WrapText() const { return FWrapText; }
    void SetWrapText(bool Value);

private:
    TFSCustomListView* FView;
    TIconArrangement FArrangement = iaTop;
    bool FAutoArrange = false, FWrapText = true;
};
