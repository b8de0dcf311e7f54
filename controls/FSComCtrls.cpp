#include "controls/FSComCtrls.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "controls/FSListView.h"
#include "rtl/Filer.h"
#include "rtl/Reader.h"
#include "rtl/ScopeGuard.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "rtl/Writer.h"

VC_DEFINE_ENUM(TFSColumnSortStyle, "smsNone", "smsAsc", "smsDesc")

namespace {
HWND ViewHandle(const TFSCustomListView* View) {
    auto* v = const_cast<TFSCustomListView*>(View);
    return v && v->HandleAllocated() ? v->Handle() : nullptr;
}

void RedrawRow(TFSCustomListView* View, int Index) {
    HWND h = ViewHandle(View);
    if (h && Index >= 0 && View->RedrawFlag()) SendMessage(h, LVM_REDRAWITEMS, Index, Index);
}

// A column sized to its content (width -1) is applied again, so that it fits the new text.
void FollowContentSizedColumns(TFSCustomListView* View, int First, int Last) {
    if (!ViewHandle(View) || !View->RedrawFlag() || View->OwnerData() || View->ViewStyle() != vsReport)
        return;
    TFSListColumns* columns = View->Columns();
    for (int i = std::max(First, 0); i <= Last && i < columns->Count(); ++i)
        if (columns->Items(i)->Width() == -1) View->UpdateColumn(i);
}
} // namespace

// ---- Sub-items ----------------------------------------------------------------------------------

VC_PUBLISH(TSubItems) {}

void TSubItems::Refresh() {
    TFSCustomListView* v = FOwner ? FOwner->ListView() : nullptr;
    if (v && FOwner->Owner()->UpdateCount() == 0) FOwner->Update();
}

void TSubItems::Put(int32_t Index, const std::string& S) {
    TStringList::Put(Index, S);
    Refresh();
    if (FOwner) FollowContentSizedColumns(FOwner->ListView(), Index + 1, Index + 1);
}

int32_t TSubItems::Add(const std::string& S) {
    return AddObject(S, nullptr);
}

int32_t TSubItems::AddObject(const std::string& S, TObject* AObject) {
    int32_t i = TStringList::AddObject(S, AObject);
    FImages.insert(FImages.begin() + std::min<size_t>(i, FImages.size()), -1);
    Refresh();
    if (FOwner) FollowContentSizedColumns(FOwner->ListView(), i + 1, i + 1);
    return i;
}

void TSubItems::Insert(int32_t Index, const std::string& S) {
    TStringList::Insert(Index, S);
    FImages.insert(FImages.begin() + std::clamp<size_t>(Index, 0, FImages.size()), -1);
    Refresh();
    if (FOwner) FollowContentSizedColumns(FOwner->ListView(), Index + 1, INT_MAX);
}

void TSubItems::Delete(int32_t Index) {
    TStringList::Delete(Index);
    if (Index >= 0 && Index < static_cast<int>(FImages.size())) FImages.erase(FImages.begin() + Index);
    Refresh();
}

void TSubItems::Clear() {
    TStringList::Clear();
    FImages.clear();
    Refresh();
}

int TSubItems::ImageIndex(int Index) const {
    return Index >= 0 && Index < static_cast<int>(FImages.size()) ? FImages[Index] : -1;
}

void TSubItems::SetImageIndex(int Index, int Value) {
    if (Index < 0 || Index >= static_cast<int>(FImages.size()) || FImages[Index] == Value) return;
    FImages[Index] = Value;
    Refresh();
}

void TSubItems::SetUpdateState(bool Updating) {
    // The sub-items of one row switch the whole collection's update state, uncounted.
    TStringList::SetUpdateState(Updating);
    if (FOwner && FOwner->Owner()) FOwner->Owner()->SetUpdateState(Updating);
}

// ---- Rows ---------------------------------------------------------------------------------------

VC_PUBLISH(TFSListItem) {}

TFSListItem::TFSListItem(TFSListItems* Owner) : FOwner(Owner), FSubItems(std::make_unique<TSubItems>(this)) {}

TFSListItem::~TFSListItem() {
    FDeleting = true;
    if (FOwner) {
        TFSCustomListView* v = FOwner->Owner();
        if (v) v->Delete(this);
        FOwner->Detach(this);
    }
}

TFSCustomListView* TFSListItem::ListView() const {
    return FOwner ? FOwner->Owner() : nullptr;
}

void TFSListItem::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TFSListItem*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FIndexCache = s->FIndexCache;
    SetCaption(s->FCaption);
    SetData(s->FData);
    SetImage(TItemImage::Image, s->ImageIndex());
    SetIndent(s->FIndent);
    SetImage(TItemImage::Overlay, s->FOverlayIndex);
    SetImage(TItemImage::State, s->GetStateIndex(2));
    FSubItems->Assign(s->FSubItems.get());
    FSubItems->FImages = s->FSubItems->FImages;
    FSubItems->FImages.resize(FSubItems->Count(), -1);
    SetChecked(s->FChecked);
    SetGroupID(s->FGroupID);
}

int TFSListItem::GetStateIndex(int) const {
    return FStateIndex;
}

int TFSListItem::GetIndex() const {
    TFSCustomListView* v = ListView();
    if (!FOwner || (v && v->CurrentRow() == this)) return FIndexCache;
    return FOwner->IndexOf(this);
}

TRect TFSListItem::DisplayRect(int Code) const {
    HWND h = ViewHandle(ListView());
    TRect r;
    if (!h) return r;
    r.Left = Code;
    if (!SendMessage(h, LVM_GETITEMRECT, GetIndex(), reinterpret_cast<LPARAM>(&r))) return TRect();
    return r;
}

void TFSListItem::Delete() {
    if (FDeleting) return;
    if (!FOwner) {
        delete this;
        return;
    }
    auto& list = FOwner->FList;
    auto at = std::find(list.begin(), list.end(), this);
    if (at != list.end()) FOwner->Delete(static_cast<int>(at - list.begin()));
}

void TFSListItem::MakeVisible(bool PartialOK) {
    if (HWND h = ViewHandle(ListView())) SendMessage(h, LVM_ENSUREVISIBLE, GetIndex(), PartialOK);
}

bool TFSListItem::EditSubItem(int Column, const std::string& Text) {
    TFSCustomListView* v = ListView();
    return v && v->EditSubItem(this, Column, Text);
}

void TFSListItem::Update() {
    RedrawRow(ListView(), GetIndex());
}

void TFSListItem::SetCaption(const std::string& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    TFSCustomListView* v = ListView();
    if (!v) return;
    // A first column sized to its content follows the new text.
    if (v->ViewStyle() == vsReport && v->Columns()->Count() > 0 && v->Columns()->Items(0)->Width() < 0)
        v->UpdateColumns();
    if (v->SortType() == stText || v->SortType() == stBoth)
        v->AlphaSort();
    else
        Update();
}

void TFSListItem::SetData(intptr_t Value) {
    if (Value == FData) return;
    FData = Value;
    TFSCustomListView* v = ListView();
    if (v && (v->SortType() == stData || v->SortType() == stBoth)) v->AlphaSort();
}

void TFSListItem::SetImage(TItemImage Kind, int Value) {
    switch (Kind) {
    case TItemImage::Image:
        if (ImageIndex() == Value) return;
        FImageIndex.store(Value, std::memory_order_relaxed);
        break;
    case TItemImage::Overlay:
        if (FOverlayIndex == Value) return;
        FOverlayIndex = Value;
        break;
    case TItemImage::State:
        if (FStateIndex == Value) return;
        FStateIndex = Value;
        break;
    case TItemImage::List:
        if (FListImageIndex == Value) return;
        FListImageIndex = Value;
        break;
    }
    Update();
}

void TFSListItem::SetImageIndexAtomic(int Value) {
    int old = FImageIndex.load(std::memory_order_relaxed);
    if (old != Value) FImageIndex.exchange(Value);
}

void TFSListItem::SetIndent(int Value) {
    FIndent = Value;
    Update();
}

void TFSListItem::SetGroupID(int Value) {
    if (Value == FGroupID) return;
    FGroupID = Value;
    // The window lays the rows out under their groups again.
    HWND h = ViewHandle(ListView());
    int index = h ? GetIndex() : -1;
    if (index >= 0) SendMessage(h, LVM_UPDATE, index, 0);
}

void TFSListItem::SetHasCheckBox(bool Value) {
    FHasCheckBox = Value;
    Update();
}

void TFSListItem::SetChecked(bool Value) {
    if (Value == FChecked) return;
    FChecked = Value;
    Update();
}

static constexpr UINT StateBits[] = {LVIS_CUT, LVIS_DROPHILITED, LVIS_FOCUSED, LVIS_SELECTED,
                                     LVIS_ACTIVATING};

bool TFSListItem::GetState(int N) const {
    HWND h = ViewHandle(ListView());
    if (!h || N < 0 || N > 4) return false;
    return (SendMessage(h, LVM_GETITEMSTATE, GetIndex(), StateBits[N]) & StateBits[N]) != 0;
}

void TFSListItem::SetState(int N, bool On) {
    HWND h = ViewHandle(ListView());
    if (!h || N < 0 || N > 4) return;
    LVITEM it;
    it.stateMask = StateBits[N];
    it.state = On ? StateBits[N] : 0;
    SendMessage(h, LVM_SETITEMSTATE, GetIndex(), reinterpret_cast<LPARAM>(&it));
}

bool TFSListItem::Selected() const {
    return GetState(3);
}
void TFSListItem::SetSelected(bool Value) {
    SetState(3, Value);
}
bool TFSListItem::Focused() const {
    return GetState(2);
}
void TFSListItem::SetFocused(bool Value) {
    SetState(2, Value);
}

// ---- Row collection -----------------------------------------------------------------------------

VC_PUBLISH(TFSListItems) {}

TFSListItems::TFSListItems(TFSCustomListView* View, TOwnsRows Owns)
    : FOwnsRows(Owns == TOwnsRows::Yes), FView(View) {}

TFSListItems::~TFSListItems() {
    TemporaryChange noView(FView, static_cast<TFSCustomListView*>(nullptr));
    ClearRows();
}

int TFSListItems::GetCount() const {
    return static_cast<int>(FList.size());
}

TFSListItem* TFSListItems::GetItem(int Index) const {
    return Index >= 0 && Index < static_cast<int>(FList.size()) ? FList[Index] : nullptr;
}

void TFSListItems::SetItem(int Index, TFSListItem* Value) {
    if (TFSListItem* it = GetItem(Index)) it->Assign(Value);
}

int TFSListItems::IndexOf(const TFSListItem* Item) const {
    auto it = std::find(FList.begin(), FList.end(), Item);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TFSListItems::CountChanged() {
    if (FView) FView->EmptyStateChanged();
    if (FUpdateCount > 0 || !FOwnList || !FView || !FView->HandleAllocated()) return;
    HWND h = FView->Handle();
    int count = GetCount();
    if (count != static_cast<int>(SendMessage(h, LVM_GETITEMCOUNT, 0, 0)))
        SendMessage(h, LVM_SETITEMCOUNT, count, count ? LVSICF_NOINVALIDATEALL : 0);
    FView->Invalidate();
}

TFSListItem* TFSListItems::AddItem(TFSListItem* Item, int Index) {
    FOwnList = true;
    if (!Item) Item = FView ? FView->CreateListItem() : new TFSListItem(this);
    Item->FOwner = this;
    if (Index >= 0 && Index <= static_cast<int>(FList.size())) {
        FList.insert(FList.begin() + Index, Item);
        Item->FIndexCache = Index;
    } else {
        FList.push_back(Item);
        Item->FIndexCache = static_cast<int>(FList.size()) - 1;
    }
    CountChanged();
    if (FView) FView->InsertItem(Item);
    return Item;
}

int TFSListItems::Append(TFSListItem* Item) {
    AddItem(Item, -1);
    return IndexOf(Item);
}

bool TFSListItems::Detach(TFSListItem* Item) {
    auto it = std::find(FList.begin(), FList.end(), Item);
    if (it == FList.end()) return false;
    FList.erase(it);
    return true;
}

TFSListItem* TFSListItems::Remove(TFSListItem* Item) {
    if (Detach(Item)) CountChanged();
    return Item;
}

void TFSListItems::Delete(int Index) {
    if (Index < 0 || Index >= static_cast<int>(FList.size())) return;
    TFSListItem* it = FList[Index];
    FList.erase(FList.begin() + Index);
    if (FOwnsRows) delete it; // already out of the list: its destructor finds nothing to detach
    CountChanged();
}

void TFSListItems::ClearRows() {
    // Each row leaves the list before it is freed, so an OnDeletion handler never meets a freed
    // row through the collection.
    while (!FList.empty()) {
        TFSListItem* it = FList.back();
        FList.pop_back();
        if (FOwnsRows) delete it;
    }
}

void TFSListItems::Clear() {
    ClearRows();
    CountChanged();
}

void TFSListItems::Move(int From, int To) {
    int n = static_cast<int>(FList.size());
    if (From < 0 || From >= n || To < -1 || To >= n) return;
    TemporaryChange moving(FMoving, true);
    TFSListItem* it = FList[From];
    FList.erase(FList.begin() + From);
    if (To == -1)
        FList.push_back(it);
    else
        FList.insert(FList.begin() + To, it);
    if (FView) FView->RowsReordered();
}

void TFSListItems::MoveSelected(int To) {
    TemporaryChange moving(FMoving, true);
    BeginUpdate();
    ScopeGuard end([&] { EndUpdate(); });
    std::vector<TFSListItem*> sel;
    for (TFSListItem* it : FList)
        if (it->Selected()) sel.push_back(it);
    if (FView) FView->ClearSelection();
    for (TFSListItem* it : sel) {
        int i = IndexOf(it);
        if (To > i) --To;
        FList.erase(FList.begin() + i);
    }
    if (To < 0 || To >= static_cast<int>(FList.size()))
        FList.insert(FList.end(), sel.begin(), sel.end());
    else
        FList.insert(FList.begin() + To, sel.begin(), sel.end());
    EndUpdate();
    end.Disarm();
    for (TFSListItem* it : sel)
        it->SetSelected(true);
}

void TFSListItems::BeginUpdate() {
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TFSListItems::EndUpdate() {
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount == 0) SetUpdateState(false);
}

void TFSListItems::BeginRedrawUpdate() {
    if (!FView) return;
    if (FUpdateCount++ == 0) FView->SetRedrawFlag(false);
}

void TFSListItems::EndRedrawUpdate() {
    if (!FView || FUpdateCount <= 0) return;
    if (--FUpdateCount == 0) {
        FView->SetRedrawFlag(true);
        CountChanged();
        FView->Invalidate();
    }
}

void TFSListItems::SetUpdateState(bool Updating) {
    if (!FView || !FView->HandleAllocated()) return;
    TFSListColumns* columns = FView->Columns();
    HWND header = FView->ViewStyle() == vsReport ? FView->HeaderHandle() : nullptr;
    if (Updating) {
        FView->FSavedSortType = FView->SortType();
        FView->FSortType = stNone;
        // Columns sized to their content keep their present width while rows come and go;
        // they are sized once, at the end.
        for (int i = 0; i < columns->Count(); ++i) {
            TFSListColumn* c = columns->Items(i);
            if (c->FWidth >= 0) continue;
            c->FSavedWidth = c->FWidth;
            c->FWidth = static_cast<int>(SendMessage(FView->Handle(), LVM_GETCOLUMNWIDTH, c->FOrderTag, 0));
            c->ChangeStep();
        }
        FView->SetRedrawFlag(false);
        if (header) SendMessage(header, WM_SETREDRAW, FALSE, 0);
        return;
    }
    if (FUpdateCount != 0) return;
    FView->SetSortType(FView->FSavedSortType);
    {
        TemporaryChange rebuilding(FReconstructing, true);
        FView->SetRedrawFlag(true);
        CountChanged();
        // Sized once the window knows every row, those added meanwhile too.
        for (int i = 0; i < columns->Count(); ++i) {
            TFSListColumn* c = columns->Items(i);
            if (c->FSavedWidth >= 0) continue;
            c->FWidth = std::exchange(c->FSavedWidth, 0);
            c->ChangeStep();
        }
        FView->RowsReordered(); // whatever the update did to the rows' order
    }
    if (header) SendMessage(header, WM_SETREDRAW, TRUE, 0);
    FView->InvalidateHeader();
}

void TFSListItems::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TFSListItems*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard end([&] { EndUpdate(); });
    Clear();
    for (int i = 0; i < s->Count(); ++i)
        Add()->Assign(s->GetItem(i));
}

void TFSListItems::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    bool has;
    if (auto* anc = dynamic_cast<TFSListItems*>(Filer->Ancestor())) {
        has = anc->Count() != Count();
        for (int i = 0; !has && i < Count(); ++i)
            has = !GetItem(i)->SameAs(*anc->GetItem(i));
    } else {
        has = Count() > 0;
    }
    Filer->DefineBinaryProperty("Data", MakeEvent<&TFSListItems::ReadOldDataProc>(this), {}, false);
    Filer->DefineBinaryProperty("ItemData", MakeEvent<&TFSListItems::ReadItemDataProc>(this),
                                MakeEvent<&TFSListItems::WriteItemDataProc>(this), has);
}

// ---- The item streams -----------------------------------------------------------------------

namespace {
#pragma pack(push, 1)
struct TRowRecord {
    int32_t ImageIndex, StateIndex, OverlayIndex, SubItemCount, GroupID, ItemTag;
    uint8_t HasCheckBox, Checked;
    int32_t Data;
    uint8_t CaptionLength;
};
#pragma pack(pop)
static_assert(sizeof(TRowRecord) == 31);
static_assert(offsetof(TRowRecord, Data) == 26);

// Damaged data stops the reading with a clear error.
[[noreturn]] void Damaged() {
    throw EReadError("The list's row data is damaged");
}

void ReadExact(TStream& S, void* Buffer, int32_t Count) {
    if (Count > 0 && S.Read(Buffer, Count) != Count) Damaged();
}

template <class T> T ReadValue(TStream& S) {
    T v{};
    ReadExact(S, &v, sizeof v);
    return v;
}

std::u16string CutWide(const std::string& Text) {
    std::u16string w = Utf8ToUtf16(Text);
    if (w.size() > 255) w.resize(255);
    return w;
}

std::string ReadWide(TStream& S, int Length) {
    std::u16string w(Length, u'\0');
    ReadExact(S, w.data(), Length * 2);
    return Utf16ToUtf8(w);
}

std::string ReadShort(TStream& S, int Length) {
    std::string t(Length, '\0');
    ReadExact(S, t.data(), Length);
    return t;
}
} // namespace

void TFSListItems::WriteItemData(TStream& Stream) const {
    int count = Count();
    int32_t size = 0;
    for (int i = 0; i < count; ++i) {
        const TFSListItem* it = GetItem(i);
        size += 31 + 1 + std::min<int>(static_cast<int>(it->Caption().size()) * 2, 510);
        for (int s = 0; s < it->SubItems()->Count(); ++s)
            size += 3 + std::min<int>(static_cast<int>(it->SubItems()->Get(s).size()) * 2, 510);
    }
    uint8_t version = 1;
    Stream.WriteBuffer(&version, 1);
    Stream.WriteBuffer(&size, 4);
    Stream.WriteBuffer(&count, 4);
    for (int i = 0; i < count; ++i) {
        const TFSListItem* it = GetItem(i);
        std::u16string caption = CutWide(it->Caption());
        TRowRecord r{};
        r.ImageIndex = it->ImageIndex();
        r.StateIndex = it->GetStateIndex(2);
        r.OverlayIndex = it->OverlayIndex();
        r.SubItemCount = it->SubItems()->Count();
        r.GroupID = it->GroupID();
        r.ItemTag = it->ItemTag();
        r.HasCheckBox = it->HasCheckBox();
        r.Checked = it->Checked();
        // The format has 4 bytes for the row's value: only values that fit survive.
        r.Data = static_cast<int32_t>(it->Data());
        r.CaptionLength = static_cast<uint8_t>(caption.size());
        Stream.WriteBuffer(&r, sizeof r);
        Stream.WriteBuffer(caption.data(), static_cast<int32_t>(caption.size() * 2));
        for (int s = 0; s < r.SubItemCount; ++s) {
            std::u16string t = CutWide(it->SubItems()->Get(s));
            uint8_t len = static_cast<uint8_t>(t.size());
            Stream.WriteBuffer(&len, 1);
            Stream.WriteBuffer(t.data(), len * 2);
        }
    }
    for (int i = 0; i < count; ++i) {
        const TFSListItem* it = GetItem(i);
        for (int s = 0; s < it->SubItems()->Count(); ++s) {
            int16_t img = static_cast<int16_t>(it->SubItemImages(s));
            Stream.WriteBuffer(&img, 2);
        }
    }
}

void TFSListItems::ReadRows(TStream& Stream, bool Wide) {
    // The remaining bytes bound every count: a row takes at least 31 bytes, a sub-item 1.
    int64_t left = Stream.Size() - Stream.Position();
    int32_t count = ReadValue<int32_t>(Stream);
    if (count < 0 || count > MaxStreamRows || count > (left - 4) / 31) Damaged();
    std::vector<TFSListItem*> rows;
    for (int i = 0; i < count; ++i) {
        auto r = ReadValue<TRowRecord>(Stream);
        left = Stream.Size() - Stream.Position();
        if (r.SubItemCount < 0 || r.SubItemCount > left) Damaged();
        TFSListItem* it = Add();
        rows.push_back(it);
        it->SetImage(TItemImage::Image, r.ImageIndex);
        it->SetImage(TItemImage::Overlay, r.OverlayIndex);
        it->SetImage(TItemImage::State, r.StateIndex);
        it->SetGroupID(r.GroupID);
        it->SetItemTag(r.ItemTag);
        it->SetHasCheckBox(r.HasCheckBox != 0);
        it->SetChecked(r.Checked != 0);
        it->SetData(r.Data);
        it->FCaption = Wide ? ReadWide(Stream, r.CaptionLength) : ReadShort(Stream, r.CaptionLength);
        for (int s = 0; s < r.SubItemCount; ++s) {
            uint8_t len = ReadValue<uint8_t>(Stream);
            it->SubItems()->Add(Wide ? ReadWide(Stream, len) : ReadShort(Stream, len));
        }
    }
    // Sub-item images follow; the older format may stop before them.
    bool optional = !Wide && Stream.Position() >= Stream.Size();
    if (optional) return;
    for (TFSListItem* it : rows)
        for (int s = 0; s < it->SubItems()->Count(); ++s)
            it->SetSubItemImages(s, ReadValue<int16_t>(Stream));
}

void TFSListItems::ReadItemData(TStream& Stream) {
    BeginUpdate();
    ScopeGuard end([&] { EndUpdate(); });
    Clear();
    ScopeGuard failed([&] { Clear(); }); // nothing half-read stays
    uint8_t version = 0;
    if (Stream.Read(&version, 1) != 1 || version != 1) {
        failed.Disarm();
        return;
    }
    ReadValue<int32_t>(Stream); // informative size
    ReadRows(Stream, true);
    failed.Disarm();
}

void TFSListItems::ReadOldData(TStream& Stream) {
    BeginUpdate();
    ScopeGuard end([&] { EndUpdate(); });
    Clear();
    ScopeGuard failed([&] { Clear(); });
    int32_t total = ReadValue<int32_t>(Stream);
    int64_t start = Stream.Position();
    if (total < 4 || total - 4 > Stream.Size() - start) Damaged();
    // Read only the block the size claims.
    TMemoryStream block;
    block.CopyFrom(Stream, total - 4);
    block.SetPosition(0);
    ReadRows(block, false);
    failed.Disarm();
}

// ---- Columns ------------------------------------------------------------------------------------

VC_PUBLISH(TFSListColumn) {
    P.Prop("Alignment", &TFSListColumn::Alignment, &TFSListColumn::SetAlignment).Default(taLeftJustify);
    P.Prop("AutoSize", &TFSListColumn::AutoSize, &TFSListColumn::SetAutoSize).Default(0);
    P.Prop("Caption", &TFSListColumn::Caption, &TFSListColumn::SetCaption);
    P.Prop("ImageIndex", &TFSListColumn::ImageIndex, &TFSListColumn::SetImageIndex).Default(-1);
    P.Prop("MaxWidth", &TFSListColumn::MaxWidth, &TFSListColumn::SetMaxWidth).Default(0);
    P.Prop("MinWidth", &TFSListColumn::MinWidth, &TFSListColumn::SetMinWidth).Default(0);
    P.Prop("Tag", &TFSListColumn::Tag, &TFSListColumn::SetTag).Default(0);
    P.Prop("Width", &TFSListColumn::Width, &TFSListColumn::SetWidth)
        .Default(50)
        .Stored(&TFSListColumn::WidthStored);
    P.Prop("SortMark", &TFSListColumn::SortMark, &TFSListColumn::SetSortMark).Default(smsNone);
}

TFSListColumn::TFSListColumn(TCollection* Collection) : TCollectionItem(Collection) {
    FOrderTag = Collection ? Collection->Count() - 1 : 0;
    if (auto* v = ListView(); v && v->HandleAllocated() && v->ViewStyle() == vsReport) {
        LVCOLUMN c;
        c.mask = LVCF_FMT | LVCF_WIDTH;
        c.fmt = 0;
        c.cx = 50;
        SendMessage(v->Handle(), LVM_INSERTCOLUMN, Index(), reinterpret_cast<LPARAM>(&c));
    }
}

TFSListColumn::~TFSListColumn() {
    TFSCustomListView* v = ListView();
    if (v && v->HandleAllocated()) SendMessage(v->Handle(), LVM_DELETECOLUMN, Index(), 0);
}

TFSCustomListView* TFSListColumn::ListView() const {
    auto* c = dynamic_cast<TFSListColumns*>(Collection());
    return c ? c->Owner() : nullptr;
}

std::string TFSListColumn::DisplayName() const {
    return FCaption.empty() ? TCollectionItem::DisplayName() : FCaption;
}

void TFSListColumn::ChangeStep() {
    bool all = false;
    if (auto* c = dynamic_cast<TFSListColumns*>(Collection()))
        for (int i = 0; i < c->Count(); ++i)
            all = all || c->Items(i)->FWidth < 0;
    Changed(all);
}

int TFSListColumn::Width() const {
    TFSCustomListView* v = ListView();
    if (v && v->HandleAllocated() && v->ViewStyle() == vsReport && v->HeaderHandle() && !FAutoSize &&
        FWidth >= 0)
        FWidth = static_cast<int>(SendMessage(v->Handle(), LVM_GETCOLUMNWIDTH, FOrderTag, 0));
    return FWidth;
}

void TFSListColumn::SetWidth(int Value) {
    if (Value == FWidth) return;
    if (Value >= 0 && Value < FMinWidth)
        Value = FMinWidth;
    else if (FMaxWidth >= 1 && Value > FMaxWidth)
        Value = FMaxWidth;
    FWidth = Value;
    ChangeStep();
}

void TFSListColumn::SetCaption(const std::string& Value) {
    FCaption = Value;
    ChangeStep();
}

void TFSListColumn::SetImageIndex(int Value) {
    FImageIndex = Value;
    ChangeStep();
}

void TFSListColumn::SetAutoSize(bool Value) {
    FAutoSize = Value;
    ChangeStep();
}

void TFSListColumn::SetMinWidth(int Value) {
    FMinWidth = Value;
    Changed(false);
}

void TFSListColumn::SetMaxWidth(int Value) {
    FMaxWidth = Value;
    Changed(false);
}

void TFSListColumn::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Changed(false);
    if (auto* v = ListView()) v->Invalidate();
}

void TFSListColumn::SetSortMark(TFSColumnSortStyle Value) {
    if (Value == FSortMark) return;
    FSortMark = Value;
    if (auto* v = ListView()) {
        v->InvalidateHeader();
        v->SortMarkChanged(this);
    }
}

void TFSListColumn::CycleSortMark() {
    SetSortMark(FSortMark == smsAsc ? smsDesc : smsAsc);
}

void TFSListColumn::SetIndex(int32_t Value) {
    TCollectionItem::SetIndex(Value);
    TFSCustomListView* v = ListView();
    auto* c = dynamic_cast<TFSListColumns*>(Collection());
    if (!v || !c || !v->HandleAllocated()) return;
    std::vector<int> order;
    for (int i = 0; i < c->Count(); ++i)
        order.push_back(c->Items(i)->FOrderTag);
    SendMessage(v->Handle(), LVM_SETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
}

void TFSListColumn::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TFSListColumn*>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    FAlignment = s->FAlignment;
    FAutoSize = s->FAutoSize;
    FCaption = s->FCaption;
    FImageIndex = s->FImageIndex;
    FMaxWidth = s->FMaxWidth;
    FMinWidth = s->FMinWidth;
    SetWidth(s->Width());
    ChangeStep();
}

void TFSListColumn::ReadWidthType(TReader* Reader) {
    SetWidth(Reader->ReadInteger());
}

void TFSListColumn::WriteWidthType(TWriter* Writer) {
    Writer->WriteInteger(FWidth);
}

void TFSListColumn::DefineProperties(TFiler* Filer) {
    TCollectionItem::DefineProperties(Filer);
    Filer->DefineProperty("WidthType", MakeEvent<&TFSListColumn::ReadWidthType>(this),
                          MakeEvent<&TFSListColumn::WriteWidthType>(this), FWidth < 0);
}

VC_PUBLISH(TFSListColumns) {}

TFSListColumns::TFSListColumns(TFSCustomListView* View)
    : TCollection(TFSListColumn::StaticClassInfo()), FView(View) {}

TPersistent* TFSListColumns::GetOwner() {
    return FView;
}

TFSListColumn* TFSListColumns::Add() {
    auto* c = static_cast<TFSListColumn*>(TCollection::Add());
    FAdding = false;
    Update(c);
    return c;
}

void TFSListColumns::Notify(TCollectionItem* Item, TCollectionNotification Action) {
    if (Action == cnAdded) FAdding = true;
    TCollection::Notify(Item, Action);
}

void TFSListColumns::Update(TCollectionItem* Item) {
    if (!FView || FAdding) return;
    if (Item)
        FView->UpdateColumn(Item->Index());
    else
        FView->UpdateColumns();
}

void TFSListColumns::ClearSortMarksExcept(TFSListColumn* Column) {
    for (int i = 0; i < Count(); ++i)
        if (Items(i) != Column) Items(i)->SetSortMark(smsNone);
}

TFSListColumn* TFSListColumns::ByOrderTag(int Tag) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->FOrderTag == Tag) return Items(i);
    return nullptr;
}

void TFSListColumns::DistributeWidth(int ClientWidth) {
    std::vector<TFSListColumn*> set;
    int avail = ClientWidth;
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->AutoSize())
            set.push_back(Items(i));
        else
            avail -= Items(i)->Width();
    }
    if (set.empty()) return;
    BeginUpdate();
    ScopeGuard end([&] { EndUpdate(); });
    for (;;) {
        int n = static_cast<int>(set.size());
        int share = avail / n, rest = avail % n;
        std::vector<int> given(n);
        for (int i = n - 1; i >= 0; --i) {
            TFSListColumn* c = set[i];
            given[i] = i == 0 ? share + rest : share;
            int w = given[i];
            if (w < c->MinWidth()) w = c->MinWidth();
            if (c->MaxWidth() >= 1 && w > c->MaxWidth()) w = c->MaxWidth();
            c->FWidth = w;
        }
        std::vector<TFSListColumn*> keep;
        for (int i = 0; i < n; ++i) {
            if (set[i]->FWidth != given[i])
                avail -= set[i]->FWidth;
            else
                keep.push_back(set[i]);
        }
        if (keep.size() == set.size() || keep.empty()) break;
        set = std::move(keep);
    }
}
