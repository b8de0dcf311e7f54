#include "workspace/mainwin/MainForm.h"

#include <cstdio>

#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSImage.h"
#include "controls/FSLabel.h"
#include "controls/FSPanel.h"
#include "controls/FSSkinButton.h"
#include "controls/FSSkinImage.h"
#include "controls/FSToolBar.h"
#include "controls/FSTrackBar.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "controls/SkinImageList.h"
#include "engine/MediaTaskPro.h"
#include "engine/VTSAnalysis.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "skin/GPGraphic.h"
#include "vcl/Application.h"
#include "vcl/Edits.h"
#include "vcl/Label.h"
#include "win/WinApi.h"
#include "workspace/options/UpdateMainForm.h"
#include "workspace/preview/MediaPlayView.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/small/About.h"
#include "workspace/small/Properties.h"
#include "workspace/start/Splash.h"
#include "workspace/tasks/TaskListItem.h"

using workspace::TMediaPlayerView;

TMainForm* MainForm = nullptr;

VC_PUBLISH(TMainForm) {
    using T = TMainForm;
    P.Field("tbMenuList", &T::tbMenuList);
    P.Field("ImgGif", &T::ImgGif);
    P.Field("lblChart", &T::lblChart);
    P.Field("btnShareNow", &T::btnShareNow);
    P.Field("btnShare", &T::btnShare);
    P.Field("btnHelp", &T::btnHelp);
    P.Field("btnOption", &T::btnOption);
    P.Field("btnDVDBurn", &T::btnDVDBurn);
    P.Field("btnCopyDevice", &T::btnCopyDevice);
    P.Field("btnAddVideo", &T::btnAddVideo);
    P.Field("btnAddDVD", &T::btnAddDVD);
    P.Field("btnloadMenu", &T::btnloadMenu);
    P.Field("btnEditTask", &T::btnEditTask);
    P.Field("btnClipTask", &T::btnClipTask);
    P.Field("btnMergeTask", &T::btnMergeTask);
    P.Field("btnMultiProfileTask", &T::btnMultiProfileTask);
    P.Field("lvFileList", &T::lvFileList);
    P.Field("CheckAllTaskBox", &T::CheckAllTaskBox);
    P.Field("FimgGettingStart", &T::FimgGettingStart);
    P.Field("edtOutFileName", &T::edtOutFileName);
    P.Field("ilView", &T::ilView);
    P.Field("lblPreviewTitle", &T::lblPreviewTitle);
    P.Field("PlayPanel", &T::PlayPanel);
    P.Field("FImgPlayView", &T::FImgPlayView);
    P.Field("pnlFullScreen", &T::pnlFullScreen);
    P.Field("CtlPanel", &T::CtlPanel);
    P.Field("btnCtlPlay", &T::btnCtlPlay);
    P.Field("btnCtlStop", &T::btnCtlStop);
    P.Field("btnPlayPrev", &T::btnPlayPrev);
    P.Field("btnPlayNext", &T::btnPlayNext);
    P.Field("vtbCtlPlayer", &T::vtbCtlPlayer);
    P.Field("lblCtlProgInfo", &T::lblCtlProgInfo);
    P.Field("btnCtlVolume", &T::btnCtlVolume);
    P.Field("tbCtlVolume", &T::tbCtlVolume);
    P.Field("btnExitFullScreen", &T::btnExitFullScreen);
    P.Field("vtbPlayer", &T::vtbPlayer);
    P.Field("btnPlay", &T::btnPlay);
    P.Field("btnStop", &T::btnStop);
    P.Field("btnPrevious", &T::btnPrevious);
    P.Field("btnNext", &T::btnNext);
    P.Field("btnSnapshot", &T::btnSnapshot);
    P.Field("btnLoadSnap", &T::btnLoadSnap);
    P.Field("lblProgInfo", &T::lblProgInfo);
    P.Field("btnVolume", &T::btnVolume);
    P.Field("tbVolume", &T::tbVolume);
    P.Field("lblSubTitle", &T::lblSubTitle);
    P.Field("cbSubTitle", &T::cbSubTitle);
    P.Field("lblAudioTrack", &T::lblAudioTrack);
    P.Field("cbAudioTrack", &T::cbAudioTrack);
    P.Field("lblProfile", &T::lblProfile);
    P.Field("cbProfile", &T::cbProfile);
    P.Field("btnSettings", &T::btnSettings);
    P.Field("cbFormatApplyToAll", &T::cbFormatApplyToAll);
    P.Field("cbMergerAll", &T::cbMergerAll);
    P.Field("lblOutputDir", &T::lblOutputDir);
    P.Field("cbOutputDir", &T::cbOutputDir);
    P.Field("btnBrowse", &T::btnBrowse);
    P.Field("btnFindTarget", &T::btnFindTarget);
    P.Field("btnStart", &T::btnStart);
    P.Field("DVDMainMenu", &T::DVDMainMenu);
    P.Field("MenuFile", &T::MenuFile);
    P.Field("mniLoadFolder", &T::mniLoadFolder);
    P.Field("mniLoadRom", &T::mniLoadRom);
    P.Field("mniLoadISO", &T::mniLoadISO);
    P.Field("mniLoadIFO", &T::mniLoadIFO);
    P.Field("mniParseDVD", &T::mniParseDVD);
    P.Field("N1", &T::N1);
    P.Field("mniAddFiles", &T::mniAddFiles);
    P.Field("mniAddVideoFolder", &T::mniAddVideoFolder);
    P.Field("mniAddDirectShowFiles", &T::mniAddDirectShowFiles);
    P.Field("N2", &T::N2);
    P.Field("mniFileProperty", &T::mniFileProperty);
    P.Field("N3", &T::N3);
    P.Field("mniStartConv", &T::mniStartConv);
    P.Field("N4", &T::N4);
    P.Field("mniExit", &T::mniExit);
    P.Field("MenuEdit", &T::MenuEdit);
    P.Field("mniRemove", &T::mniRemove);
    P.Field("mniClear", &T::mniClear);
    P.Field("mniRename", &T::mniRename);
    P.Field("N5", &T::N5);
    P.Field("mniMoveUp", &T::mniMoveUp);
    P.Field("mniMoveDown", &T::mniMoveDown);
    P.Field("N6", &T::N6);
    P.Field("mniShowChapters", &T::mniShowChapters);
    P.Field("N7", &T::N7);
    P.Field("mniEffectTask", &T::mniEffectTask);
    P.Field("mniClipTask", &T::mniClipTask);
    P.Field("mniMultiProfileTask", &T::mniMultiProfileTask);
    P.Field("mniMergeTask", &T::mniMergeTask);
    P.Field("N16", &T::N16);
    P.Field("mniFormatApplyToAll", &T::mniFormatApplyToAll);
    P.Field("MenuTool", &T::MenuTool);
    P.Field("mniOption", &T::mniOption);
    P.Field("mniCustomFormats", &T::mniCustomFormats);
    P.Field("Menu_Help", &T::Menu_Help);
    P.Field("mniHelpContent", &T::mniHelpContent);
    P.Field("N8", &T::N8);
    P.Field("mniSupport", &T::mniSupport);
    P.Field("mniProducePage", &T::mniProducePage);
    P.Field("N9", &T::N9);
    P.Field("mniShare", &T::mniShare);
    P.Field("N10", &T::N10);
    P.Field("mniUpdate", &T::mniUpdate);
    P.Field("N12", &T::N12);
    P.Field("mniAbout", &T::mniAbout);
    P.Field("pmFileList", &T::pmFileList);
    P.Field("miAddDVDFolder", &T::miAddDVDFolder);
    P.Field("miAddFiles", &T::miAddFiles);
    P.Field("N13", &T::N13);
    P.Field("miRemove", &T::miRemove);
    P.Field("miClearAll", &T::miClearAll);
    P.Field("miReName", &T::miReName);
    P.Field("N14", &T::N14);
    P.Field("miMoveUp", &T::miMoveUp);
    P.Field("miMoveDown", &T::miMoveDown);
    P.Field("N15", &T::N15);
    P.Field("miEffectTask", &T::miEffectTask);
    P.Field("miClipTask", &T::miClipTask);
    P.Field("miMultiProfileTask", &T::miMultiProfileTask);
    P.Field("miMergeTask", &T::miMergeTask);
    P.Field("miAudioTrack", &T::miAudioTrack);
    P.Field("N11", &T::N11);
    P.Field("miFormatAppleToAll", &T::miFormatAppleToAll);
    P.Field("N17", &T::N17);
    P.Field("miFileProperty", &T::miFileProperty);
    P.Field("pmPlay", &T::pmPlay);
    P.Field("miFullScreen", &T::miFullScreen);
    P.Field("miExitFullScreen", &T::miExitFullScreen);
    P.Field("N21", &T::N21);
    P.Field("miDeinterlacing", &T::miDeinterlacing);
    P.Field("miInterlaceNone", &T::miInterlaceNone);
    P.Field("miRepeatOdd", &T::miRepeatOdd);
    P.Field("miRepeatEven", &T::miRepeatEven);
    P.Field("miOddInterpolate", &T::miOddInterpolate);
    P.Field("miEvenInterpolate", &T::miEvenInterpolate);
    P.Field("pmHelp", &T::pmHelp);
    P.Field("miContent", &T::miContent);
    P.Field("N18", &T::N18);
    P.Field("miSupport", &T::miSupport);
    P.Field("miProducePage", &T::miProducePage);
    P.Field("N19", &T::N19);
    P.Field("miUpdate", &T::miUpdate);
    P.Field("N20", &T::N20);
    P.Field("miAbout", &T::miAbout);
    P.Field("pmLoadSnap", &T::pmLoadSnap);
    P.Field("miSnapshot", &T::miSnapshot);
    P.Field("miOpenSnapshot", &T::miOpenSnapshot);
    P.Field("miSetSnapshot", &T::miSetSnapshot);
    P.Field("miSnapFormat", &T::miSnapFormat);
    P.Field("miJPEGFormat", &T::miJPEGFormat);
    P.Field("miBMPFormat", &T::miBMPFormat);
    P.Method<&T::CheckAllTaskBoxClick>("CheckAllTaskBoxClick");
    P.Method<&T::CheckAllTaskBoxMouseMove>("CheckAllTaskBoxMouseMove");
    P.Method<&T::FormClose>("FormClose");
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::FormDestroy>("FormDestroy");
    P.Method<&T::FormKeyDown>("FormKeyDown");
    P.Method<&T::tbMenuListCustomDrawButton>("tbMenuListCustomDrawButton");
    P.Method<&T::FormShow>("FormShow");
    P.Method<&T::MenuEditClick>("MenuEditClick");
    P.Method<&T::MenuLoadDVD>("MenuLoadDVD");
    P.Method<&T::MenuLoadFolder>("MenuLoadFolder");
    P.Method<&T::MenuLoadIFO>("MenuLoadIFO");
    P.Method<&T::MenuLoadISO>("MenuLoadISO");
    P.Method<&T::MenuParseDVDFolder>("MenuParseDVDFolder");
    P.Method<&T::OpenProductPageWebUrl>("OpenProductPageWebUrl");
    P.Method<&T::OpenSupportWebUrl>("OpenSupportWebUrl");
    P.Method<&T::PlayPanelDblClick>("PlayPanelDblClick");
    P.Method<&T::PlayPanelKeyDown>("PlayPanelKeyDown");
    P.Method<&T::PlayPanelMouseDown>("PlayPanelMouseDown");
    P.Method<&T::PlayPanelMouseMove>("PlayPanelMouseMove");
    P.Method<&T::SkinFormCloseQuery>("SkinFormCloseQuery");
    P.Method<&T::SkinFormMouseMove>("SkinFormMouseMove");
    P.Method<&T::btnAddVideoClick>("btnAddVideoClick");
    P.Method<&T::btnBrowseClick>("btnBrowseClick");
    P.Method<&T::btnClearClick>("btnClearClick");
    P.Method<&T::btnClipTaskClick>("btnClipTaskClick");
    P.Method<&T::btnCopyDeviceClick>("btnCopyDeviceClick");
    P.Method<&T::btnCtlVolumeClick>("btnCtlVolumeClick");
    P.Method<&T::btnCtlVolumeMouseEnter>("btnCtlVolumeMouseEnter");
    P.Method<&T::btnDVDBurnClick>("btnDVDBurnClick");
    P.Method<&T::btnEditTaskClick>("btnEditTaskClick");
    P.Method<&T::btnFindTargetClick>("btnFindTargetClick");
    P.Method<&T::btnHelpClick>("btnHelpClick");
    P.Method<&T::btnLoadSnapMouseUp>("btnLoadSnapMouseUp");
    P.Method<&T::btnMergeTaskClick>("btnMergeTaskClick");
    P.Method<&T::btnMultiProfileTaskClick>("btnMultiProfileTaskClick");
    P.Method<&T::btnPlayClick>("btnPlayClick");
    P.Method<&T::btnPlayNextClick>("btnPlayNextClick");
    P.Method<&T::btnPlayPrevClick>("btnPlayPrevClick");
    P.Method<&T::btnRemoveClick>("btnRemoveClick");
    P.Method<&T::btnSettingsClick>("btnSettingsClick");
    P.Method<&T::btnShareClick>("btnShareClick");
    P.Method<&T::btnShareNowClick>("btnShareNowClick");
    P.Method<&T::btnSnapshotClick>("btnSnapshotClick");
    P.Method<&T::btnStartClick>("btnStartClick");
    P.Method<&T::btnStopClick>("btnStopClick");
    P.Method<&T::btnVolumeMouseEnter>("btnVolumeMouseEnter");
    P.Method<&T::btnloadMenuMouseDown>("btnloadMenuMouseDown");
    P.Method<&T::btnloadMenuMouseUp>("btnloadMenuMouseUp");
    P.Method<&T::cbAudioTrackSelect>("cbAudioTrackSelect");
    P.Method<&T::cbFormatApplyToAllClick>("cbFormatApplyToAllClick");
    P.Method<&T::cbOutputDirDropDown>("cbOutputDirDropDown");
    P.Method<&T::cbOutputDirSelect>("cbOutputDirSelect");
    P.Method<&T::cbProfileSelectItem>("cbProfileSelectItem");
    P.Method<&T::cbSubTitleSelect>("cbSubTitleSelect");
    P.Method<&T::edtOutFileNameEnter>("edtOutFileNameEnter");
    P.Method<&T::edtOutFileNameExit>("edtOutFileNameExit");
    P.Method<&T::lblChartClick>("lblChartClick");
    P.Method<&T::miAboutClick>("miAboutClick");
    P.Method<&T::miAddFilesClick>("miAddFilesClick");
    P.Method<&T::miBMPFormatClick>("miBMPFormatClick");
    P.Method<&T::miContentClick>("miContentClick");
    P.Method<&T::miEvenInterpolateClick>("miEvenInterpolateClick");
    P.Method<&T::miExitFullScreenClick>("miExitFullScreenClick");
    P.Method<&T::miFullScreenClick>("miFullScreenClick");
    P.Method<&T::miJPEGFormatClick>("miJPEGFormatClick");
    P.Method<&T::miOpenSnapshotClick>("miOpenSnapshotClick");
    P.Method<&T::miProducePageClick>("miProducePageClick");
    P.Method<&T::miReNameClick>("miReNameClick");
    P.Method<&T::miSetSnapshotClick>("miSetSnapshotClick");
    P.Method<&T::miSupportClick>("miSupportClick");
    P.Method<&T::mniAboutClick>("mniAboutClick");
    P.Method<&T::mniAddDirectShowFilesClick>("mniAddDirectShowFilesClick");
    P.Method<&T::mniAddFilesClick>("mniAddFilesClick");
    P.Method<&T::mniAddVideoFolderClick>("mniAddVideoFolderClick");
    P.Method<&T::mniCustomFormatsClick>("mniCustomFormatsClick");
    P.Method<&T::mniExitClick>("mniExitClick");
    P.Method<&T::mniFilePropertyClick>("mniFilePropertyClick");
    P.Method<&T::mniHelpContentClick>("mniHelpContentClick");
    P.Method<&T::mniMoveDownClick>("mniMoveDownClick");
    P.Method<&T::mniMoveUpClick>("mniMoveUpClick");
    P.Method<&T::mniOptionClick>("mniOptionClick");
    P.Method<&T::mniRemoveClick>("mniRemoveClick");
    // Not bound by the built-in form; a form file beside the program may bind them.
    P.Method<&T::mniEffectApplytoAllClick>("mniEffectApplytoAllClick");
    P.Method<&T::mniWatermarkApplyToAllClick>("mniWatermarkApplyToAllClick");
    P.Method<&T::mniRenameClick>("mniRenameClick");
    P.Method<&T::mniShareClick>("mniShareClick");
    P.Method<&T::mniShowChaptersClick>("mniShowChaptersClick");
    P.Method<&T::mniUpdateClick>("mniUpdateClick");
    P.Method<&T::pmFileListPopup>("pmFileListPopup");
    P.Method<&T::pmPlayPopup>("pmPlayPopup");
    P.Method<&T::tbCtlVolumeChange>("tbCtlVolumeChange");
    P.Method<&T::tbVolumeChange>("tbVolumeChange");
    P.Method<&T::vtbPlayerChange>("vtbPlayerChange");
    P.Method<&T::vtbPlayerChanging>("vtbPlayerChanging");
    P.Method<&T::vtbPlayerTrackButtonDown>("vtbPlayerTrackButtonDown");
    P.Method<&T::miIPodClick>("miIPodClick");
    P.Method<&T::miPSPClick>("miPSPClick");
}

namespace {
// The pages this program opens itself.
constexpr const char* OnlineHelpPage = "https://videoconverter.example.org/help/";
constexpr const char* SharePage = "https://videoconverter.example.org/share/";
constexpr const char* ProductRatingPage = "https://videoconverter.example.org/rate/";
constexpr const char* ComparisonPage = "https://videoconverter.example.org/compare/";
// The task list on the light skin: white rows parted by a faint line.
constexpr TColor TaskListColor = static_cast<TColor>(0x00FFFFFF);
// The editor takes more than a name may hold, so that a longer name is refused with the reason
// rather than cut without a word.
constexpr int OutFileNameMaxLength = 255;
constexpr int ChooserFieldHeight = 20;
constexpr const char* DeviceHelperProcess = "Duziva.exe";
} // namespace

TMainForm::TMainForm(TComponent* AOwner) : TSkinForm(AOwner) {
    SetTaskIcon(true);
    if (Application) Application->OnException = MakeEvent<&TMainForm::AppException>(this);
    FDriveMenu = new TPopupMenu(this);
    FTaskMgr = std::make_unique<engine::TMediaTaskMgr>();
    FProducedFiles = std::make_unique<TStringList>();
    FIFOList = std::make_unique<TStringList>();
    FVTSAnalysis = std::make_unique<engine::TVTSAnalysis>();
}

TMainForm::~TMainForm() {
    FDeviceMgr = nullptr;
    StopPreview();
    if (FClosing && FTaskMgr) FTaskMgr->Tasks()->Clear();
    if (lvFileList) lvFileList->Items()->Clear();
    ReleasePreviewObjects();
    FTaskMgr.reset();
    delete FDriveMenu;
    FDriveMenu = nullptr;
    FProducedFiles.reset();
    // The format edit and the start picture go ahead of the other components.
    delete cbProfile;
    cbProfile = nullptr;
    delete FimgGettingStart;
    FimgGettingStart = nullptr;
    KillProcessByName(DeviceHelperProcess);
    EndTitleSetAnalysis();
    FVTSAnalysis.reset();
    FIFOList.reset();
    if (MainForm == this) MainForm = nullptr;
    if (Application && Application->OnException == MakeEvent<&TMainForm::AppException>(this))
        Application->OnException = {};
}

void TMainForm::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    Params.ExStyle |= WS_EX_ACCEPTFILES;
}

void TMainForm::FormCreate(TObject*) {
    LoadGifBanner(GetAppFileName("Skin/Default/GIF.gif"), ImgGif);
    if (!TranslateForm(this)) {
        CapturePreviewTitle();
        ApplyCaptions();
        // Without a language no WM_LANGUAGECHANGED comes to attach the menu bar.
        AttachMenuBar();
    }
    BindChooserEvents();
    InitControls();
    ConfigureFeatures();
    FitChooserHeights();
}

void TMainForm::FitChooserHeights() {
    // The skin's edits and drop-downs stand 26 pixels high, beside 28-pixel buttons.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* box = dynamic_cast<TFSComboBox*>(Components(i))) {
            HWND h = box->Handle();
            SendMessage(h, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ChooserFieldHeight);
            // The window takes its fixed height again when it is sized.
            SetWindowPos(h, nullptr, 0, 0, box->Width(), ChooserFieldHeight + 6,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
}

void TMainForm::BindChooserEvents() {
    // The skinned combo boxes publish no events, so the form file cannot bind these.
    if (cbSubTitle) cbSubTitle->OnSelect = MakeEvent<&TMainForm::cbSubTitleSelect>(this);
    if (cbAudioTrack) cbAudioTrack->OnSelect = MakeEvent<&TMainForm::cbAudioTrackSelect>(this);
    if (cbOutputDir) {
        cbOutputDir->OnDropDown = MakeEvent<&TMainForm::cbOutputDirDropDown>(this);
        cbOutputDir->OnSelect = MakeEvent<&TMainForm::cbOutputDirSelect>(this);
    }
}

void TMainForm::FormShow(TObject*) {
    if (FFirstShown) return;
    FFirstShown = true;
    SetTimer(Handle(), tmrSplashClose, 500, nullptr);
}

void TMainForm::FormClose(TObject*, TCloseAction&) {
    ClosePreviewForExit();
}

void TMainForm::SkinFormCloseQuery(TObject*, bool& CanClose) {
    CanClose = true;
    FClosing = true;
}

void TMainForm::FormDestroy(TObject*) {
    try {
        SaveOutputSettings();
    } catch (...) {
        if (Application) Application->HandleException(this, std::current_exception());
    }
}

// The menu bar's buttons in the window's own colours: black captions on the skin, and the
// button under the pointer filled light grey in a blue frame.
void TMainForm::tbMenuListCustomDrawButton(TToolBar* Sender, TToolButton* Button, TCustomDrawState State,
                                           bool& DefaultDraw) {
    TCanvas* canvas = Sender->Canvas();
    const TRect r = Button->BoundsRect();
    if (State.Contains(cdsHot)) {
        canvas->Brush()->SetColor(static_cast<TColor>(0xD2CFCC));
        canvas->Pen()->SetColor(static_cast<TColor>(0xC66931));
        canvas->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(clBlack);
    canvas->TextOut(r.Left + 3, r.Top + 3, Button->Caption());
    DefaultDraw = false;
}

void TMainForm::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (!Shift.Empty()) return;
    switch (Key) {
    case VK_F1:
        mniHelpContentClick(this);
        break;
    case VK_F1 + 1: // F2
        if (lvFileList && lvFileList->Selected()) {
            mniRenameClick(this);
            Key = 0; // the list would start an edit of its own
        }
        break;
    case VK_ESCAPE:
        miExitFullScreenClick(this);
        break;
    case VK_DELETE:
        if (lvFileList && lvFileList->Focused() && !lvFileList->IsEditing()) RemoveSelected(nullptr);
        break;
    default:
        break;
    }
}

void TMainForm::AppException(TObject*, const Exception& E) {
    // The splash would hide the error display.
    CloseSplash();
    if (Application) Application->ShowException(E);
}

void TMainForm::LoadGifBanner(const std::string& FileName, TFSImage* Image) {
    if (!Image) return;
    Image->SetVisible(false);
    if (!WideFileExists(FileName)) return;
    try {
        TPicture picture;
        picture.LoadFromFile(FileName);
        if (!picture.Graphic() || picture.Graphic()->Empty()) return;
        Image->SetBounds(Image->Left(), Image->Top(), picture.Width(), picture.Height());
        Image->Picture()->Assign(&picture);
        // The banner plays its frames.
        if (auto* gif = dynamic_cast<TGPGraphic*>(Image->Picture()->Graphic())) gif->SetAnimate(true);
        Image->SetVisible(true);
    } catch (const Exception&) {
        // A broken banner leaves the image hidden.
        Image->SetVisible(false);
    }
}

void TMainForm::CapturePreviewTitle() {
    if (!lblPreviewTitle) return;
    FPreviewTitleTemplate = lblPreviewTitle->Caption();
    ShowPreviewTitle({});
}

void TMainForm::ApplyCaptions() {
    RefreshPlayCaption();
    ApplyPickerCaptions();
    SetCaption(MainConfig.ReadString("System", "FullName", ""));
    if (btnMultiProfileTask)
        btnMultiProfileTask->SetCaption(GetLangStringDef("INF_MultiProfileTask", "Add Profile"));
    if (btnMergeTask) btnMergeTask->SetCaption(GetLangStringDef("INF_MergeTask", "Merge"));
    if (btnClipTask) btnClipTask->SetCaption(GetLangStringDef("INF_ClipTask", "Trim"));
    if (btnEditTask) btnEditTask->SetCaption(GetLangStringDef("INF_EditTask", "Effect"));
    RetitleOutputDirClearRow();
}

void TMainForm::InitControls() {
    if (FimgGettingStart) FimgGettingStart->SetSkin("GettingStart", 0);
    if (lvFileList) lvFileList->SetVisible(false);
    if (FimgGettingStart) FimgGettingStart->SetVisible(true);
    InitTaskList();
    InitProfilePicker();
    InitOutputControls();
    UpdateControlsState(TStateRefresh::Full);
    const bool updates = GetUpdateFlag();
    if (mniUpdate) mniUpdate->SetVisible(updates);
    if (miUpdate) miUpdate->SetVisible(updates);
    FShowChapters = false;
    if (lblProgInfo) lblProgInfo->SetCaption("00:00:00/00:00:00");
    if (lblCtlProgInfo) lblCtlProgInfo->SetCaption("00:00:00/00:00:00");
    if (FimgGettingStart) FimgGettingStart->SetVisible(true);
    FFullScreen = false;
    if (btnPrevious) btnPrevious->SetEnabled(false);
    if (btnNext) btnNext->SetEnabled(false);
    const std::string volumeHint = GetLangStringDef("INF_CloseVolume", "Mute");
    if (btnVolume) btnVolume->SetHint(volumeHint);
    if (btnCtlVolume) btnCtlVolume->SetHint(volumeHint);
    const bool bmp = SameText(MainConfig.ReadString("System", "SnapshotFormat", "jpg"), "bmp");
    if (miBMPFormat) miBMPFormat->SetChecked(bmp);
    if (miJPEGFormat) miJPEGFormat->SetChecked(!bmp);
    if (edtOutFileName) edtOutFileName->SetMaxLength(OutFileNameMaxLength);
    if (lvFileList) {
        lvFileList->SetColor(TaskListColor);
        lvFileList->SetLinesColor(TaskListLinesColor);
        lvFileList->SetLinesWidth(1);
    }
    if (FImgPlayView) FImgPlayView->SetVisible(false);
}

void TMainForm::ConfigureFeatures() {
    for (TControl* c : std::initializer_list<TControl*>{btnPrevious, btnNext, btnAddDVD, btnloadMenu, btnHelp,
                                                        btnMultiProfileTask, btnMergeTask, btnOption,
                                                        lblSubTitle, cbSubTitle, lblAudioTrack, cbAudioTrack})
        if (c) c->SetVisible(false);
    // Copying to a device and burning a DVD work here: their buttons are offered.
    if (btnCopyDevice) btnCopyDevice->SetVisible(true);
    if (btnDVDBurn) btnDVDBurn->SetVisible(true);
    for (TMenuItem* m : {mniLoadFolder, mniParseDVD, mniLoadRom, mniLoadIFO, mniLoadISO, miAddDVDFolder,
                         mniShowChapters, mniMultiProfileTask, miMultiProfileTask, mniMergeTask, miMergeTask,
                         mniFormatApplyToAll, miFormatAppleToAll, N11, N16})
        if (m) m->SetVisible(false);
    if (cbFormatApplyToAll) {
        cbFormatApplyToAll->SetVisible(true);
        cbFormatApplyToAll->SetChecked(true);
    }
    if (cbMergerAll) {
        cbMergerAll->SetVisible(true);
        cbMergerAll->SetChecked(false);
    }
    SetBorderStyle(bsSingle);
    if (btnMultiProfileTask)
        btnMultiProfileTask->SetCaption(GetLangStringDef("INF_MultiProfileTask", "Add Profile"));
    if (btnMergeTask) btnMergeTask->SetCaption(GetLangStringDef("INF_MergeTask", "Merge"));
    if (btnClipTask) btnClipTask->SetCaption(GetLangStringDef("INF_ClipTask", "Trim"));
    if (btnEditTask) btnEditTask->SetCaption(GetLangStringDef("INF_EditTask", "Effect"));
}

void TMainForm::SetStateTimer(bool Start) {
    if (!HandleAllocated()) return;
    if (Start)
        SetTimer(Handle(), tmrControlsState, 1, nullptr);
    else
        KillTimer(Handle(), tmrControlsState);
}

// ---- Messages -------------------------------------------------------------------------------------

void TMainForm::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_TIMER:
        WMTimer(Message);
        return;
    case WM_DESTROY:
        KillTimer(Handle(), tmrControlsState);
        break;
    case WM_DROPFILES:
        WMDropFiles(Message);
        return;
    case WM_DEVICECHANGE:
        Message.Result = 0;
        return;
    case WM_LANGUAGECHANGED:
        inherited::WndProc(Message);
        LanguageChanged();
        return;
    case WM_TRANSLATECONTROL:
        TranslateControl(Message);
        return;
    case WM_VTSANALYSISDONE:
        WMVTSAnalysisDone(Message);
        return;
    case WM_SYSCOMMAND:
        // The menu bar is a tool bar: the menu key and Alt with a menu's letter open its menus.
        if ((Message.WParam & 0xFFF0) == SC_KEYMENU && Message.LParam != ' ' && tbMenuList &&
            tbMenuList->HandleAllocated()) {
            Message.Result = tbMenuList->Perform(WM_SYSCOMMAND, Message.WParam, Message.LParam);
            return;
        }
        break;
    case WM_RENAMESELECTED:
        if (mniRename && mniRename->Enabled()) mniRenameClick(this);
        return;
    case WM_TYPEDNAMEREFUSED:
        ShowMsgBox(GetLangString("Info_Title"),
                   TypedNameRefusal(static_cast<TTypedNameCheck>(Message.WParam)), 0);
        return;
    default:
        break;
    }
    inherited::WndProc(Message);
}

void TMainForm::WMTimer(TMessage& Message) {
    inherited::WndProc(Message);
    switch (Message.WParam) {
    case tmrControlsState:
        KillTimer(Handle(), tmrControlsState);
        UpdateControlsState(TStateRefresh::Full);
        break;
    case tmrSplashClose:
        KillTimer(Handle(), tmrSplashClose);
        CloseSplash();
        ApplyCaptions();
        if (GetUpdateFlag()) SetTimer(Handle(), tmrUpdateCheck, 2000, nullptr);
        break;
    case tmrUpdateCheck:
        KillTimer(Handle(), tmrUpdateCheck);
        if (GetUpdateFlag()) StartScheduledUpdateCheck();
        break;
    case tmrListClick:
        KillTimer(Handle(), tmrListClick);
        if (FDoubleClicked) PlaySelected();
        FDoubleClicked = false;
        break;
    case tmrDVDParsing:
        DVDParsingTick();
        break;
    case tmrFullScreenPanel:
        FullScreenPanelTick();
        break;
    default:
        break;
    }
}

void TMainForm::LanguageChanged() {
    CapturePreviewTitle();
    ApplyCaptions();
    if (btnDVDBurn) btnDVDBurn->SetCaption("");
    if (btnCopyDevice) btnCopyDevice->SetCaption("");
    AttachMenuBar();
    // A new font sets the drop-downs' height back.
    FitChooserHeights();
    RetitleGroupRows();
    TitleTaskColumns();
}

void TMainForm::AttachMenuBar() {
    // The form file does not attach the menu bar; attaching it again shows the translated menu.
    if (!tbMenuList) return;
    tbMenuList->SetMenu(nullptr);
    tbMenuList->SetMenu(DVDMainMenu);
}

void TMainForm::TranslateControl(TMessage& Message) {
    inherited::WndProc(Message);
    auto* object = reinterpret_cast<TPersistent*>(Message.WParam);
    if (!btnPlay || object != static_cast<TPersistent*>(btnPlay)) return;
    // The play button reads as pause while the preview plays. Only this button is taken over:
    // answering every object would keep the language file from the rest of the window.
    // The preview sets the button's face for playing and pausing; the entry gives its texts.
    const TSkinName face = btnPlay->SkinName();
    TranslateComponentAs(btnPlay, IsPlaying() ? "btnPause" : "btnPlay");
    // A language without an entry for the pause face still says what a press does.
    if (IsPlaying() && btnPlay->Hint() == "Play") btnPlay->SetHint(GetLangStringDef("INF_Pause", "Pause"));
    btnPlay->SetSkinName(face);
    if (btnCtlPlay) btnCtlPlay->SetHint(btnPlay->Hint());
    Message.Result = 1;
}

// ---- Menus, tools and links -----------------------------------------------------------------------

void TMainForm::mniExitClick(TObject*) {
    Close();
}

void TMainForm::MenuEditClick(TObject*) {
    UpdateMenusState();
    UpdateMoveItems();
}

void TMainForm::pmFileListPopup(TObject*) {
    FDragAllowed = false;
    UpdateMenusState();
    UpdateMoveItems();
    RebuildAudioTrackMenu();
}

void TMainForm::btnHelpClick(TObject*) {
    if (!btnHelp || !pmHelp) return;
    TPoint p = btnHelp->ClientToScreen(TPoint{0, btnHelp->Height()});
    pmHelp->Popup(p.X, p.Y);
}

void TMainForm::miContentClick(TObject*) {
    ShowHelpFile();
}

void TMainForm::mniHelpContentClick(TObject*) {
    OpenWebPage(OnlineHelpPage);
}

void TMainForm::OpenSupportWebUrl(TObject*) {
    OpenWebPage(ReadScrambledConfig("HTTP", "SupportPage"));
}

void TMainForm::miSupportClick(TObject* Sender) {
    OpenSupportWebUrl(Sender);
}

void TMainForm::OpenProductPageWebUrl(TObject*) {
    OpenWebPage(ReadScrambledConfig("HTTP", "HomePage"));
}

void TMainForm::miProducePageClick(TObject* Sender) {
    OpenProductPageWebUrl(Sender);
}

void TMainForm::btnShareClick(TObject*) {
    OpenWebPage(SharePage);
}

void TMainForm::mniShareClick(TObject* Sender) {
    btnShareClick(Sender);
}

void TMainForm::miShareClick(TObject* Sender) {
    btnShareClick(Sender);
}

void TMainForm::btnShareNowClick(TObject*) {
    OpenWebPage(ProductRatingPage);
}

void TMainForm::lblChartClick(TObject*) {
    OpenWebPage(ComparisonPage);
}

void TMainForm::mniUpdateClick(TObject*) {
    if (!GetUpdateFlag()) return;
    CheckForUpdate(Application, TUpdateCheckMode::OnRequest, GetProductID(), GetProductVersion());
}

void TMainForm::mniAboutClick(TObject*) {
    std::unique_ptr<TAboutForm> about(CreateForm<TAboutForm>(this));
    about->ShowModal();
}
void TMainForm::miAboutClick(TObject* Sender) {
    mniAboutClick(Sender);
}
void TMainForm::mniFilePropertyClick(TObject*) {
    engine::TMediaTask* task = GetSelectedTask();
    if (!task) return;
    std::unique_ptr<TPropertiesForm> properties(CreateForm<TPropertiesForm>(this));
    ShowProperties(properties.get(), task);
    properties->ShowModal();
}
void TMainForm::mniCustomFormatsClick(TObject*) {
    OpenCustomFormats();
}
void TMainForm::ProfilePaneTAssociateSkinButtonClick(TObject*) {
    OpenCustomFormats();
}
void TMainForm::btnDVDBurnClick(TObject*) {
    OpenToolsWindow(1);
}
void TMainForm::btnCopyDeviceClick(TObject*) {
    OpenToolsWindow(2);
}
void TMainForm::miIPodClick(TObject*) {
    StartDeviceProgram("Sarnet.exe", "INF_Sarnet");
}

void TMainForm::miPSPClick(TObject*) {
    StartDeviceProgram("Tolvik.exe", "INF_Tolvik");
}

void TMainForm::StartDeviceProgram(const std::string& Program, const std::string& MissingText) {
    const std::string path = GetAppFileName(Program);
    if (!WideFileExists(path)) {
        ShowMsgBox(GetLangStringDef("Info_Title", "Information"), GetLangString(MissingText), 0);
        return;
    }
    WideShellExecute(0, "open", path, "/L" + MainConfig.ReadString("System", "DefLanguage", "ENU"), "", 1);
}

void TMainForm::ShowHelpFile() {
    // The language's own help file when it has one that exists, else the program's.
    const TLanguageItem* language = LanguageMgr()->Current();
    std::string help = language ? language->HelpFile() : std::string();
    if (help.empty() || !WideFileExists(help)) help = GetAppFileName("User Guide.chm");
    if (WideShellExecute(0, "open", help, "", "", 1) < 33) MessageBeep(0);
}

void TMainForm::OpenWebPage(const std::string& Address) {
    // Only web addresses go to the desktop's opener: a configured value never names a program.
    if (!StartsText("http://", Address) && !StartsText("https://", Address)) return;
    WideShellExecute(0, "open", Address, "", "", 5);
}
