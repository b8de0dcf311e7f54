#pragma once
// The program's main window: the task list, the output bar, the preview with its bars and the
// menus. Its members come in blocks by area; each area's handlers live in their own file
// (MainFormTasks.cpp, MainFormOutput.cpp, MainFormPreview.cpp; the window itself in
// MainForm.cpp and the control states in MainFormState.cpp).
#include <memory>
#include <string>
#include <vector>

#include "rtl/StringList.h"
#include "skin/SkinForm.h"
#include "vcl/ListView.h"
#include "vcl/Menus.h"
#include "workspace/picker/ProfileEdit.h"
#include "workspace/tasks/MediaInfoReader.h"
#include "workspace/tasks/TypedOutputName.h"

namespace engine {
class TMediaTask;
class TMediaTaskMgr;
class TMediaPlayer;
class TVideoMediaProcessor;
class TVTSAnalysis;
class TDVDIFOInfo;
class TMediaTaskVideoSource;
} // namespace engine
namespace workspace {
class TMediaPlayerView;
class TProfileItem;
} // namespace workspace

class TFSTreeListView;
class TFSTreeListItem;
class TFSListItem;
class TFSCustomListView;
class TSkinImageList;
class TFSCheckBox;
class TFSSkinImage;
class TFSButton;
class TFSSkinButton;
class TFSComboBox;
class TFSPanel;
class TFSVideoTrackBar;
class TFSToolBar;
class TFSImage;
class TFSLabel;
class TEdit;
class TLabel;
class TToolButton;
class TToolBar;
class TMyThread;
class TFSTreeListTaskItem;
enum TTaskItemType : uint8_t;

// The window's own timers, on its handle.
enum TMainFormTimer : UINT_PTR {
    tmrFullScreenPanel = 100,
    tmrControlsState = 4097,
    tmrSplashClose = 4099,
    tmrUpdateCheck = 4100,
    tmrListClick = 4101,
    tmrDVDParsing = 4102,
};

// The preview's own types.
namespace workspace {
class TPreviewPlayback;
enum class TSnapshotResult;
} // namespace workspace

// Posted by the title-set analysis thread when it ends.
inline constexpr uint32_t WM_VTSANALYSISDONE = 0x778;
// Posted when the list's own way into an edit (a slow second click) names another column.
inline constexpr uint32_t WM_RENAMESELECTED = 0x779;
// Posted when a typed output name was refused; WParam is the TTypedNameCheck.
inline constexpr uint32_t WM_TYPEDNAMEREFUSED = 0x77A;

// How much UpdateControlsState refreshes: the enabled states only, or also the format and the
// track choosers from the selected task.
enum class TStateRefresh { EnabledOnly, Full };

class TMainForm : public TSkinForm {
    VC_CLASS(TMainForm, TSkinForm)
public:
    explicit TMainForm(TComponent* AOwner);
    ~TMainForm() override;

    // ---- the window: structure, creation, timers, messages, menus (MainForm.cpp) ----------------
    TFSToolBar* tbMenuList = nullptr;
    TMainMenu* DVDMainMenu = nullptr;
    TMenuItem *MenuFile = nullptr, *mniLoadFolder = nullptr, *mniLoadRom = nullptr, *mniLoadISO = nullptr,
              *mniLoadIFO = nullptr, *mniParseDVD = nullptr, *N1 = nullptr, *mniAddFiles = nullptr,
              *mniAddVideoFolder = nullptr, *mniAddDirectShowFiles = nullptr, *N2 = nullptr,
              *mniFileProperty = nullptr, *N3 = nullptr, *mniStartConv = nullptr, *N4 = nullptr,
              *mniExit = nullptr;
    TMenuItem *MenuEdit = nullptr, *mniRemove = nullptr, *mniClear = nullptr, *mniRename = nullptr,
              *N5 = nullptr, *mniMoveUp = nullptr, *mniMoveDown = nullptr, *N6 = nullptr,
              *mniShowChapters = nullptr, *N7 = nullptr, *mniEffectTask = nullptr, *mniClipTask = nullptr,
              *mniMultiProfileTask = nullptr, *mniMergeTask = nullptr, *N16 = nullptr,
              *mniFormatApplyToAll = nullptr;
    TMenuItem *MenuTool = nullptr, *mniOption = nullptr, *mniCustomFormats = nullptr;
    TMenuItem *Menu_Help = nullptr, *mniHelpContent = nullptr, *N8 = nullptr, *mniSupport = nullptr,
              *mniProducePage = nullptr, *N9 = nullptr, *mniShare = nullptr, *N10 = nullptr,
              *mniUpdate = nullptr, *N12 = nullptr, *mniAbout = nullptr;
    TPopupMenu* pmFileList = nullptr;
    TMenuItem *miAddDVDFolder = nullptr, *miAddFiles = nullptr, *N13 = nullptr, *miRemove = nullptr,
              *miClearAll = nullptr, *miReName = nullptr, *N14 = nullptr, *miMoveUp = nullptr,
              *miMoveDown = nullptr, *N15 = nullptr, *miEffectTask = nullptr, *miClipTask = nullptr,
              *miMultiProfileTask = nullptr, *miMergeTask = nullptr, *miAudioTrack = nullptr, *N11 = nullptr,
              *miFormatAppleToAll = nullptr, *N17 = nullptr, *miFileProperty = nullptr;
    TPopupMenu* pmHelp = nullptr;
    TMenuItem *miContent = nullptr, *N18 = nullptr, *miSupport = nullptr, *miProducePage = nullptr,
              *N19 = nullptr, *miUpdate = nullptr, *N20 = nullptr, *miAbout = nullptr;
    TFSButton *btnHelp = nullptr, *btnShare = nullptr, *btnShareNow = nullptr, *btnOption = nullptr,
              *btnDVDBurn = nullptr, *btnCopyDevice = nullptr;
    TFSLabel* lblChart = nullptr;
    TFSImage* ImgGif = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SkinFormCloseQuery(TObject* Sender, bool& CanClose);
    void FormDestroy(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void tbMenuListCustomDrawButton(TToolBar* Sender, TToolButton* Button, TCustomDrawState State,
                                    bool& DefaultDraw);
    void AppException(TObject* Sender, const Exception& E);
    void LoadGifBanner(const std::string& FileName, TFSImage* Image);
    void CapturePreviewTitle();
    void ApplyCaptions();
    void InitControls();
    void ConfigureFeatures();
    // Starts (or stops) the one-shot timer that refreshes the control states after the list
    // changed, so that a burst of changes refreshes once.
    void SetStateTimer(bool Start);
    bool Closing() const { return FClosing; }
    engine::TMediaTaskMgr* TaskMgr() const { return FTaskMgr.get(); }

    // Menus, tools and links.
    void mniExitClick(TObject* Sender);
    void MenuEditClick(TObject* Sender);
    void pmFileListPopup(TObject* Sender);
    void btnHelpClick(TObject* Sender);
    void miContentClick(TObject* Sender);
    void mniHelpContentClick(TObject* Sender);
    void OpenSupportWebUrl(TObject* Sender);
    void miSupportClick(TObject* Sender);
    void OpenProductPageWebUrl(TObject* Sender);
    void miProducePageClick(TObject* Sender);
    void btnShareClick(TObject* Sender);
    void mniShareClick(TObject* Sender);
    void miShareClick(TObject* Sender);
    void btnShareNowClick(TObject* Sender);
    void lblChartClick(TObject* Sender);
    void mniUpdateClick(TObject* Sender);
    void mniAboutClick(TObject* Sender);
    void miAboutClick(TObject* Sender);
    void mniFilePropertyClick(TObject* Sender);
    void mniOptionClick(TObject* Sender);
    void mniCustomFormatsClick(TObject* Sender);
    void ProfilePaneTAssociateSkinButtonClick(TObject* Sender);
    void btnDVDBurnClick(TObject* Sender);
    void btnCopyDeviceClick(TObject* Sender);
    void miIPodClick(TObject* Sender);
    void miPSPClick(TObject* Sender);
    void ShowHelpFile();
    void OpenCustomFormats();
    void OpenToolsWindow(int Mode);
    void StartScheduledUpdateCheck();
    void OpenWebPage(const std::string& Address);
    void StartDeviceProgram(const std::string& Program, const std::string& MissingText);

    // Control and menu states (MainFormState.cpp).
    void UpdateControlsState(TStateRefresh Refresh);
    void UpdateMenusState();
    void UpdateMoveItems();
    bool IsPlaying();
    bool IsPaused();
    bool HasSelection();
    int SelectedCount();
    bool IsMergeMemberSelected();
    bool CanEditTask();
    bool CanProfileTask();
    bool IsMergeSelected();
    bool IsClipSelected();
    bool IsChapterSelected();
    bool HasChildTasks();
    bool CanMerge();
    int CountCheckedRows();
    bool CanPlayPrevious();
    enum class TMoveDirection { Up, Down };
    bool CanMoveRow(TMoveDirection Direction);
    // The list's popup: one radio item per audio track of the selected task's source.
    void RebuildAudioTrackMenu();

    // ---- task list: rows, adding media (MainFormTasks.cpp); row commands, groups and DVD sources
    // (workspace/tasks) ---------------------------------------------------------------------------
    TFSTreeListView* lvFileList = nullptr;
    TSkinImageList* ilView = nullptr;
    TFSCheckBox* CheckAllTaskBox = nullptr;
    TFSSkinImage* FimgGettingStart = nullptr;
    TFSButton* btnAddVideo = nullptr;
    TFSSkinButton *btnEditTask = nullptr, *btnClipTask = nullptr, *btnMergeTask = nullptr,
                  *btnMultiProfileTask = nullptr;
    TFSButton* btnAddDVD = nullptr;
    TFSSkinButton* btnloadMenu = nullptr;
    TEdit* edtOutFileName = nullptr;
    TLabel *lblSubTitle = nullptr, *lblAudioTrack = nullptr;
    TFSComboBox *cbSubTitle = nullptr, *cbAudioTrack = nullptr;

    // Sets the list's columns, images and events.
    void InitTaskList();
    void TitleTaskColumns();
    engine::TMediaTask* GetSelectedTask();
    // The row class's task of a row (nil for rows without one, or for any other row).
    static engine::TMediaTask* RowTask(TFSListItem* Row);
    // True for rows that show a check box.
    static bool RowHasCheckBox(TFSListItem* Row);
    // True for the rows of a multi-profile task and of a merge task.
    static bool IsMultiProfileRow(TFSListItem* Row);
    static bool IsMergeRow(TFSListItem* Row);

    void lvFileListChange(TObject* Sender, TFSListItem* Item, TItemChange Change);
    void lvFileListCheckItem(TObject* Sender, TFSListItem* Item, bool AChecked);
    void lvFileListClick(TObject* Sender);
    void lvFileListDblClick(TObject* Sender);
    void lvFileListDeletion(TObject* Sender, TFSListItem* Item);
    void lvFileListDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void lvFileListDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void lvFileListEdited(TObject* Sender, TFSListItem* Item, std::string& S);
    void lvFileListEditing(TObject* Sender, TFSListItem* Item, bool& AllowEdit);
    HWND lvFileListGetEditControl(TFSCustomListView* Sender);
    void lvFileListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void lvFileListKeyPress(TObject* Sender, char& Key);
    void lvFileListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void lvFileListSelectItem(TObject* Sender, TFSListItem* Item, bool Selected);
    void CheckAllTaskBoxClick(TObject* Sender);
    void CheckAllTaskBoxMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void btnAddVideoClick(TObject* Sender);
    void mniAddFilesClick(TObject* Sender);
    void miAddFilesClick(TObject* Sender);
    void mniAddVideoFolderClick(TObject* Sender);
    void mniAddDirectShowFilesClick(TObject* Sender);
    void edtOutFileNameEnter(TObject* Sender);
    void edtOutFileNameExit(TObject* Sender);
    void cbSubTitleSelect(TObject* Sender);
    void cbAudioTrackSelect(TObject* Sender);
    void MenuAudioSelect(TObject* Sender);
    void WMDropFiles(TMessage& Message);
    void OpenMediaFileDialog(int Decoder);
    void AddVideoFolder(int Decoder);
    void AddFileList(TStrings* Names, int Decoder, int Mode);
    // Adds names below a parent row (null: the top level). The media information is read on a
    // worker while the window keeps repainting; names that come meanwhile are added afterwards.
    void AddFiles(TFSTreeListItem* Parent, TStrings* Names, int Mode, int Decoder);
    // One task with its row; Loaded, when given, is the source already read for Path.
    TFSTreeListTaskItem* AddMediaTask(TFSTreeListItem* Parent, int SourceKind, int Decoder,
                                      workspace::TProfileItem* Format, int Chapter, int Title,
                                      const std::string& DisplayName, const std::string& Path,
                                      const std::string& Caption, engine::TDVDIFOInfo* DVDInfo,
                                      std::unique_ptr<engine::TMediaTaskVideoSource> Loaded = nullptr);
    TFSTreeListTaskItem* AddTaskNode(TFSTreeListItem* Parent, int Index);
    TFSTreeListTaskItem* AddGroupRow(const std::string& Caption);
    // Problem, when given, receives why titles were left out (empty when none was).
    bool AddDVDSource(TFSTreeListItem* Parent, const std::string& Path, int Mode, int Decoder,
                      workspace::TProfileItem* Format, std::string* Problem = nullptr);
    TFSTreeListTaskItem* AddChapterTask(TFSTreeListItem* TitleRow, const std::string& Path,
                                        const std::string& SetText, const std::string& SourceTitle,
                                        int Decoder, workspace::TProfileItem* Format, int Title, int Chapter,
                                        engine::TDVDIFOInfo* Info);
    void SetRowIcon(TFSTreeListTaskItem* Row);
    // The format new tasks take: the picker's current one (null before the picker has one).
    workspace::TProfileItem* CurrentAddFormat();
    void lvFileListCustomDrawItem(TFSCustomListView* Sender, TFSListItem* Item, TCustomDrawState State,
                                  bool& DefaultDraw);
    void lvFileListCustomDrawSubItem(TFSCustomListView* Sender, TFSListItem* Item, int SubItem,
                                     TCustomDrawState State, bool& DefaultDraw);
    // Media files are being added.
    bool Adding() const { return FAdding; }

    // Row commands.
    void btnEditTaskClick(TObject* Sender);
    void btnClipTaskClick(TObject* Sender);
    void btnMergeTaskClick(TObject* Sender);
    void btnMultiProfileTaskClick(TObject* Sender);
    void btnRemoveClick(TObject* Sender);
    void mniRemoveClick(TObject* Sender);
    void btnClearClick(TObject* Sender);
    void mniRenameClick(TObject* Sender);
    void miReNameClick(TObject* Sender);
    void mniMoveUpClick(TObject* Sender);
    void mniMoveDownClick(TObject* Sender);
    void mniShowChaptersClick(TObject* Sender);
    void mniEffectApplytoAllClick(TObject* Sender);
    void mniWatermarkApplyToAllClick(TObject* Sender);
    // Removes the selected rows; a row given is selected first (null: the selection as it is).
    void RemoveSelected(TFSListItem* Row);
    void SyncCheckAllBox();
    void RetitleGroupRows();
    int PrepareRowRemoval(TFSTreeListTaskItem* Row);
    void TidyRows();
    // Merge and multi-profile groups (workspace/tasks/MainFormTaskGroups.cpp).
    TFSTreeListTaskItem* AddTaskRow(TFSTreeListItem* Parent, engine::TMediaTask* Task, TTaskItemType Kind,
                                    const std::string& Caption);
    TFSTreeListTaskItem* AddMemberRow(TFSTreeListTaskItem* MergeRow, engine::TMediaTask* Task);
    // Whether the task is still in the task tree (looked up by address, never read).
    bool TaskExists(engine::TMediaTask* Task);
    void TidyMergeRow(TFSTreeListTaskItem* Row);
    void TidyProfileRows(TFSTreeListTaskItem* Row);
    void RegroupProfileRows(TFSTreeListTaskItem* BaseRow);
    // The base row converts again, in the format of ChildRow's task (none: as it was).
    void FoldProfileTask(TFSTreeListTaskItem* BaseRow, TFSTreeListTaskItem* ChildRow);
    void MakeUniqueOutputName(engine::TMediaTask* Task);
    void RefuseTypedName(TTypedNameCheck Check);
    // One task's effects or watermark copied to every task of the tree.
    void ApplyEffectsToAll(engine::TMediaTask* Source);
    void ApplyWatermarkToAll(engine::TMediaTask* Source);
    void MoveRows(TMoveDirection Direction);
    void MoveChildRow(TMoveDirection Direction);
    void SetAllChecked(bool State);
    // Whether the title-set analysis keeps a title of a title set (add mode 4).
    bool AnalysisKeepsTitle(int TitleSet, int Title);
    // The DVD ways in: a DVD folder, IFO files or a disc image chosen, a disc in a drive.
    void AddDVDFolder(int Decoder, int Mode);
    void OpenDVDImageDialog(int Kind);
    void LoadDVDDisc(const std::string& Path, int Decoder);
    std::string FindDVDDrive();
    // The IFO files of a DVD folder go to the title-set analysis on its thread; the usable ones
    // are added when it reports back (WM_VTSANALYSISDONE).
    void StartTitleSetAnalysis(TStrings* IFOFiles, int Decoder);
    // Waits for a running analysis and frees its thread (before the list and analysis go).
    void EndTitleSetAnalysis();
    // Chapter rows below every whole DVD title, and away again.
    void ShowChapterRows();
    void HideChapterRows();

    // DVD sources.
    void MenuLoadFolder(TObject* Sender);
    void MenuLoadDVD(TObject* Sender);
    void MenuLoadISO(TObject* Sender);
    void MenuLoadIFO(TObject* Sender);
    void MenuParseDVDFolder(TObject* Sender);
    void btnloadMenuMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void btnloadMenuMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // A drive of the drive menu: its root is the item's hint.
    void MenuLoad(TObject* Sender);
    void WMVTSAnalysisDone(TMessage& Message);
    // Timer 4102: the add-progress window's text and position while titles are analysed.
    void DVDParsingTick();

    // ---- output and start: format, folder, start checks, produced files (MainFormOutput.cpp) ----
    TFSCheckBox *cbFormatApplyToAll = nullptr, *cbMergerAll = nullptr;
    TFSButton* btnSettings = nullptr;
    TFSComboBox* cbOutputDir = nullptr;
    TFSButton *btnBrowse = nullptr, *btnFindTarget = nullptr, *btnStart = nullptr;
    TLabel *lblProfile = nullptr, *lblOutputDir = nullptr;

    void btnStartClick(TObject* Sender);
    void btnSettingsClick(TObject* Sender);
    void btnBrowseClick(TObject* Sender);
    void btnFindTargetClick(TObject* Sender);
    void cbOutputDirDropDown(TObject* Sender);
    void cbOutputDirSelect(TObject* Sender);
    void cbFormatApplyToAllClick(TObject* Sender);
    void cbProfileSelectItem(TObject* Sender);
    void cbProfileDeleteItem(TObject* Sender);
    void InitOutputControls();
    void SaveOutputSettings();
    void StartConvert();
    void SyncTaskOrder();
    void AddOutputDirHistory(const std::string& Folder);
    // Keeps the clearing row of the folder list in the current language.
    void RetitleOutputDirClearRow();
    // The output files of the last conversion (handed to the device-copy window).
    TStringList* ProducedFiles() const { return FProducedFiles.get(); }
    enum class TSilent { No, Yes };
    // What the folder is wanted for: opening it, or writing the outputs into it.
    enum class TFolderUse { Open, Write };
    // The trimmed folder text usable as the output folder (made when missing unless silent);
    // else a message unless silent, and the default folder selected.
    bool CheckOutputFolder(TSilent Silent, TFolderUse Use = TFolderUse::Write);
    void ResetOutputFolder();
    void LoadOutputFolders();
    std::string OutputFolderText() const;
    void SelectOutputDirRow(int Index);
    int CheckedRowCount();
    bool AnyStreamCopyTask();
    void PrepareMergeTask();
    void RemoveMergeTasks();
    void SetTaskFormat(engine::TMediaTask* Task, const workspace::TProfileItem* Format);
    void RefreshTaskRow(TFSListItem* Row, const workspace::TProfileItem* Format);
    void ApplyProfileToSelected();
    void ApplyProfileToAll();
    void TidyAllMergeRows();
    void SelectFirstFormat();

    // ---- preview: playback, full screen, volume, snapshots (MainFormPreview.cpp) ----------------
    workspace::TMediaPlayerView* PlayPanel = nullptr;
    TFSPanel* CtlPanel = nullptr;
    TFSSkinButton *btnCtlPlay = nullptr, *btnCtlStop = nullptr, *btnPlayNext = nullptr,
                  *btnPlayPrev = nullptr, *btnExitFullScreen = nullptr;
    TFSVideoTrackBar *vtbCtlPlayer = nullptr, *tbCtlVolume = nullptr;
    TFSButton* btnCtlVolume = nullptr;
    TLabel* lblCtlProgInfo = nullptr;
    TFSSkinButton *btnPlay = nullptr, *btnStop = nullptr, *btnSnapshot = nullptr, *btnLoadSnap = nullptr,
                  *btnNext = nullptr, *btnPrevious = nullptr;
    TFSButton* pnlFullScreen = nullptr;
    TFSVideoTrackBar *vtbPlayer = nullptr, *tbVolume = nullptr;
    TFSButton* btnVolume = nullptr;
    TLabel *lblPreviewTitle = nullptr, *lblProgInfo = nullptr;
    TFSSkinImage* FImgPlayView = nullptr;
    TPopupMenu* pmPlay = nullptr;
    TMenuItem *miFullScreen = nullptr, *miExitFullScreen = nullptr, *N21 = nullptr,
              *miDeinterlacing = nullptr, *miInterlaceNone = nullptr, *miRepeatOdd = nullptr,
              *miRepeatEven = nullptr, *miOddInterpolate = nullptr, *miEvenInterpolate = nullptr;
    TPopupMenu* pmLoadSnap = nullptr;
    TMenuItem *miSnapshot = nullptr, *miOpenSnapshot = nullptr, *miSetSnapshot = nullptr,
              *miSnapFormat = nullptr, *miJPEGFormat = nullptr, *miBMPFormat = nullptr;

    void btnPlayClick(TObject* Sender);
    void btnStopClick(TObject* Sender);
    void btnPlayNextClick(TObject* Sender);
    void btnPlayPrevClick(TObject* Sender);
    void vtbPlayerTrackButtonDown(TObject* Sender);
    void vtbPlayerChanging(TObject* Sender);
    void vtbPlayerChange(TObject* Sender);
    void tbVolumeChange(TObject* Sender);
    void tbCtlVolumeChange(TObject* Sender);
    void btnCtlVolumeClick(TObject* Sender);
    void btnVolumeMouseEnter(TObject* Sender);
    void btnCtlVolumeMouseEnter(TObject* Sender);
    void miEvenInterpolateClick(TObject* Sender);
    void pmPlayPopup(TObject* Sender);
    void miFullScreenClick(TObject* Sender);
    void miExitFullScreenClick(TObject* Sender);
    void PlayPanelDblClick(TObject* Sender);
    void PlayPanelKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void PlayPanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PlayPanelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void SkinFormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void btnSnapshotClick(TObject* Sender);
    void btnLoadSnapMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void miOpenSnapshotClick(TObject* Sender);
    void miSetSnapshotClick(TObject* Sender);
    void miJPEGFormatClick(TObject* Sender);
    void miBMPFormatClick(TObject* Sender);
    void RefreshPlayCaption();
    // The preview title: the template filled with a name (empty: the bare template).
    void ShowPreviewTitle(const std::string& Name);
    void PlaySelected();
    void StopPreview();
    void HideIdlePreview();
    // The preview title with "%s" for the name of what plays, in the current language.
    const std::string& PreviewTitleTemplate() const { return FPreviewTitleTemplate; }
    void PausePreview();
    void ResumePreview();
    // The player's state (engine::TPlayerState as a number; 0 without a player).
    int PlayerState() const;
    engine::TMediaTask* PreviewTask() const;
    // Timer 100: shows or hides the full-screen control panel by mouse activity.
    void FullScreenPanelTick();
    // On close: a playing preview is stopped and its crop frame hidden.
    void ClosePreviewForExit();
    // On destruction: the player and the preview processor are freed.
    void ReleasePreviewObjects();
    // The preview of PlayPanel: player, processor, previewed task, seeking and snapshots.
    workspace::TPreviewPlayback* Preview();
    void EnsurePlayer();
    void SetFullScreen(bool On);
    void SetControlPanelVisible(bool Show);
    bool IsCursorInControlPanel();
    void ShowSeekTime(double Seconds);
    // A folder that cannot take the snapshot is told in a message box.
    workspace::TSnapshotResult TakeSnapshot();
    void OpenSnapshotFolder();
    void SetSnapshotFolder();
    void OnPlayerState(engine::TMediaPlayer* Sender, int32_t State);
    void OnPlayerPosition(engine::TMediaPlayer* Sender, double Played, double Length);

    // ---- format picker (the format edit and its pane) -------------------------------------------
    // The format edit; its pane (cbProfile->Pane()) holds the catalogue. Choosing a format fires
    // cbProfileSelectItem; deleting a recent or custom row fires cbProfileDeleteItem, during
    // which DeletedFormatCategory() and DeletedFormat() name what went (a deleted user format
    // is freed when the handler returns).
    workspace::TQZProfileEdit* cbProfile = nullptr;
    // The pane's filter, formats and recent list; the custom-format button's caption.
    void InitProfilePicker();
    void ApplyPickerCaptions();
    // The pane selects the task's format.
    void SelectTaskFormat(engine::TMediaTask* Task);
    // The format chosen in the picker, the one the tasks get; nullptr when none.
    workspace::TProfileItem* CurrentFormat() const;
    workspace::TProfileCategory* DeletedFormatCategory() const { return FDeletedCategory; }
    workspace::TProfileItem* DeletedFormat() const { return FDeletedFormat; }
    void PickerDeleteItem(TObject* Sender, workspace::TProfileCategory* Cate, workspace::TProfileItem* Item);

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    // The preview's place keeps the view's dark colour while the view is hidden.
    void PaintWindow(HDC DC) override;

private:
    // ---- the window's own fields ----
    void WMTimer(TMessage& Message);
    void BindChooserEvents();
    void AttachMenuBar();
    void FitChooserHeights();
    void LanguageChanged();
    void TranslateControl(TMessage& Message);
    void* FDeviceMgr = nullptr; // never assigned: the tool window gets none
    std::unique_ptr<engine::TMediaTaskMgr> FTaskMgr;
    std::string FPreviewTitleTemplate;
    bool FFirstShown = false;
    bool FClosing = false;

    // ---- task list fields ----
    bool FReordering = false;
    TPopupMenu* FDriveMenu = nullptr; // owned as a component
    std::string FSelectedOutputTitle;
    bool FDoubleClicked = false, FEditing = false;
    int FMergeCounter = 0;
    bool FDropping = false, FDragAllowed = false, FShowChapters = false;
    std::string FSourceTitle;
    bool FRegrouping = false;
    engine::TMediaTask* FNameEditedTask = nullptr;
    TFSListItem* FLastChangedItem = nullptr;
    std::unique_ptr<engine::TVTSAnalysis> FVTSAnalysis;
    std::unique_ptr<TStringList> FIFOList;
    int FAnalysisDecoder = 0;
    TMyThread* FAnalysisThread = nullptr;
    struct TPendingAdd {
        TFSTreeListItem* Parent = nullptr;
        std::vector<std::string> Names;
        int Mode = 0, Decoder = 0;
        TAddOrigin Origin = TAddOrigin::Chosen;
    };
    void RunAdd(TPendingAdd& Add);
    bool FAdding = false;
    std::vector<TPendingAdd> FPendingAdds;

    // ---- output and start fields ----
    bool FStarting = false;
    std::unique_ptr<TStringList> FProducedFiles;

    // ---- preview fields ----
    // The player, its processor, the previewed task, the play length and the resume, seeking,
    // key and deinterlace states live in the preview.
    struct TPreviewDeleter {
        void operator()(workspace::TPreviewPlayback* Preview) const;
    };
    std::unique_ptr<workspace::TPreviewPlayback, TPreviewDeleter> FPreview;
    void PreviewPlayedToEnd(TObject* Sender);
    void PreviewFullScreenChanged(TObject* Sender);
    // The full-screen panel's controls across its width: the position bar takes what is left.
    void LayoutControlPanel();
    enum class TNeighbour { Previous, Next };
    void PlayNeighbour(TNeighbour Which);
    int FPanelIdleCount = 0;
    TPoint FLastCursorPos{}, FCursorPos{};
    bool FFullScreen = false;

    // ---- format picker fields ----
    workspace::TProfileCategory* FDeletedCategory = nullptr;
    workspace::TProfileItem* FDeletedFormat = nullptr;
};

// The one main window while the program runs.
extern TMainForm* MainForm;
