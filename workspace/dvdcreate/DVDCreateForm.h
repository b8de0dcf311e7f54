#pragma once
// The DVD creation window: the titles of the tool window turned into a DVD in three steps on
// one page control: the menu (template, background picture, music, label and the preview in
// which the menu can be tried), the output settings (target, disc type, quality, TV system,
// aspect, paths, the size against the disc's room), and the list on which the titles are
// converted, the DVD is built and written to a folder, an ISO image or a disc.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FSClasses.h"
#include "rtl/OwnTempFile.h"
#include "skin/SkinForm.h"
#include "vcl/ListView.h"
#include "workspace/dvdcreate/DVDCreateRules.h"

namespace engine {
class TMediaTaskMgr;
class TMediaTask;
class TMediaPlayer;
class TVideoMediaProcessor;
class TMediaEncodeTask;
class TMediaParallelEncodeTaskList;
} // namespace engine
namespace dvd {
class TDVDMenuResMgr;
class TDVDMenuRes;
class TDVDMenuTask;
class TDVDMenuPageMgr;
class TDVDBuilderMgr;
class TDVDBuildEventSink;
class TBurnTask;
class TBurnEraseDisc;
class TDiagramItem;
} // namespace dvd
namespace workspace {
class TMediaPlayerView;
}
using dvd::TDiagramItem;
using workspace::TMediaPlayerView;
class TFSPageControl;
class TFSTabSheet;
class TFSTabControl;
class TFSPhotoView;
class TFSPanel;
class TFSEdit;
class TFSButton;
class TOptionsForm;
class TFSButtonEdit;
class TFSCheckBox;
class TFSComboBox;
class TFSRadioButton;
class TFSGroupBox;
class TFSLabel;
class TFSGaugeBar;
class TFSVideoTrackBar;
class TFSListView;
class TFSCustomListView;
class TFSListItem;
class TSkinImageList;
class TFont;

// Images of the conversion list (skin image list "ConvertIconList").
enum TDVDRowImage : int {
    riReady = 0,
    riConvertingFirst = 1,
    riConvertingLast = 4,
    riDone = 6,
    riError = 7,
    riBurnStage = 8,
    riISOStage = 9,
    riBuildStage = 10
};
// The stage rows after the titles.
enum class TDVDStageRow { Burn = 1, ISO = 2, Build = 3 };

inline constexpr UINT_PTR EraseTimerId = 10;
inline constexpr UINT EraseTimerPeriod = 6000;
inline constexpr int DVDCreateBackResult = 6; // the user went back to the tool window
// Posted to the window itself: every title is converted; a title failed.
inline constexpr UINT WM_DVDSTARTBUILD = WM_USER + 0x310;
inline constexpr UINT WM_DVDREPORTFAILURE = WM_USER + 0x311;

class TDVDCreateForm : public TSkinForm {
    VC_CLASS(TDVDCreateForm, TSkinForm)
public:
    // The options window reduced to its temporary-folder choice.
    static void CompactOptionsForm(TOptionsForm* Options);
    explicit TDVDCreateForm(TComponent* AOwner, engine::TMediaTaskMgr* TaskMgr = nullptr,
                            TSkinForm* ToolWindow = nullptr);
    ~TDVDCreateForm() override;

    // step 0
    TFSPageControl* pclDVDCreate = nullptr;
    TFSTabSheet* tstMenuEdit = nullptr;
    TFSTabSheet* tstDVDBurn = nullptr;
    TFSTabSheet* tstConverter = nullptr;
    TFSPhotoView* lvMenuTemplates = nullptr;
    TFSPanel* pnlback = nullptr;
    TMediaPlayerView* PlayPanel = nullptr;
    TFSTabControl* tclDVDMenuControl = nullptr;
    TFSEdit* edtMenuLabel = nullptr;
    TFSButton* btnMenuLabelFont = nullptr;
    TFSCheckBox* cbxBackPicture = nullptr;
    TFSButtonEdit* edtBackPicture = nullptr;
    TFSCheckBox* cbxBackMusic = nullptr;
    TFSButtonEdit* edtBackMusic = nullptr;
    TFSButton* btnPlay = nullptr;
    TFSLabel* lblTemplate = nullptr;
    TFSLabel* lblMenuLabel = nullptr;
    TFSLabel* lblMenuDownLoad = nullptr;
    // step 1
    TFSEdit* edtDVDLabel = nullptr;
    TFSComboBox* cmbDVDBurnType = nullptr;
    TFSComboBox* cmbDVDType = nullptr;
    TFSComboBox* cmbDVDBurnQuality = nullptr;
    TFSGroupBox* grbDVDOption = nullptr;
    TFSRadioButton* rdbTVNTSC = nullptr;
    TFSRadioButton* rdbTVPAL = nullptr;
    TFSRadioButton* rdbratio43 = nullptr;
    TFSRadioButton* rdbRatio169 = nullptr;
    TFSGroupBox* grbISO = nullptr;
    TFSButtonEdit* beISOFilePath = nullptr;
    TFSButton* btnISOPathOpen = nullptr;
    TFSLabel* lblRequiredISOSpace = nullptr;
    TFSLabel* lblISOAvailableSpace = nullptr;
    TFSGroupBox* grbDVDFolder = nullptr;
    TFSButtonEdit* beDVDFolderPath = nullptr;
    TFSButton* btnDVDFolderPathOpen = nullptr;
    TFSLabel* lblRequiredDVDFolderSpace = nullptr;
    TFSLabel* lblDVDFolderAvailableSpace = nullptr;
    TFSGaugeBar* vtbDVDSize = nullptr;
    TFSLabel* lblWarning = nullptr;
    // step 2
    TFSListView* lvEncodeList = nullptr;
    TFSCheckBox* cbOpenTarget = nullptr;
    TFSCheckBox* cbShutdown = nullptr;
    TFSLabel* lbTaskList = nullptr;
    // bottom
    TFSButton* btnNext = nullptr;
    TFSButton* btnStart = nullptr;
    TFSButton* btnCancel = nullptr;
    TSkinImageList* ilView = nullptr;

    // ---- structure, steps and output settings --------------------------------------------
    void SkinFormCreate(TObject* Sender);
    void SkinFormDestroy(TObject* Sender);
    void SkinFormCloseQuery(TObject* Sender, bool& CanClose);
    void btnNextClick(TObject* Sender);
    void btnStartClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void cmbDVDBurnTypeSelect(TObject* Sender);
    void cmbDVDTypeChange(TObject* Sender);
    void cmbDVDBurnQualityChange(TObject* Sender);
    void beISOFilePathButtonClick(TObject* Sender);
    void beISOFilePathExit(TObject* Sender);
    void btnISOPathOpenClick(TObject* Sender);
    void beDVDFolderPathButtonClick(TObject* Sender);
    void beDVDFolderPathExit(TObject* Sender);
    void btnDVDFolderPathOpenClick(TObject* Sender);
    void lvEncodeListAdvancedCustomDrawItem(TFSCustomListView* Sender, TFSListItem* Item,
                                            TCustomDrawState State, TCustomDrawStage Stage,
                                            bool& DefaultDraw);

    int GetOutputTarget() const;
    int GetQuality() const;
    int GetDVDType() const;
    double EstimateSizeMB();
    int64_t GetAvailableSpaceMB();
    bool IsOverCapacity() const;
    // Bytes of the disc chosen in the type list (-1 for none), the scale of the capacity ticks.
    int64_t GetCapacityBytes() const;
    // One tick of a capacity gauge: a 5-pixel mark and, under it, the bytes its value stands for
    // on the chosen disc (the gauge's range spans the disc). Bound by a form file that wants it.
    bool pbTargetSizeDrawTick(TFSVideoTrackBar* Sender, const TPoint& Location, int MaxTickHeight, int Index);
    double GetTitleSeconds() const;
    double GetMenuSeconds() const;
    void GotoStep(bool Forward);
    void UpdateStepButtons();
    void ShowTargetGroup(int Kind);
    void SetActivePage(int Index);
    int ActiveStep() const;
    // The folder the user chose for temporary files, and this run's own folder inside it (empty
    // until the run starts); only the latter is ever written into or removed.
    const std::string& TempFolder() const { return FTempFolder; }
    const std::string& WorkFolder() const { return FRun.Path(); }
    // Whether the item of the target list for the target kind exists; selects it.
    bool SelectTargetByKind(int Kind);

    // ---- start: conversion and build ------------------------------------------------------
    void StartOutput();
    void SetDVDEncodeParams();
    void FillEncodeList();
    void StartEncode();
    void BuildDVD();
    int32_t DoEncodeTaskEvent(engine::TMediaEncodeTask* Task, int32_t State, int32_t Position, int32_t Max,
                              int32_t Flag);
    void BuildProgress(int32_t Stage, int32_t Position, int32_t Total, bool& Cancel);
    void BuildNotice(int32_t Code, int32_t Value);
    TFSListItem* PrepareStageRow(TDVDStageRow Kind);

    // ---- menu step ------------------------------------------------------------------------
    void lvMenuTemplatesClick(TObject* Sender);
    void tclDVDMenuControlChange(TObject* Sender);
    void cbxBackPictureClick(TObject* Sender);
    void rdbAspectClick(TObject* Sender);
    void edtBackPictureButtonClick(TObject* Sender);
    void edtBackPictureChange(TObject* Sender);
    void cbxBackMusicClick(TObject* Sender);
    void edtBackMusicButtonClick(TObject* Sender);
    void edtBackMusicChange(TObject* Sender);
    void btnPlayClick(TObject* Sender);
    void edtMenuLabelChange(TObject* Sender);
    void btnMenuLabelFontClick(TObject* Sender);
    void LoadMenuTemplates();
    void UpdateMenuPageTabs();
    void FitMenuPreview();
    bool TemplateHasMenu() const;
    void MakeTitleThumbnail(engine::TMediaTask* Task, std::string& FileName);
    void InitPreviewPlayer();
    void SetBackPicture(const std::string& FileName);
    void SetMusic(const std::string& FileName);
    void PlayMusic(const std::string& FileName);
    void StopMusic();
    void ApplyLabelFont(TFont* Font);
    void PreviewTask(engine::TMediaTask* Task, bool Muted);
    void ShowFirstTitlePicture();
    void DoMenuItemClick(TObject* Sender, TDiagramItem* Item);
    void DoGetTitleThumbnail(dvd::TDVDMenuTask* Title, std::string& FileName);
    void DoMusicChanged(const std::string& FileName);
    void DoPlayerStateChange(engine::TMediaPlayer* Sender, int32_t State);
    int GetTitleNumber(TDiagramItem* Frame) const;

    // ---- delivery -------------------------------------------------------------------------
    void StartBurnOutput();
    void ShowOutputSuccess();
    bool CheckDiscReady();
    bool CheckDiscBlank();
    bool CheckDiscSpace();
    void StartEraseDisc();
    void DoBurnDiscProgress(dvd::TBurnTask* Sender, int32_t Position, int32_t Max);
    void DoBurnDiscDone(dvd::TBurnTask* Sender, int32_t ResultCode);
    void DoBurnImageProgress(dvd::TBurnTask* Sender, int32_t Position, int32_t Max);
    void DoBurnImageDone(dvd::TBurnTask* Sender, int32_t ResultCode);
    void DoEraseProgress(dvd::TBurnTask* Sender, int32_t Position, int32_t Max);
    void DoEraseDone(dvd::TBurnTask* Sender, int32_t ResultCode);
    void EraseTimerTick();

    // State other windows and tests read.
    dvd::TDVDMenuPageMgr* PageMgr() const { return FPageMgr.get(); }
    // Whether no title shown in the menu is read from the drive under Root.
    bool IsDriveFreeOfSources(const std::string& Root) const;
    dvd::TDVDMenuResMgr* MenuResMgr() const { return FMenuResMgr.get(); }
    TFSObjectList* Titles() { return &FTitles; }
    engine::TMediaPlayer* Player() const { return FPlayer.get(); }
    const std::string& BuildFolder() const { return FBuildFolder; }
    const std::string& DVDFolderPath() const { return FDVDFolderPath; }
    const std::string& ISOFilePath() const { return FISOFilePath; }
    const std::string& Drive() const { return FDrive; }
    double MenuDuration() const { return FMenuDuration; }
    bool EncodeIdle() const { return FEncodeIdle; }
    bool CloseAllowed() const { return FCloseAllowed; }
    bool WaitingForDisc() const { return FWaitingForDisc; }
    int EraseTicks() const { return FEraseTicks; }
    int DoneCount() const { return FDoneCount; }
    engine::TMediaParallelEncodeTaskList* EncodeList() const { return FEncodeList.get(); }
    TFSListItem* StageRow(TDVDStageRow Kind) const;
    // Why the DVD was not made, for the report ("" while nothing failed).
    const std::string& FailReason() const { return FFailReason; }

protected:
    void WndProc(TMessage& Message) override;

private:
    void AddTitleTask(engine::TMediaTask* Task);
    void LoadSettings();
    void FillTargetList();
    void FillDVDTypeList();
    void FillQualityList();
    void LoadTargetPaths();
    void RefreshEstimate();
    void ShowSpaceTexts(TFSLabel* Need, TFSLabel* Available);
    bool SelectDVDFolder();
    bool SelectISOFile();
    void SetTaskOutputNames(engine::TMediaTask* Task, const TDVDEncodeRecord& Record, int& Counter);
    void AddTitleRow(engine::TMediaTask* Task);
    TFSListItem* FindTitleRow(engine::TMediaTask* Task) const;
    TFSListItem* FindTitleRowByFile(const std::string& File) const;
    void SetStageState(TDVDStageRow Kind, const std::string& Text);
    static void SetRowState(TFSListItem* Row, const std::string& Text);
    bool DeliveryDone(TDVDStageRow Row, int32_t ResultCode);
    bool ShowReducedOptions();
    void RemovePartialOutput();
    void AskShutdown();
    bool ReadDisc(uint8_t& HasData, uint8_t& Erasable, uint64_t* FreeBytes);
    void EjectDrive();
    void PostArrivalIfDiscReady();
    void FailTitle(engine::TMediaTask* Task, const std::string& Reason);

    bool FLoading = false;
    std::unique_ptr<dvd::TDVDMenuResMgr> FMenuResMgr;
    TFSObjectList FTitles; // of TDVDMenuTask, owning
    std::string FBackPicture, FBackMusic;
    std::unique_ptr<TFont> FLabelFont;
    std::unique_ptr<dvd::TBurnTask> FBurnTask;
    engine::TMediaTaskMgr* FTaskMgr = nullptr; // the tool window's
    engine::TMediaTask* FPreviewTask = nullptr;
    dvd::TDVDMenuTask* FPreviewTitle = nullptr;
    std::unique_ptr<dvd::TDVDMenuPageMgr> FPageMgr;
    TRect FPreviewArea; // the preview's place in the form, which a narrower menu page is centred in
    bool FPlayerEventsOn = true;
    std::unique_ptr<engine::TMediaPlayer> FPlayer;
    bool FMusicMode = false;
    engine::TVideoMediaProcessor* FVideoProcessor = nullptr; // owned
    std::string FTempFolder;
    std::unique_ptr<engine::TMediaParallelEncodeTaskList> FEncodeList;
    std::string FDrive;
    int FISORow = -1, FBurnRow = -1, FBuildRow = -1;
    int FDoneCount = 0;
    std::unique_ptr<dvd::TBurnEraseDisc> FEraseTask;
    bool FProgressAfterErase = false;
    double FMenuDuration = 0;
    int FEraseTicks = 0;
    std::unique_ptr<dvd::TDVDBuilderMgr> FBuilder;
    TDVDBuildProgress FBuildProgress;
    std::string FDVDFolderPath, FISOFilePath;
    bool FWaitingForDisc = false;
    bool FCloseAllowed = true;
    bool FEncodeIdle = true;
    std::string FBuildFolder;
    bool FBuildFolderMade = false;   // the DVD folder did not exist before this build
    TOwnFolderNote FBuildFolderNote; // the DVD folder goes at the next start if a kill leaves it empty
    TOwnWorkFolder FRun;             // the titles and the built DVD of this run
    TOwnWorkFolder FPictures;        // the menu thumbnails of this window, inside the temporary folder
    bool FDiscErased = false;
    int FPlayTitleCount = 0;
    bool FPlayAll = false;
    bool FCancelling = false;
    bool FBuilding = false;
    bool FBuildDone = false;
    TSkinForm* FToolWindow = nullptr;
    std::vector<std::string> FBurnerRoots; // by item of the target list; "" for the other items
    std::string FFailReason;
};

// The burner drives the target list offers: the system's recorders unless a list was set
// (tests set the burner's "stdio:" pseudo-drives). An empty list restores the system's.
void SetDVDBurnerDrives(const std::vector<std::string>& Drives);
std::vector<std::string> DVDBurnerDrives();

// Builds the window from its form over the tool window's task manager.
TDVDCreateForm* CreateDVDCreateForm(TComponent* AOwner, engine::TMediaTaskMgr* TaskMgr,
                                    TSkinForm* ToolWindow);
