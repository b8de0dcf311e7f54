#pragma once
// The window in which the user chooses which built-in formats and categories the format picker
// offers: every ordinary category with its formats as a tree with check boxes; OK writes the
// choice back as the "skip" flags of the category and format files. Formats that tasks use
// stay on.
#include <memory>
#include <string>

#include "skin/SkinForm.h"
#include "vcl/Menus.h"

class TIdentList;
class TStringList;
class TFSButton;
class TFSTreeListView;
class TFSTreeListItem;
class TFSListItem;
class TSkinImageList;
namespace workspace {
class TProfilePane;
class TProfileCategoryList;
class TProfileItemList;
} // namespace workspace

class TCustomProfileForm : public TSkinForm {
    VC_CLASS(TCustomProfileForm, TSkinForm)
public:
    explicit TCustomProfileForm(TComponent* AOwner, TIdentList* InUse = nullptr,
                                workspace::TProfilePane* Picker = nullptr);
    ~TCustomProfileForm() override;

    TFSTreeListView* lvProfileList = nullptr;
    TSkinImageList* ilProfileIconView = nullptr;
    TPopupMenu* pmProfileList = nullptr;
    TMenuItem *miExpandAll = nullptr, *miUnExpandAll = nullptr;
    TFSButton *btnEnableAll = nullptr, *btnDisableAll = nullptr, *btnOk = nullptr, *btnCancel = nullptr;

    void FormCreate(TObject* Sender);
    void SkinFormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void lvProfileListCheckItem(TObject* Sender, TFSListItem* Item, bool AChecked);
    void lvProfileListDblClick(TObject* Sender);
    void lvProfileListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void lvProfileListMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void miExpandAllClick(TObject* Sender);
    void miUnExpandAllClick(TObject* Sender);
    void btnEnableAllClick(TObject* Sender);
    void btnDisableAllClick(TObject* Sender);
    void btnOkClick(TObject* Sender);

    bool Modified() const { return FModified; }
    // A format in use was unchecked and stays on.
    bool InUseUnchecked() const { return FInUseUnchecked; }
    // Writes both files; false, after telling the user, when one cannot be written.
    bool SaveCustomProfiles();
    const std::vector<std::string>& IconIds() const { return FIconIds; }

private:
    void LoadProfileIcons();
    void FillProfileTree();
    void SetAll(bool Checked);
    bool InUse(int32_t EffectiveId) const;
    TFSTreeListItem* Category(int Index) const;

    TIdentList* FInUse = nullptr; // the caller's
    workspace::TProfilePane* FPicker = nullptr;
    std::vector<std::string> FIconIds;
    std::unique_ptr<workspace::TProfileCategoryList> FCategories;
    std::unique_ptr<workspace::TProfileItemList> FFormats;
    std::string FCategoryFile, FFormatFile;
    bool FHoverChecked = false, FLastChecked = false;
    bool FModified = false, FInUseUnchecked = false;
};
