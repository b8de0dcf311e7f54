#include "workspace/formats/CustomProfileForm.h"

#include "controls/FSButton.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "controls/SkinImageList.h"
#include "engine/MediaLibs.h"
#include "foundation/FSClasses.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "foundation/XmlDoc.h"
#include "rtl/SysUtils.h"
#include "win/WinApi.h"
#include "workspace/picker/ProfilePane.h"

using namespace workspace;

VC_PUBLISH(TCustomProfileForm) {
    using T = TCustomProfileForm;
    P.Field("lvProfileList", &T::lvProfileList);
    P.Field("ilProfileIconView", &T::ilProfileIconView);
    P.Field("pmProfileList", &T::pmProfileList);
    P.Field("miExpandAll", &T::miExpandAll);
    P.Field("miUnExpandAll", &T::miUnExpandAll);
    P.Field("btnEnableAll", &T::btnEnableAll);
    P.Field("btnDisableAll", &T::btnDisableAll);
    P.Field("btnOk", &T::btnOk);
    P.Field("btnCancel", &T::btnCancel);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::SkinFormCloseQuery>("SkinFormCloseQuery");
    P.Method<&T::FormClose>("FormClose");
    P.Method<&T::lvProfileListCheckItem>("lvProfileListCheckItem");
    P.Method<&T::lvProfileListDblClick>("lvProfileListDblClick");
    P.Method<&T::lvProfileListKeyDown>("lvProfileListKeyDown");
    P.Method<&T::lvProfileListMouseMove>("lvProfileListMouseMove");
    P.Method<&T::miExpandAllClick>("miExpandAllClick");
    P.Method<&T::miUnExpandAllClick>("miUnExpandAllClick");
    P.Method<&T::btnEnableAllClick>("btnEnableAllClick");
    P.Method<&T::btnDisableAllClick>("btnDisableAllClick");
    P.Method<&T::btnOkClick>("btnOkClick");
}

namespace {
TProfileCategory* CategoryOf(const TFSListItem* Row) {
    return reinterpret_cast<TProfileCategory*>(Row->Data());
}
TProfileItem* FormatOf(const TFSListItem* Row) {
    return reinterpret_cast<TProfileItem*>(Row->Data());
}
} // namespace

TCustomProfileForm::TCustomProfileForm(TComponent* AOwner, TIdentList* InUse, TProfilePane* Picker)
    : TSkinForm(AOwner), FInUse(InUse), FPicker(Picker) {}

TCustomProfileForm::~TCustomProfileForm() {
    // The window's format list owns no formats (it reads past the picker's filter): they go here.
    if (FFormats)
        for (TProfileItem* f : *FFormats)
            delete f;
}

void TCustomProfileForm::FormCreate(TObject*) {
    lvProfileList->OnCheckItem = MakeEvent<&TCustomProfileForm::lvProfileListCheckItem>(this);
    lvProfileList->OnDblClick = MakeEvent<&TCustomProfileForm::lvProfileListDblClick>(this);
    lvProfileList->OnKeyDown = MakeEvent<&TCustomProfileForm::lvProfileListKeyDown>(this);
    lvProfileList->OnMouseMove = MakeEvent<&TCustomProfileForm::lvProfileListMouseMove>(this);
    btnEnableAll->OnClick = MakeEvent<&TCustomProfileForm::btnEnableAllClick>(this);
    btnDisableAll->OnClick = MakeEvent<&TCustomProfileForm::btnDisableAllClick>(this);
    btnOk->OnClick = MakeEvent<&TCustomProfileForm::btnOkClick>(this);
    // Cancel leaves the files as they are without asking.
    btnCancel->OnClick = MakeEvent<&TCustomProfileForm::btnOkClick>(this);
    if (lvProfileList->Columns()->Count() == 0) lvProfileList->Columns()->Add();
    // One column as wide as the list beside its vertical scroll bar: no horizontal one.
    lvProfileList->Columns()->Items(0)->SetWidth(lvProfileList->ClientWidth() -
                                                 GetSystemMetrics(SM_CXVSCROLL) - 4);
    TranslateForm(this);
    CloseButton.Hint = GetLangString("INF_CLOSE");
    LoadProfileIcons();
    FillProfileTree();
}

void TCustomProfileForm::FormClose(TObject*, TCloseAction& Action) {
    Action = caHide;
}

void TCustomProfileForm::LoadProfileIcons() {
    FIconIds.clear();
    const std::string file = GetAppFileNameW("Skin/Default/ProfileIcons.xml");
    if (!WideFileExists(file)) return;
    TXmlDocPtr doc = XmlLoadFile(file);
    xmlNode* root = XmlRoot(doc.get());
    xmlNode* item = root && XmlName(root) == "Skin" ? XmlChild(root, "Item") : nullptr;
    if (!item) throw EXmlError("\"" + file + "\": Skin/Item not found");
    // The item's picture element names no icon: only the elements with an id are positions.
    for (xmlNode* n : XmlChildElements(item))
        if (XmlHasAttr(n, "Id")) FIconIds.push_back(XmlAttr(n, "Id"));
}

bool TCustomProfileForm::InUse(int32_t EffectiveId) const {
    return FInUse && FInUse->IndexOf(EffectiveId) >= 0;
}

TFSTreeListItem* TCustomProfileForm::Category(int Index) const {
    TFSTreeListItems* rows = static_cast<TFSTreeListItems*>(lvProfileList->Items());
    return Index >= 0 && Index < rows->ChildCount() ? rows->Items(Index) : nullptr;
}

void TCustomProfileForm::FillProfileTree() {
    TProfileCatalogue* catalogue = FPicker ? FPicker->Catalogue() : nullptr;
    FCategoryFile = catalogue ? catalogue->CategoryFile() : GetAppFileNameW("profile.dat");
    FFormatFile = catalogue ? catalogue->FormatFile() : GetAppFileNameW("format.dat");
    FCategories = std::make_unique<TProfileCategoryList>(catalogue);
    // Read past the picker's filter, so that rewriting the file keeps the formats it hides.
    FFormats = std::make_unique<TProfileItemList>();
    LoadCategoryFile(*FCategories, FCategoryFile, TIgnoreSkipped::No);
    LoadFormatFile(*FFormats, FFormatFile, TIgnoreSkipped::No);
    TFSTreeListItems* rows = static_cast<TFSTreeListItems*>(lvProfileList->Items());
    rows->BeginUpdate();
    rows->Clear();
    for (int ci = 0; ci < FCategories->GetCount(); ++ci) {
        TProfileCategory* c = FCategories->GetItem(ci);
        if (c->CateType != TCategoryType::Ordinary) continue;
        TFSTreeListItem* node = rows->Add();
        node->SetCaption(c->Title);
        node->SetData(reinterpret_cast<intptr_t>(c));
        const auto icon = std::find(FIconIds.begin(), FIconIds.end(), c->Icon);
        node->SetImageIndex(icon != FIconIds.end() ? static_cast<int>(icon - FIconIds.begin()) : ci);
        bool all = true;
        for (TProfileItem* f : *FFormats) {
            if (f->CategoryID != c->ID) continue;
            if (catalogue && !catalogue->FilterAccepts(engine::FourCCToStr(f->FourCC))) continue;
            TFSTreeListItem* leaf = node->Items()->Add();
            leaf->SetCaption(f->Name);
            leaf->SetData(reinterpret_cast<intptr_t>(f));
            leaf->SetImageIndex(-1);
            const bool on = InUse(f->GetEffectiveID()) || !f->Skip;
            leaf->SetChecked(on);
            all = all && on;
        }
        node->SetChecked(all);
        node->SetExpanded(true);
    }
    rows->EndUpdate();
}

// ---- checking ------------------------------------------------------------------------------------

void TCustomProfileForm::lvProfileListCheckItem(TObject*, TFSListItem* Item, bool AChecked) {
    auto* row = dynamic_cast<TFSTreeListItem*>(Item);
    if (!row) return;
    FLastChecked = AChecked;
    if (!row->Parent()) {
        for (int i = 0; i < row->Items()->ChildCount(); ++i)
            row->Items()->Items(i)->SetChecked(AChecked);
    } else {
        TFSTreeListItem* parent = row->Parent();
        bool all = true;
        for (int i = 0; i < parent->Items()->ChildCount(); ++i)
            all = all && parent->Items()->Items(i)->Checked();
        parent->SetChecked(all);
    }
    if (AChecked != FHoverChecked) FModified = true;
    lvProfileList->Invalidate();
}

void TCustomProfileForm::lvProfileListMouseMove(TObject*, TShiftState, int X, int Y) {
    if (TFSListItem* row = lvProfileList->GetItemAt(X, Y)) FHoverChecked = row->Checked();
}

void TCustomProfileForm::lvProfileListDblClick(TObject*) {
    auto* row = dynamic_cast<TFSTreeListItem*>(lvProfileList->Selected());
    if (row && row->HasChildren()) row->SetExpanded(!row->Expanded());
}

void TCustomProfileForm::lvProfileListKeyDown(TObject*, Word& Key, TShiftState) {
    auto* row = dynamic_cast<TFSTreeListItem*>(lvProfileList->Selected());
    if (!row || !row->HasChildren()) return;
    if (Key == VK_LEFT) row->SetExpanded(false);
    if (Key == VK_RIGHT) row->SetExpanded(true);
}

void TCustomProfileForm::SetAll(bool Checked) {
    TFSTreeListItems* rows = static_cast<TFSTreeListItems*>(lvProfileList->Items());
    for (int i = 0; i < rows->GetTotalCount(); ++i) {
        TFSTreeListItem* row = rows->GetTotalItem(i);
        if (row->Checked() != Checked) FModified = true;
        row->SetChecked(Checked);
        row->SetExpanded(true);
    }
    lvProfileList->Invalidate();
}

void TCustomProfileForm::miExpandAllClick(TObject*) {
    for (int i = 0; Category(i); ++i)
        Category(i)->SetExpanded(true);
}

void TCustomProfileForm::miUnExpandAllClick(TObject*) {
    for (int i = 0; Category(i); ++i)
        Category(i)->SetExpanded(false);
}

void TCustomProfileForm::btnEnableAllClick(TObject*) {
    SetAll(true);
}

void TCustomProfileForm::btnDisableAllClick(TObject*) {
    SetAll(false);
}

void TCustomProfileForm::btnOkClick(TObject*) {
    FModified = false;
}

// ---- closing and saving --------------------------------------------------------------------------

void TCustomProfileForm::SkinFormCloseQuery(TObject*, bool& CanClose) {
    if (FModified) {
        switch (ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_SaveClipTaskInfo"), 2)) {
        case mrYes:
            SetModalResult(mrOk);
            break;
        case mrNo:
            SetModalResult(mrCancel);
            return;
        default:
            CanClose = false;
            return;
        }
    }
    if (ModalResult() != mrOk) return;
    TFSTreeListItems* rows = static_cast<TFSTreeListItems*>(lvProfileList->Items());
    bool any = false;
    for (int i = 0; i < rows->GetTotalCount() && !any; ++i)
        any = rows->GetTotalItem(i)->Checked();
    // Only a format in use is kept on over the user's choice.
    if (!any && rows->GetTotalCount() > 1 && FInUse && FInUse->Count() > 0) {
        // The picker would offer nothing: the first format of the first category stays on.
        ShowMsgBoxText(GetLangString("INF_ExistFormatUnCheckTips"), 0);
        rows->GetTotalItem(1)->SetChecked(true);
        if (TFSTreeListItem* parent = rows->GetTotalItem(1)->Parent())
            parent->SetChecked(parent->Items()->ChildCount() == 1);
    }
    CanClose = SaveCustomProfiles();
    if (!CanClose) SetModalResult(mrNone);
}

bool TCustomProfileForm::SaveCustomProfiles() {
    FInUseUnchecked = false;
    for (int ci = 0; TFSTreeListItem* node = Category(ci); ++ci) {
        TProfileCategory* c = CategoryOf(node);
        bool allSkipped = true;
        for (int i = 0; i < node->Items()->ChildCount(); ++i) {
            TFSTreeListItem* leaf = node->Items()->Items(i);
            TProfileItem* f = FormatOf(leaf);
            if (InUse(f->GetEffectiveID())) {
                if (!leaf->Checked() && !f->Skip) FInUseUnchecked = true;
                f->Skip = false;
            } else {
                f->Skip = !leaf->Checked();
            }
            allSkipped = allSkipped && f->Skip;
        }
        c->Skip = allSkipped;
    }
    try {
        // Each file is written beside and renamed over: a failed write leaves the old one whole.
        SaveFormatFile(*FFormats, FFormatFile);
        SaveCategoryFile(*FCategories, FCategoryFile);
    } catch (const Exception& e) {
        WriteLog("Profiles: the format choice cannot be saved: " + e.Message());
        ShowMsgBox(
            GetLangString("INF_ErrorTitle"),
            SafeFormat(GetLangStringDef("INF_SaveFormatsError", "The format choice cannot be saved: %s"),
                       {e.Message()}),
            6);
        return false;
    }
    return true;
}
