#include "workspace/options/OptionsForm.h"

#include "controls/FSButton.h"
#include "controls/FSButtonEdit.h"
#include "controls/FSComboBox.h"
#include "controls/FSPanel.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "network/UpdateSchedule.h"
#include "rtl/SysUtils.h"
#include "vcl/Label.h"
#include "workspace/services/PrjUtils.h"

VC_PUBLISH(TOptionsForm) {
    using T = TOptionsForm;
    P.Field("grpCPUCore", &T::grpCPUCore);
    P.Field("lblCPUcore", &T::lblCPUcore);
    P.Field("cboCPUCore", &T::cboCPUCore);
    P.Field("grpUpdate", &T::grpUpdate);
    P.Field("lbupdate", &T::lbupdate);
    P.Field("cbbUpdateitem", &T::cbbUpdateitem);
    P.Field("grpLanguage", &T::grpLanguage);
    P.Field("lblLang", &T::lblLang);
    P.Field("cboLanguage", &T::cboLanguage);
    P.Field("lblSkin", &T::lblSkin);
    P.Field("cboSkin", &T::cboSkin);
    P.Field("grpTempBurnFolder", &T::grpTempBurnFolder);
    P.Field("lblTempFolder", &T::lblTempFolder);
    P.Field("beTempFolder", &T::beTempFolder);
    P.Field("btnOK", &T::btnOK);
    P.Field("btnCancel", &T::btnCancel);
    P.Field("btnDefault", &T::btnDefault);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::cboLanguageChange>("cboLanguageChange");
    P.Method<&T::btnOKClick>("btnOKClick");
    P.Method<&T::btnDefaultClick>("btnDefaultClick");
}

namespace {
constexpr int UpdatePeriods[] = {0, 1, 7, 30};

// The chosen item's text of a list, the typed text of an editable box.
std::string ChosenText(TFSComboBox* Box) {
    const int index = Box->ItemIndex();
    if (index >= 0 && index < Box->Items()->Count()) return Box->Items()->Get(index);
    return Box->Style() == csDropDownList ? std::string() : Box->GetText();
}
constexpr int UpdateEveryWeek = 2;
} // namespace

TOptionsForm::TOptionsForm(TComponent* AOwner) : TSkinForm(AOwner) {}

int TOptionsForm::PeriodOfIndex(int Index) {
    return Index >= 0 && Index < 4 ? UpdatePeriods[Index] : 1;
}

int TOptionsForm::IndexOfPeriod(int Days) {
    for (int i = 0; i < 4; ++i)
        if (UpdatePeriods[i] == Days) return i;
    return 0;
}

void TOptionsForm::FormCreate(TObject*) {
    InitOptions();
}

void TOptionsForm::InitOptions() {
    DoubleBuffered = true; // the language preview repaints every control at once
    TranslateForm(this);
    LoadOptions();
    if (GetUpdateFlag()) {
        grpUpdate->SetVisible(true);
        cbbUpdateitem->SetItemIndex(IndexOfPeriod(GetUpdatePeriod()));
    } else {
        grpUpdate->SetVisible(false);
        // Everything below the group (the language group as well as the buttons) closes the gap,
        // so nothing lands on the language box and nothing falls off the shorter window.
        const int shift = grpUpdate->Height(), below = grpUpdate->Top() + grpUpdate->Height();
        for (int i = 0; i < ControlCount(); ++i)
            if (TControl* c = Controls(i); c != grpUpdate && c->Top() >= below) c->SetTop(c->Top() - shift);
        SetClientHeight(ClientHeight() - shift);
    }
    beTempFolder->SetReadOnly(true);
    grpTempBurnFolder->SetVisible(false);
}

void TOptionsForm::LoadOptions() {
    const int32_t processors = GetProcessorCount();
    if (cboSkin->Items()->Count() == 0) cboSkin->Items()->Add("Default");
    SelectSkin(MainConfig.ReadString("System", "DefSkin", "Default"));
    LanguageMgr()->FillList(cboLanguage->Items());
    cboLanguage->SetItemIndex(LanguageMgr()->CurrentIndex());
    cboSkin->SetItemIndex(0);
    beTempFolder->SetText(GetTempFolder());
    cboCPUCore->Items()->Clear();
    for (int32_t i = 1; i <= processors; ++i)
        cboCPUCore->Items()->Add(std::to_string(i));
    // The stored count is shown as what it means, and kept unless the box is changed: 0 is every
    // processor; a count above this machine's is shown as it stands.
    FStoredCores = MainConfig.ReadInteger("System", "CPUCores", 1);
    if (FStoredCores > processors) cboCPUCore->Items()->Add(std::to_string(FStoredCores));
    if (FStoredCores == 0)
        FShownCores = processors - 1;
    else if (FStoredCores > processors)
        FShownCores = processors;
    else
        FShownCores = FStoredCores >= 1 ? FStoredCores - 1 : 0;
    cboCPUCore->SetItemIndex(FShownCores);
    FCoresChosen = false;
    cboCPUCore->OnChange = MakeEvent<&TOptionsForm::CoresChosen>(this);
    FillUpdateItems(nullptr);
}

void TOptionsForm::FillUpdateItems(TLanguageItem* Language) {
    auto text = [&](const char* Id, const char* Default) {
        return Language ? Language->GetString(Id, Default) : GetLangStringDef(Id, Default);
    };
    const int kept = cbbUpdateitem->ItemIndex();
    TStrings* items = cbbUpdateitem->Items();
    items->Clear();
    items->Add(text("INF_UpdateNever", "Never"));
    items->Add(text("INF_UpdateEveryDay", "Every day"));
    items->Add(text("INF_UpdateEveryWeek", "Every week"));
    items->Add(text("INF_UpdateEveryMonth", "Every month"));
    cbbUpdateitem->SetItemIndex(kept);
}

void TOptionsForm::SelectSkin(const std::string& Name) {
    if (cboSkin->Style() == csDropDownList)
        cboSkin->SetItemIndex(cboSkin->Items()->IndexOf(Name));
    else
        cboSkin->SetText(Name);
}

std::string TOptionsForm::GetSelectedLanguageId() const {
    const int index = cboLanguage->GetItemIndex();
    TLanguageList* list = LanguageMgr()->Languages();
    if (index < 0 || index >= list->Count()) return {};
    return list->Items(index)->Id();
}

void TOptionsForm::SelectLanguageById(const std::string& Id) {
    TLanguageList* list = LanguageMgr()->Languages();
    int found = 0;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (SameText(list->Items(i)->Id(), Id)) {
            found = i;
            break;
        }
    cboLanguage->SetItemIndex(found);
    cboLanguageChange(cboLanguage);
}

void TOptionsForm::cboLanguageChange(TObject*) {
    // The preview rewrites every caption of this window, the update entries with them.
    const int update = grpUpdate->Visible() ? cbbUpdateitem->ItemIndex() : -1;
    const int language = cboLanguage->ItemIndex();
    const std::string id = GetSelectedLanguageId();
    TLanguageList* list = LanguageMgr()->Languages();
    for (int32_t i = 0; i < list->Count(); ++i) {
        TLanguageItem* item = list->Items(i);
        if (!SameText(item->Id(), id)) continue;
        try {
            if (item->Load()) TranslateFormWith(item, this);
        } catch (const Exception&) {
            // A damaged language file leaves the window as it was.
        }
        break;
    }
    cboLanguage->SetItemIndex(language);
    if (update >= 0) cbbUpdateitem->SetItemIndex(update);
}

void TOptionsForm::btnDefaultClick(TObject*) {
    SelectLanguageById("ENU");
    cboCPUCore->SetItemIndex(0);
    FCoresChosen = true;
    SelectSkin("Default");
    if (GetUpdateFlag()) cbbUpdateitem->SetItemIndex(UpdateEveryWeek);
}

void TOptionsForm::btnOKClick(TObject*) {
    SaveOptions();
    SetModalResult(mrOk);
}

void TOptionsForm::SaveOptions() {
    MainConfig.WriteString("System", "TempFolder", beTempFolder->GetText());
    MainConfig.WriteString("System", "DefLanguage", GetSelectedLanguageId());
    MainConfig.WriteString("System", "DefSkin", ChosenText(cboSkin));
    int32_t cores = 1;
    // On a machine with as many processors as the user picks, the entry that showed 0 is the one
    // chosen: what the user chose is kept as chosen.
    if (!FCoresChosen && cboCPUCore->ItemIndex() == FShownCores && FStoredCores >= 0)
        cores = FStoredCores;
    else if (!TryStrToInt(ChosenText(cboCPUCore), cores) || cores < 1)
        cores = 1;
    MainConfig.WriteInteger("System", "CPUCores", cores);
    SetUpdatePeriod(PeriodOfIndex(cbbUpdateitem->ItemIndex()));
}

void TOptionsForm::WndProc(TMessage& Message) {
    TSkinForm::WndProc(Message);
    // Any translation of this window names the update entries again in its language.
    if (Message.Msg == WM_LANGUAGECHANGED && cbbUpdateitem)
        FillUpdateItems(reinterpret_cast<TLanguageItem*>(Message.LParam));
}
