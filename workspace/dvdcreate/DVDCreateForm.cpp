// The DVD creation window's structure: its state, creation and destruction, the three steps
// and their buttons, the output choices and paths, the size estimate against the disc's room,
// its window messages and closing.
#include "workspace/dvdcreate/DVDCreateForm.h"

#include <cmath>
#include <mutex>
#include <string>

#include "controls/FSButton.h"
#include "controls/FSButtonEdit.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComCtrls.h"
#include "controls/FSComboBox.h"
#include "controls/FSEdit.h"
#include "controls/FSGaugeBar.h"
#include "controls/FSLabel.h"
#include "controls/FSListView.h"
#include "controls/FSPanel.h"
#include "controls/FSPhotoView.h"
#include "controls/FSRadioButton.h"
#include "controls/FSTabControl.h"
#include "controls/FSTrackBar.h"
#include "controls/QZMsgBox.h"
#include "controls/SkinImageList.h"
#include "dvd/DVDBuilder.h"
#include "dvd/DVDMenuPageMgr.h"
#include "dvd/DVDMenuRes.h"
#include "dvd/ThreadedBurn.h"
#include "engine/MediaParallelEncode.h"
#include "engine/MediaPlayer.h"
#include "engine/MediaProcessors.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/WideFileUtils.h"
#include "rtl/MathUtils.h"
#include "rtl/SysUtils.h"
#include "shell/DeviceNotices.h"
#include "skin/CommonFuncs.h"
#include "vcl/Application.h"
#include "vcl/Dialogs.h"
#include "win/WinApi.h"
#include "workspace/batch/BConverterForm.h"
#include "workspace/preview/MediaPlayView.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/AddProgress.h"

using engine::TMediaTask;

namespace {
constexpr TColor EvenRowColor = static_cast<TColor>(0x00FFFFFF);
constexpr TColor OddRowColor = static_cast<TColor>(0x00EDEDED);

constexpr int StateColumn = 1; // sub-item of "State"

std::mutex BurnerDrivesLock;
std::vector<std::string> BurnerDrivesSet;

int ObjectOf(TFSComboBox* Box) {
    if (!Box) return 0;
    const int i = Box->ItemIndex();
    if (i < 0 || i >= Box->Items()->Count()) return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(Box->Items()->Objects(i)));
}

TObject* AsObject(int Value) {
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(Value));
}

std::string SpaceText(const char* Id, int64_t MB) {
    return Format(GetLangString(Id), {TVarRec(static_cast<long long>(MB))});
}

double TaskSeconds(TMediaTask* Task) {
    double s = Task->Merged ? 0.0 : Task->GetDuration();
    if (engine::TMediaTaskList* children = Task->GetChildList()) {
        for (TMediaTask* c : *children)
            s += TaskSeconds(c);
    }
    return s;
}
} // namespace

void SetDVDBurnerDrives(const std::vector<std::string>& Drives) {
    std::lock_guard<std::mutex> lock(BurnerDrivesLock);
    BurnerDrivesSet = Drives;
}

std::vector<std::string> DVDBurnerDrives() {
    {
        std::lock_guard<std::mutex> lock(BurnerDrivesLock);
        if (!BurnerDrivesSet.empty()) return BurnerDrivesSet;
    }
    std::vector<std::string> drives;
    TStringList list;
    FillOpticalDriveList(&list, TWithLabel::No, TWithDescription::No);
    for (int i = 0; i < list.Count(); ++i)
        if (IsDiscWriter(list[i])) drives.push_back(list[i]);
    return drives;
}

VC_PUBLISH(TDVDCreateForm) {
    using T = TDVDCreateForm;
    P.Field("pclDVDCreate", &T::pclDVDCreate);
    P.Field("tstMenuEdit", &T::tstMenuEdit);
    P.Field("tstDVDBurn", &T::tstDVDBurn);
    P.Field("tstConverter", &T::tstConverter);
    P.Field("lvMenuTemplates", &T::lvMenuTemplates);
    P.Field("pnlback", &T::pnlback);
    P.Field("PlayPanel", &T::PlayPanel);
    P.Field("tclDVDMenuControl", &T::tclDVDMenuControl);
    P.Field("edtMenuLabel", &T::edtMenuLabel);
    P.Field("btnMenuLabelFont", &T::btnMenuLabelFont);
    P.Field("cbxBackPicture", &T::cbxBackPicture);
    P.Field("edtBackPicture", &T::edtBackPicture);
    P.Field("cbxBackMusic", &T::cbxBackMusic);
    P.Field("edtBackMusic", &T::edtBackMusic);
    P.Field("btnPlay", &T::btnPlay);
    P.Field("lblTemplate", &T::lblTemplate);
    P.Field("lblMenuLabel", &T::lblMenuLabel);
    P.Field("lblMenuDownLoad", &T::lblMenuDownLoad);
    P.Field("edtDVDLabel", &T::edtDVDLabel);
    P.Field("cmbDVDBurnType", &T::cmbDVDBurnType);
    P.Field("cmbDVDType", &T::cmbDVDType);
    P.Field("cmbDVDBurnQuality", &T::cmbDVDBurnQuality);
    P.Field("grbDVDOption", &T::grbDVDOption);
    P.Field("rdbTVNTSC", &T::rdbTVNTSC);
    P.Field("rdbTVPAL", &T::rdbTVPAL);
    P.Field("rdbratio43", &T::rdbratio43);
    P.Field("rdbRatio169", &T::rdbRatio169);
    P.Field("grbISO", &T::grbISO);
    P.Field("beISOFilePath", &T::beISOFilePath);
    P.Field("btnISOPathOpen", &T::btnISOPathOpen);
    P.Field("lblRequiredISOSpace", &T::lblRequiredISOSpace);
    P.Field("lblISOAvailableSpace", &T::lblISOAvailableSpace);
    P.Field("grbDVDFolder", &T::grbDVDFolder);
    P.Field("beDVDFolderPath", &T::beDVDFolderPath);
    P.Field("btnDVDFolderPathOpen", &T::btnDVDFolderPathOpen);
    P.Field("lblRequiredDVDFolderSpace", &T::lblRequiredDVDFolderSpace);
    P.Field("lblDVDFolderAvailableSpace", &T::lblDVDFolderAvailableSpace);
    P.Field("vtbDVDSize", &T::vtbDVDSize);
    P.Field("lblWarning", &T::lblWarning);
    P.Field("lvEncodeList", &T::lvEncodeList);
    P.Field("cbOpenTarget", &T::cbOpenTarget);
    P.Field("cbShutdown", &T::cbShutdown);
    P.Field("lbTaskList", &T::lbTaskList);
    P.Field("btnNext", &T::btnNext);
    P.Field("btnStart", &T::btnStart);
    P.Field("btnCancel", &T::btnCancel);
    P.Field("ilView", &T::ilView);
    P.Method<&T::SkinFormCreate>("SkinFormCreate");
    P.Method<&T::SkinFormDestroy>("SkinFormDestroy");
    P.Method<&T::SkinFormCloseQuery>("SkinFormCloseQuery");
    P.Method<&T::btnNextClick>("btnNextClick");
    P.Method<&T::btnStartClick>("btnStartClick");
    P.Method<&T::pbTargetSizeDrawTick>("pbTargetSizeDrawTick");
    P.Method<&T::btnCancelClick>("btnCancelClick");
    P.Method<&T::cmbDVDBurnTypeSelect>("cmbDVDBurnTypeSelect");
    P.Method<&T::cmbDVDTypeChange>("cmbDVDTypeChange");
    P.Method<&T::cmbDVDBurnQualityChange>("cmbDVDBurnQualityChange");
    P.Method<&T::beISOFilePathButtonClick>("beISOFilePathButtonClick");
    P.Method<&T::beISOFilePathExit>("beISOFilePathExit");
    P.Method<&T::btnISOPathOpenClick>("btnISOPathOpenClick");
    P.Method<&T::beDVDFolderPathButtonClick>("beDVDFolderPathButtonClick");
    P.Method<&T::beDVDFolderPathExit>("beDVDFolderPathExit");
    P.Method<&T::btnDVDFolderPathOpenClick>("btnDVDFolderPathOpenClick");
    P.Method<&T::lvMenuTemplatesClick>("lvMenuTemplatesClick");
    P.Method<&T::tclDVDMenuControlChange>("tclDVDMenuControlChange");
    P.Method<&T::cbxBackPictureClick>("cbxBackPictureClick");
    P.Method<&T::edtBackPictureButtonClick>("edtBackPictureButtonClick");
    P.Method<&T::edtBackPictureChange>("edtBackPictureChange");
    P.Method<&T::cbxBackMusicClick>("cbxBackMusicClick");
    P.Method<&T::edtBackMusicButtonClick>("edtBackMusicButtonClick");
    P.Method<&T::edtBackMusicChange>("edtBackMusicChange");
    P.Method<&T::btnPlayClick>("btnPlayClick");
    P.Method<&T::edtMenuLabelChange>("edtMenuLabelChange");
    P.Method<&T::btnMenuLabelFontClick>("btnMenuLabelFontClick");
    P.Method<&T::rdbAspectClick>("rdbAspectClick");
}

TDVDCreateForm::TDVDCreateForm(TComponent* AOwner, engine::TMediaTaskMgr* TaskMgr, TSkinForm* ToolWindow)
    : TSkinForm(AOwner), FTitles(TObjectList::OwnsItems), FTaskMgr(TaskMgr), FToolWindow(ToolWindow) {
    FTempFolder = GetTempFolder();
    FMenuResMgr = std::make_unique<dvd::TDVDMenuResMgr>();
    if (FTaskMgr) {
        for (TMediaTask* t : *FTaskMgr->Tasks())
            AddTitleTask(t);
    }
    FLabelFont = std::make_unique<TFont>();
}

// A task before its children; one without video is left out of the DVD altogether.
void TDVDCreateForm::AddTitleTask(TMediaTask* Task) {
    engine::TMediaTaskMediaSource* src = Task->GetSource();
    if (!Task->Merged && src && src->HasVideo) {
        auto* title = new dvd::TDVDMenuTask;
        title->Task = Task;
        FTitles.Add(title);
    } else {
        Task->Merged = true;
    }
    if (engine::TMediaTaskList* children = Task->GetChildList()) {
        for (TMediaTask* c : *children)
            AddTitleTask(c);
    }
}

TDVDCreateForm::~TDVDCreateForm() {
    FEncodeList.reset();
    FBurnTask.reset();
    FEraseTask.reset();
    FBuilder.reset();
    if (FPlayer) {
        FPlayerEventsOn = false;
        FPlayer->Stop();
        FPlayer->Close();
    }
    delete FVideoProcessor;
    FVideoProcessor = nullptr;
    if (PlayPanel) PlayPanel->SetPlayer(nullptr);
    FPageMgr.reset();
    FPlayer.reset();
    FMenuResMgr.reset();
    FTitles.Clear();
    FRun.Remove();
    FPictures.Remove();
}

TDVDCreateForm* CreateDVDCreateForm(TComponent* AOwner, engine::TMediaTaskMgr* TaskMgr,
                                    TSkinForm* ToolWindow) {
    auto* f = new TDVDCreateForm(AOwner, TaskMgr, ToolWindow);
    try {
        f->InitInheritedComponent();
        f->AfterConstruction();
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}

void TDVDCreateForm::SkinFormCreate(TObject*) {
    DoubleBuffered = true;
    CloseButton.OnClick = MakeEvent<&TDVDCreateForm::btnCancelClick>(this);
    // Translated before the page manager exists: the label edit's text from the language file
    // is no label of the user's and must not be stored as one.
    TranslateForm(this);
    // The thumbnails go into a folder of this window's own: another window of this program, in
    // this process or another, keeps its own pictures. A killed run's folder goes at the next
    // start; a running one's is never touched (its process holds its note).
    FPictures = TOwnWorkFolder(WideGetTempPath());
    // The page manager draws into the preview panel, which the form has made by now.
    FPageMgr = std::make_unique<dvd::TDVDMenuPageMgr>(PlayPanel, &FTitles, nullptr, FPictures.Path());
    FPageMgr->OnItemClick = MakeEvent<&TDVDCreateForm::DoMenuItemClick>(this);
    FPageMgr->OnGetThumbnail = MakeEvent<&TDVDCreateForm::DoGetTitleThumbnail>(this);
    FPageMgr->OnPlayMusic = MakeEvent<&TDVDCreateForm::DoMusicChanged>(this);
    try {
        FPlayer.reset(engine::TMediaPlayer::CreateDefault());
    } catch (const Exception&) {
        FPlayer.reset(); // no preview without the player library; the DVD is still made
    }
    if (lvEncodeList) {
        SetUpConversionColumns(lvEncodeList, ilView);
        lvEncodeList->OnAdvancedCustomDrawItem =
            MakeEvent<&TDVDCreateForm::lvEncodeListAdvancedCustomDrawItem>(this);
    }
    if (edtDVDLabel) edtDVDLabel->SetMaxLength(15);
    LoadSettings();
    SetActivePage(0);
    UpdateStepButtons();
    FEraseTicks = 0;
    FCloseAllowed = true;
    FEncodeIdle = true;
}

void TDVDCreateForm::SkinFormDestroy(TObject*) {
    MainConfig.WriteString("Output", "DVDToDVDFolderPath", FDVDFolderPath);
    MainConfig.WriteString("Output", "DVDToISOPath", FISOFilePath);
}

void TDVDCreateForm::LoadSettings() {
    FLoading = true;
    InitPreviewPlayer();
    FillTargetList();
    FillDVDTypeList();
    FillQualityList();
    LoadMenuTemplates();
    LoadTargetPaths();
    if (FTitles.Count() > 0) {
        std::unique_ptr<TAddProgressForm> progress(
            CreateForm<TAddProgressForm>(FToolWindow ? static_cast<TComponent*>(FToolWindow) : Application));
        progress->SetMax(FTitles.Count());
        progress->SetPosition(0);
        progress->Show();
        for (int i = 0; i < FTitles.Count(); ++i) {
            auto* title = static_cast<dvd::TDVDMenuTask*>(FTitles.Items(i));
            progress->SetCurrentFile(title->Task->Name);
            std::string thumb;
            MakeTitleThumbnail(title->Task, thumb);
            progress->SetPosition(i + 1);
            progress->Repaint();
        }
    }
    lvMenuTemplatesClick(nullptr);
    FLoading = false;

    const std::string picture = MainConfig.ReadString("Output", "MenuBackPicture", "");
    const std::string music = MainConfig.ReadString("Output", "MenuBackMusic", "");
    const std::string label = MainConfig.ReadString("Output", "MenuLabel", "");
    const bool pictureOn = MainConfig.ReadBool("Output", "EnableMenuBackPicture", false);
    const bool musicOn = MainConfig.ReadBool("Output", "EnableMenuBackMusic", false);
    const bool menu = TemplateHasMenu();
    if (FPageMgr) {
        FPageMgr->SetActive(false);
        cbxBackPicture->SetChecked(pictureOn);
        edtBackPicture->SetEnabled(pictureOn && menu);
        cbxBackPicture->SetEnabled(menu);
        cbxBackMusic->SetChecked(musicOn);
        edtBackMusic->SetEnabled(musicOn && menu);
        btnPlay->SetEnabled(edtBackMusic->Enabled());
        cbxBackMusic->SetEnabled(menu);
        if (!picture.empty() && WideFileExists(picture)) {
            SetBackPicture(pictureOn ? picture : std::string());
            edtBackPicture->SetText(picture);
        }
        if (!music.empty() && WideFileExists(music)) {
            SetMusic(musicOn ? music : std::string());
            edtBackMusic->SetText(music);
        }
        std::string text = label;
        if (text.empty()) dvd::TDVDMenuPageMgr::GetTemplateLabelText(FPageMgr->Template(), text);
        edtMenuLabel->SetText(text);
        FPageMgr->SetActive(true);
        FPageMgr->ApplyBackground(FPageMgr->CurrentPage(), true);
    }
    RefreshEstimate();
}

void TDVDCreateForm::RefreshEstimate() {
    if (vtbDVDSize) vtbDVDSize->SetPosition(static_cast<int>(Round(EstimateSizeMB())));
    if (lblWarning) lblWarning->SetVisible(IsOverCapacity());
}

// ---- steps ---------------------------------------------------------------------------------------

int TDVDCreateForm::ActiveStep() const {
    return pclDVDCreate ? pclDVDCreate->ActivePageIndex() : 0;
}

void TDVDCreateForm::SetActivePage(int Index) {
    if (pclDVDCreate && Index >= 0 && Index < pclDVDCreate->PageCount())
        pclDVDCreate->SetActivePageIndex(Index);
}

void TDVDCreateForm::GotoStep(bool Forward) {
    const int step = ActiveStep();
    if (Forward) {
        if (step == 0) {
            SetActivePage(1);
            cmbDVDBurnTypeSelect(cmbDVDBurnType);
        } else if (step == 1) {
            SetActivePage(2);
        }
    } else {
        if (step == 0) {
            SetModalResult(DVDCreateBackResult);
            return;
        }
        if (step == 1) {
            SetActivePage(0);
            if (cbxBackMusic->Checked() && TemplateHasMenu() && !FBackMusic.empty())
                DoMusicChanged(FBackMusic);
        }
    }
    UpdateStepButtons();
}

void TDVDCreateForm::UpdateStepButtons() {
    const int step = ActiveStep();
    btnNext->SetCaption(GetLangString("INF_ButtonBackCaption"));
    btnStart->SetCaption(GetLangString(step == 0 ? "INF_ButtonNextCaption" : "INF_ButtonStartCaption"));
    btnNext->SetEnabled(step <= 1);
    btnStart->SetEnabled(step <= 1);
    const int target = GetOutputTarget();
    if (cbOpenTarget) cbOpenTarget->SetVisible(target == otISOImage || target == otDVDFolder);
}

void TDVDCreateForm::btnNextClick(TObject*) {
    GotoStep(false);
}

void TDVDCreateForm::btnStartClick(TObject*) {
    StopMusic();
    if (ActiveStep() == 0)
        GotoStep(true);
    else if (ActiveStep() == 1)
        StartOutput();
}

void TDVDCreateForm::btnCancelClick(TObject*) {
    Close();
}

// ---- output choices ------------------------------------------------------------------------------

void TDVDCreateForm::FillTargetList() {
    cmbDVDBurnType->Items()->Clear();
    FBurnerRoots.clear();
    for (const std::string& drive : DVDBurnerDrives()) {
        std::string text = drive;
        const std::string description = Trim(GetDriveDescription(drive));
        if (!description.empty()) text += " " + description;
        cmbDVDBurnType->Items()->AddObject(text, AsObject(otDisc));
        FBurnerRoots.push_back(drive);
    }
    cmbDVDBurnType->Items()->AddObject(GetLangString("INF_TargetDVDDir"), AsObject(otDVDFolder));
    FBurnerRoots.emplace_back();
    cmbDVDBurnType->Items()->AddObject(GetLangString("INF_TargetISOImage"), AsObject(otISOImage));
    FBurnerRoots.emplace_back();
    cmbDVDBurnType->SetItemIndex(0);
}

void TDVDCreateForm::FillDVDTypeList() {
    cmbDVDType->Items()->Clear();
    cmbDVDType->Items()->AddObject(GetLangString("INF_DVD5Type"), AsObject(dtDVD5));
    cmbDVDType->Items()->AddObject(GetLangString("INF_DVD9Type"), AsObject(dtDVD9));
    cmbDVDType->SetItemIndex(0);
}

void TDVDCreateForm::FillQualityList() {
    cmbDVDBurnQuality->Items()->Clear();
    // A quality asking more than a disc carries says the rate its titles are made at.
    auto add = [this](const char* Id, int Quality) {
        std::string text = GetLangString(Id);
        if (DVDQualityRateUsed(Quality) < DVDQualityRate(Quality))
            text += " (" + std::to_string(DVDQualityRateUsed(Quality)) + " kbit/s)";
        cmbDVDBurnQuality->Items()->AddObject(text, AsObject(Quality));
    };
    add("INF_HightVideoQuelity", vqHigh);
    add("INF_MediumVideoQuelity", vqMedium);
    add("INF_LowVideoQuelity", vqLow);
    cmbDVDBurnQuality->SetItemIndex(0);
}

int TDVDCreateForm::GetOutputTarget() const {
    return ObjectOf(cmbDVDBurnType);
}

int TDVDCreateForm::GetQuality() const {
    return ObjectOf(cmbDVDBurnQuality);
}

int TDVDCreateForm::GetDVDType() const {
    return ObjectOf(cmbDVDType);
}

bool TDVDCreateForm::SelectTargetByKind(int Kind) {
    for (int i = 0; i < cmbDVDBurnType->Items()->Count(); ++i)
        if (reinterpret_cast<intptr_t>(cmbDVDBurnType->Items()->Objects(i)) == Kind) {
            cmbDVDBurnType->SetItemIndex(i);
            return true;
        }
    return false;
}

void TDVDCreateForm::ShowSpaceTexts(TFSLabel* Need, TFSLabel* Available) {
    if (Need) Need->SetCaption(SpaceText("INF_NeedSpace", Round(EstimateSizeMB())));
    if (Available) Available->SetCaption(SpaceText("INF_AvailableSpace", GetAvailableSpaceMB()));
}

void TDVDCreateForm::cmbDVDBurnTypeSelect(TObject*) {
    const int i = cmbDVDBurnType->ItemIndex();
    switch (GetOutputTarget()) {
    case otDisc: {
        ShowTargetGroup(otDisc);
        const std::string root =
            i >= 0 && i < int(FBurnerRoots.size()) ? FBurnerRoots[size_t(i)] : std::string();
        if (IsDriveFreeOfSources(root)) {
            FDrive = root;
        } else {
            ShowMsgBoxText(GetLangString("INF_IsSameDrive"), 0);
            SelectTargetByKind(otDVDFolder);
            ShowTargetGroup(otDVDFolder);
            ShowSpaceTexts(lblRequiredDVDFolderSpace, lblDVDFolderAvailableSpace);
        }
        break;
    }
    case otISOImage:
        ShowTargetGroup(otISOImage);
        ShowSpaceTexts(lblRequiredISOSpace, lblISOAvailableSpace);
        break;
    case otDVDFolder:
        ShowTargetGroup(otDVDFolder);
        ShowSpaceTexts(lblRequiredDVDFolderSpace, lblDVDFolderAvailableSpace);
        break;
    default:
        break;
    }
    if (lblWarning) lblWarning->SetVisible(IsOverCapacity());
    UpdateStepButtons();
}

// A burner that holds the disc a title of the menu is read from cannot take the new disc.
bool TDVDCreateForm::IsDriveFreeOfSources(const std::string& Root) const {
    if (Root.empty() || !FPageMgr) return true;
    for (dvd::TDVDMenuPage* page : FPageMgr->Pages())
        for (dvd::TDVDMenuItem* item : page->Items) {
            auto* frame = dynamic_cast<dvd::TDVDMenuFrame*>(item);
            if (!frame || !frame->Visible() || !frame->Data) continue;
            engine::TMediaTask* task = static_cast<dvd::TDVDMenuTask*>(frame->Data)->Task;
            engine::TMediaTaskMediaSource* src = task ? task->GetSource() : nullptr;
            if (!src || src->FileName.empty()) continue;
            const std::string drive = engine::MountRootOf(src->FileName);
            if (drive.empty() || drive == "/") continue;
            if (Root.find(drive) != std::string::npos) return false;
        }
    return true;
}

void TDVDCreateForm::ShowTargetGroup(int Kind) {
    grbDVDFolder->SetVisible(Kind == otDVDFolder || Kind == otDisc);
    grbISO->SetVisible(Kind == otISOImage);
    EnableChildControls(grbDVDFolder, Kind != otDisc, {});
}

void TDVDCreateForm::cmbDVDTypeChange(TObject*) {
    vtbDVDSize->SetGaugeMode(cmbDVDType->ItemIndex() != 0 ? GMD9 : GMD5);
    lblWarning->SetVisible(IsOverCapacity());
}

void TDVDCreateForm::cmbDVDBurnQualityChange(TObject*) {
    vtbDVDSize->SetPosition(static_cast<int>(Round(EstimateSizeMB())));
    lblWarning->SetVisible(IsOverCapacity());
    const std::string need = SpaceText("INF_NeedSpace", vtbDVDSize->Position());
    lblRequiredDVDFolderSpace->SetCaption(need);
    lblRequiredISOSpace->SetCaption(need);
}

// ---- paths ---------------------------------------------------------------------------------------

void TDVDCreateForm::LoadTargetPaths() {
    FDVDFolderPath = MainConfig.ReadString("Output", "DVDToDVDFolderPath", "");
    if (FDVDFolderPath.empty()) FDVDFolderPath = GetDefaultOutputPath();
    FISOFilePath = MainConfig.ReadString("Output", "DVDToISOPath", "");
    if (FISOFilePath.empty())
        FISOFilePath = WideIncludeTrailingBackslash(GetDefaultOutputPath()) + "Default.iso";
    beDVDFolderPath->SetText(FDVDFolderPath);
    beISOFilePath->SetText(FISOFilePath);
}

bool TDVDCreateForm::SelectDVDFolder() {
    std::string folder = FDVDFolderPath;
    for (;;) {
        if (!SelectDirectory(GetLangString("INF_Select_DVDFolder"), "", folder, 1 | 2 | 8, this))
            return false;
        if (WideDirectoryExists(folder)) break;
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_Folder_UnExists"), 64);
    }
    FDVDFolderPath = folder;
    beDVDFolderPath->SetText(folder);
    ShowSpaceTexts(nullptr, lblDVDFolderAvailableSpace);
    return true;
}

void TDVDCreateForm::beDVDFolderPathButtonClick(TObject*) {
    SelectDVDFolder();
}

void TDVDCreateForm::beDVDFolderPathExit(TObject*) {
    FDVDFolderPath = beDVDFolderPath->GetText();
    if (!WideDirectoryExists(FDVDFolderPath) && !WideForceDirectories(FDVDFolderPath)) {
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_CreateFolder_Error"), 7);
        beDVDFolderPath->SetFocus();
        return;
    }
    ShowSpaceTexts(nullptr, lblDVDFolderAvailableSpace);
}

void TDVDCreateForm::btnDVDFolderPathOpenClick(TObject*) {
    const std::string folder = beDVDFolderPath->GetText();
    if (!WideDirectoryExists(folder) && !WideForceDirectories(folder)) {
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_CreateFolder_Error"), 7);
        beDVDFolderPath->SetText(GetUserDataPath("Output"));
        return;
    }
    ShellOpen(folder);
}

bool TDVDCreateForm::SelectISOFile() {
    TSaveDialog dialog(this);
    dialog.Title = GetLangString("INF_Select_TargetISOImage");
    dialog.Filter = "ISO File(*.iso)|*.iso";
    dialog.DefaultExt = "iso";
    dialog.FileName = FISOFilePath;
    dialog.Options = {ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofPathMustExist, ofEnableSizing};
    if (!dialog.Execute()) return false;
    FISOFilePath = dialog.FileName;
    beISOFilePath->SetText(FISOFilePath);
    ShowSpaceTexts(nullptr, lblISOAvailableSpace);
    return true;
}

void TDVDCreateForm::beISOFilePathButtonClick(TObject*) {
    SelectISOFile();
}

void TDVDCreateForm::beISOFilePathExit(TObject*) {
    FISOFilePath = beISOFilePath->GetText();
    if (!HasISOSuffix(FISOFilePath)) {
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_invalidesuffix"), 7);
        beISOFilePath->SetFocus();
        return;
    }
    const std::string folder = WideExtractFileDir(FISOFilePath);
    if (!folder.empty() && !WideDirectoryExists(folder) && !WideForceDirectories(folder)) {
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_CreateFolder_Error"), 7);
        beISOFilePath->SetFocus();
        return;
    }
    ShowSpaceTexts(nullptr, lblISOAvailableSpace);
}

void TDVDCreateForm::btnISOPathOpenClick(TObject*) {
    const std::string folder = WideExtractFileDir(beISOFilePath->GetText());
    if (!folder.empty() && WideDirectoryExists(folder)) ShellOpen(folder);
}

// ---- size ----------------------------------------------------------------------------------------

double TDVDCreateForm::GetTitleSeconds() const {
    if (!FTaskMgr) return 0;
    double s = 0;
    for (TMediaTask* t : *FTaskMgr->Tasks())
        s += TaskSeconds(t);
    return s;
}

double TDVDCreateForm::GetMenuSeconds() const {
    if (!TemplateHasMenu()) return 0;
    std::vector<int> kinds;
    for (dvd::TDVDMenuPage* p : FPageMgr->Pages())
        kinds.push_back(p->Kind);
    return DVDMenuSeconds(kinds, FMenuDuration, true);
}

double TDVDCreateForm::EstimateSizeMB() {
    return DVDEstimateSizeMB(GetMenuSeconds(), GetTitleSeconds(), GetQuality());
}

int64_t TDVDCreateForm::GetAvailableSpaceMB() {
    switch (GetOutputTarget()) {
    case otDisc:
        return DVDDiscCapacityMB(GetDVDType());
    case otISOImage:
        return GetDiskFreeMB(FISOFilePath);
    case otDVDFolder:
        return GetDiskFreeMB(FDVDFolderPath);
    default:
        return 0;
    }
}

int64_t TDVDCreateForm::GetCapacityBytes() const {
    return DVDCapacityBytes(cmbDVDType ? cmbDVDType->ItemIndex() : -1);
}

bool TDVDCreateForm::pbTargetSizeDrawTick(TFSVideoTrackBar* Sender, const TPoint& Location, int, int Index) {
    if (!Sender) return true;
    TCanvas* canvas = Sender->Canvas();
    canvas->Pen()->SetColor(Sender->TickColor());
    canvas->MoveTo(Location.X, Location.Y);
    canvas->LineTo(Location.X, Location.Y + 5);
    const int64_t capacity = GetCapacityBytes();
    const int range = Sender->Max() - Sender->Min();
    if (capacity >= 0 && range > 0) {
        const auto bytes =
            static_cast<uint64_t>(static_cast<double>(capacity) * (Index - Sender->Min()) / range);
        const std::string text = FormatByteSize1(bytes);
        canvas->Font()->Assign(Sender->Font());
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextOut(Location.X - canvas->TextWidth(text) / 2, Location.Y + 6, text);
    }
    return false; // drawn here: no standard line
}

bool TDVDCreateForm::IsOverCapacity() const {
    return DVDIsOverCapacity(GetOutputTarget(), GetDVDType(), vtbDVDSize ? vtbDVDSize->Position() : 0);
}

void TDVDCreateForm::SetRowState(TFSListItem* Row, const std::string& Text) {
    if (!Row) return;
    while (Row->SubItems()->Count() <= StateColumn)
        Row->SubItems()->Add("");
    Row->SubItems()->Put(StateColumn, Text);
}

void TDVDCreateForm::lvEncodeListAdvancedCustomDrawItem(TFSCustomListView* Sender, TFSListItem* Item,
                                                        TCustomDrawState, TCustomDrawStage Stage,
                                                        bool& DefaultDraw) {
    DefaultDraw = true;
    if (Stage != cdPrePaint || !Item) return;
    Sender->Canvas()->Brush()->SetColor(Item->GetIndex() % 2 == 0 ? EvenRowColor : OddRowColor);
}

// ---- messages and closing ------------------------------------------------------------------------

void TDVDCreateForm::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SYSCOMMAND:
        if ((Message.WParam & 0xFFF0) == SC_MINIMIZE) {
            // This window stays; the program goes to the task bar through its main window.
            if (Application) MinimizeThroughMainForm(Application->MainForm());
            return;
        }
        break;
    case WM_TIMER:
        TSkinForm::WndProc(Message);
        if (Message.WParam == EraseTimerId) EraseTimerTick();
        return;
    case WM_DEVICECHANGE:
        TSkinForm::WndProc(Message);
        if (FWaitingForDisc && Message.WParam == shell::DBT_DEVICEARRIVAL) {
            FWaitingForDisc = false;
            FDiscErased = false;
            StartBurnOutput();
        }
        return;
    case WM_DVDSTARTBUILD:
        BuildDVD();
        return;
    case WM_DVDREPORTFAILURE:
        ShowMsgBoxText(FFailReason, 0);
        return;
    case WM_ACTIVATEAPP:
        TSkinForm::WndProc(Message);
        if (Message.WParam && Application && Application->MainForm() && Application->MainForm() != this)
            EnableWindow(Application->MainForm()->Handle(), FALSE);
        return;
    case WM_SHOWWINDOW:
        TSkinForm::WndProc(Message);
        if (Message.WParam && HandleAllocated()) SetActiveWindow(Handle());
        return;
    default:
        break;
    }
    TSkinForm::WndProc(Message);
}

void TDVDCreateForm::SkinFormCloseQuery(TObject*, bool& CanClose) {
    if (!FCloseAllowed) {
        ShowMsgBoxText(GetLangString("INF_CancelBurn"), 0);
        CanClose = false;
        return;
    }
    if (!FEncodeIdle) {
        if (FEncodeList) FEncodeList->PauseAllTasks();
        if (ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_CancelEncode"), 3) != mrYes) {
            if (FEncodeList) FEncodeList->ResumeAllTasks();
            CanClose = false;
            return;
        }
        if (FEncodeList) FEncodeList->AbortAllTasks();
        FCancelling = true;
        // A build in progress stops at its next progress report and closes the window then.
        if (FBuilding) {
            CanClose = false;
            return;
        }
        FBurnTask.reset(); // a running image stops and its partial file goes
        RemovePartialOutput();
    }
    CanClose = true;
}
