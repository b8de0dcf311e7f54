// The main window's preview: the selected task plays in the window, with its position and
// volume bars, full screen, deinterlacing and snapshots. The player and its state live in one
// TPreviewPlayback over PlayPanel; this file binds the window's controls to it.
#include "controls/FSButton.h"
#include "controls/FSPanel.h"
#include "controls/FSSkinButton.h"
#include "controls/FSSkinImage.h"
#include "controls/FSTrackBar.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "skin/SkinEngine.h"
#include "vcl/ChangeEvents.h"
#include "vcl/Label.h"
#include "win/WinApi.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/preview/MediaPlayView.h"
#include "workspace/preview/PreviewPlayback.h"
#include "workspace/services/PrjUtils.h"

#include <chrono>
#include <thread>

using workspace::TPreviewPlayback;
using workspace::TSnapshotResult;

namespace {

constexpr const char* NoTime = "00:00:00/00:00:00";
// Sliding the full-screen control panel in and out.
constexpr DWORD PanelSlideMs = 500;
constexpr DWORD PanelSlideIn = 0x60008;
constexpr DWORD PanelSlideOut = 0x50004;
// The full-screen panel's layout, in pixels.
constexpr int PanelMargin = 8, PanelGap = 6, TimeTextMinWidth = 110, MinBarWidth = 40;

// A skin without the item keeps the button's face.
template <typename TButton> void SetButtonSkin(TButton* Button, const char* Item) {
    if (Button && SkinEngine && SkinEngine->FindItem(Item)) Button->SetSkinName(Item);
}

void SetLabel(TLabel* Label, const std::string& Text) {
    if (Label) Label->SetCaption(Text);
}

} // namespace

void TMainForm::TPreviewDeleter::operator()(TPreviewPlayback* Preview) const {
    delete Preview;
}

TPreviewPlayback* TMainForm::Preview() {
    if (!FPreview && PlayPanel) {
        FPreview.reset(new TPreviewPlayback(PlayPanel));
        FPreview->OnStateChange = MakeEvent<&TMainForm::OnPlayerState>(this);
        FPreview->OnPosition = MakeEvent<&TMainForm::OnPlayerPosition>(this);
        FPreview->OnPlayedToEnd = MakeEvent<&TMainForm::PreviewPlayedToEnd>(this);
        FPreview->OnFullScreenChange = MakeEvent<&TMainForm::PreviewFullScreenChanged>(this);
    }
    return FPreview.get();
}

int TMainForm::PlayerState() const {
    return FPreview && FPreview->Player() ? FPreview->Player()->State() : 0;
}

engine::TMediaTask* TMainForm::PreviewTask() const {
    return FPreview ? FPreview->PreviewTask() : nullptr;
}

void TMainForm::EnsurePlayer() {
    if (TPreviewPlayback* p = Preview()) p->EnsurePlayer();
}

// ---- play, pause, stop ----------------------------------------------------------------------------

void TMainForm::PlaySelected() {
    engine::TMediaTask* task = GetSelectedTask();
    TPreviewPlayback* p = Preview();
    if (!task || !p) return;
    if (vtbPlayer) vtbPlayer->SetMax(std::max(1, vtbPlayer->Width()));
    if (tbVolume) p->SetVolume(tbVolume->Position());
    p->PlaySelected(task);
    ShowPreviewTitle(task->Name);
    if (FImgPlayView) FImgPlayView->SetVisible(false);
    if (PlayPanel) PlayPanel->SetVisible(true);
}

void TMainForm::StopPreview() {
    if (FPreview) FPreview->StopPreview();
    SetLabel(lblProgInfo, NoTime);
    SetLabel(lblCtlProgInfo, NoTime);
    HideIdlePreview();
}

// Nothing plays: outside full screen the empty view is hidden; the window paints its place as
// the view looks before anything played (PaintWindow), so the idle area never changes its look.
void TMainForm::HideIdlePreview() {
    if (!FFullScreen && PlayPanel) PlayPanel->SetVisible(false);
}

void TMainForm::PaintWindow(HDC DC) {
    inherited::PaintWindow(DC);
    if (!PlayPanel || PlayPanel->Visible() || PlayPanel->Parent() != this) return;
    const RECT r = PlayPanel->BoundsRect();
    HBRUSH b = CreateSolidBrush(ColorToRGB(PlayPanel->Color()));
    FillRect(DC, &r, b);
    DeleteObject(b);
}

void TMainForm::PausePreview() {
    if (FPreview) FPreview->PausePreview();
}

void TMainForm::ResumePreview() {
    if (FPreview) FPreview->ResumePreview();
}

void TMainForm::btnPlayClick(TObject*) {
    if (IsPlaying())
        PausePreview();
    else if (IsPaused())
        FPreview->Player()->Resume();
    else
        PlaySelected();
    if (!FFullScreen && CtlPanel) CtlPanel->SetVisible(false);
    if (btnCtlPlay && btnPlay) btnCtlPlay->SetHint(btnPlay->Hint());
}

void TMainForm::btnStopClick(TObject*) {
    StopPreview();
}

void TMainForm::RefreshPlayCaption() {
    if (btnPlay && HandleAllocated())
        SendMessage(Handle(), WM_TRANSLATECONTROL, reinterpret_cast<WPARAM>(btnPlay), 0);
    // The title names the chosen row's task, played or not.
    if (engine::TMediaTask* task = GetSelectedTask()) ShowPreviewTitle(task->Name);
}

void TMainForm::ShowPreviewTitle(const std::string& Name) {
    SetLabel(lblPreviewTitle, SafeFormat(FPreviewTitleTemplate, {Name}));
}

void TMainForm::OnPlayerState(engine::TMediaPlayer*, int32_t State) {
    if (FReordering) return;
    switch (State) {
    case engine::psPlaying: {
        engine::TMediaTask* task = GetSelectedTask();
        engine::TMediaTaskMediaSource* source = task ? task->GetSource() : nullptr;
        if (vtbPlayer)
            vtbPlayer->SetEnabled(!source || !(source->HasStreamFlag1() || source->HasStreamFlag2()));
        if (vtbCtlPlayer) vtbCtlPlayer->SetEnabled(true);
        SetButtonSkin(btnPlay, "Pause");
        SetButtonSkin(btnCtlPlay, "Pause");
        if (PlayPanel && !PlayPanel->Visible()) PlayPanel->SetVisible(true);
        break;
    }
    case engine::psStopped:
        for (TFSVideoTrackBar* bar : {vtbPlayer, vtbCtlPlayer})
            if (bar) {
                bar->SetPosition(bar->Min());
                bar->SetEnabled(false);
            }
        SetButtonSkin(btnPlay, "Play");
        SetButtonSkin(btnCtlPlay, "Play");
        if (btnCtlPlay && btnPlay) btnCtlPlay->SetHint(btnPlay->Hint());
        // Full screen keeps the view: the end is handled by PreviewPlayedToEnd.
        HideIdlePreview();
        break;
    case engine::psPaused:
        SetButtonSkin(btnPlay, "Play");
        SetButtonSkin(btnCtlPlay, "Play");
        break;
    default:
        break;
    }
    UpdateControlsState(TStateRefresh::EnabledOnly);
    RefreshPlayCaption();
}

void TMainForm::PreviewPlayedToEnd(TObject*) {
    if (btnPlayNext && btnPlayNext->Enabled())
        btnPlayNextClick(btnPlayNext);
    else
        SetFullScreen(false);
}

// ---- position and time ----------------------------------------------------------------------------

void TMainForm::OnPlayerPosition(engine::TMediaPlayer*, double Played, double Length) {
    if (Length != 0) {
        if (vtbPlayer)
            vtbPlayer->SetPosition(
                TPreviewPlayback::BarPosition(vtbPlayer->Min(), vtbPlayer->Max(), Length, Played));
        if (vtbCtlPlayer && vtbCtlPlayer->Visible())
            vtbCtlPlayer->SetPosition(
                TPreviewPlayback::BarPosition(vtbCtlPlayer->Min(), vtbCtlPlayer->Max(), Length, Played));
    }
    const std::string text = TPreviewPlayback::TimeText(Played, Length);
    SetLabel(lblProgInfo, text);
    SetLabel(lblCtlProgInfo, text);
}

void TMainForm::ShowSeekTime(double Seconds) {
    const std::string text = TPreviewPlayback::TimeText(Seconds, FPreview ? FPreview->PlayLength() : 0);
    SetLabel(lblProgInfo, text);
    SetLabel(lblCtlProgInfo, text);
}

void TMainForm::vtbPlayerTrackButtonDown(TObject*) {
    if (TPreviewPlayback* p = Preview()) p->SeekStart();
}

void TMainForm::vtbPlayerChanging(TObject* Sender) {
    auto* bar = dynamic_cast<TFSVideoTrackBar*>(Sender);
    double t = 0;
    if (FPreview && FPreview->Seeking() && FPreview->Player() && bar) {
        t = TPreviewPlayback::BarTime(bar->Position(), bar->Min(), bar->Max(), FPreview->PlayLength());
        FPreview->SeekChanging(t);
    }
    ShowSeekTime(t);
}

void TMainForm::vtbPlayerChange(TObject* Sender) {
    auto* bar = dynamic_cast<TFSVideoTrackBar*>(Sender);
    if (!FPreview || !FPreview->Player() || !bar) return;
    FPreview->SeekDone(
        TPreviewPlayback::BarTime(bar->Position(), bar->Min(), bar->Max(), FPreview->PlayLength()));
}

// ---- volume and mute ------------------------------------------------------------------------------

namespace {
// The other volume slider shows the same, quietly: its handler would set the player again.
void FollowVolume(TFSVideoTrackBar* Bar, int Position) {
    if (!Bar) return;
    {
        TProgramSet set{Bar};
        Bar->SetPosition(Position);
    }
    Bar->SetHint(IntToStr(Bar->Position()));
}
} // namespace

void TMainForm::tbVolumeChange(TObject*) {
    if (!tbVolume) return;
    if (FPreview) FPreview->SetVolume(tbVolume->Position());
    FollowVolume(tbCtlVolume, tbVolume->Position());
    tbVolume->SetHint(IntToStr(tbVolume->Position()));
}

void TMainForm::tbCtlVolumeChange(TObject*) {
    if (!tbCtlVolume) return;
    if (FPreview) FPreview->SetVolume(tbCtlVolume->Position());
    FollowVolume(tbVolume, tbCtlVolume->Position());
    tbCtlVolume->SetHint(IntToStr(tbCtlVolume->Position()));
}

void TMainForm::btnCtlVolumeClick(TObject*) {
    const bool muted = btnVolume && btnVolume->Tag() == 1;
    for (TFSButton* b : {btnVolume, btnCtlVolume})
        if (b) {
            b->SetTag(muted ? 0 : 1);
            SetButtonSkin(b, muted ? "Volume" : "MuteVolume");
            b->SetHint(
                GetLangStringDef(muted ? "INF_CloseVolume" : "INF_OpenVolume", muted ? "Mute" : "Unmute"));
        }
    TPreviewPlayback* p = Preview();
    if (p && tbCtlVolume) p->SetVolume(tbCtlVolume->Position());
    if (p) p->SetMuted(!muted);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void TMainForm::btnVolumeMouseEnter(TObject*) {
    const bool muted = btnVolume && btnVolume->Tag() == 1;
    const std::string hint =
        GetLangStringDef(muted ? "INF_OpenVolume" : "INF_CloseVolume", muted ? "Unmute" : "Mute");
    for (TFSButton* b : {btnVolume, btnCtlVolume})
        if (b) b->SetHint(hint);
}

void TMainForm::btnCtlVolumeMouseEnter(TObject* Sender) {
    btnVolumeMouseEnter(Sender);
}

// ---- next and previous ----------------------------------------------------------------------------

void TMainForm::btnPlayNextClick(TObject*) {
    PlayNeighbour(TNeighbour::Next);
}

void TMainForm::btnPlayPrevClick(TObject*) {
    PlayNeighbour(TNeighbour::Previous);
}

void TMainForm::PlayNeighbour(TNeighbour Which) {
    if (!lvFileList) return;
    TFSListItems* rows = lvFileList->Items();
    const int count = rows->Count();
    if (count == 0) return;
    if (IsPlaying() || IsPaused()) StopPreview();
    const int at = lvFileList->ItemIndex();
    if (at >= 0 && at < count) rows->GetItem(at)->SetSelected(false);
    auto pick = [&](int i) {
        TFSListItem* row = rows->GetItem(i);
        if (!RowTask(row)) return false;
        row->SetSelected(true);
        row->SetFocused(true);
        return true;
    };
    if (Which == TNeighbour::Next) {
        for (int i = at + 1 >= count || at < 0 ? 0 : at + 1; i < count; ++i)
            if (pick(i)) break;
    } else {
        for (int i = at <= 0 ? count - 1 : at - 1; i >= 0; --i)
            if (pick(i)) break;
    }
    PlaySelected();
}

// ---- deinterlacing and the view's menu ------------------------------------------------------------

void TMainForm::miEvenInterpolateClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!FPreview || !FPreview->Player() || !FPreview->Processor() || !item) {
        if (FPreview) FPreview->SetDeinterlace(0);
        return;
    }
    for (TMenuItem* m : {miInterlaceNone, miRepeatOdd, miRepeatEven, miOddInterpolate, miEvenInterpolate})
        if (m) m->SetChecked(m == item);
    FPreview->SetDeinterlace(item->Tag());
}

void TMainForm::pmPlayPopup(TObject*) {
    if (miFullScreen) miFullScreen->SetEnabled(!FFullScreen);
    if (miExitFullScreen) miExitFullScreen->SetEnabled(FFullScreen);
    engine::TMediaTask* task = PreviewTask();
    const int mode = task && task->GetEditParams() && FPreview ? FPreview->DeinterlaceMode() : 0;
    for (TMenuItem* m : {miInterlaceNone, miRepeatOdd, miRepeatEven, miOddInterpolate, miEvenInterpolate})
        if (m) m->SetChecked(m->Tag() == mode);
}

// ---- full screen ----------------------------------------------------------------------------------

void TMainForm::miFullScreenClick(TObject*) {
    if (FPreview && FPreview->Player()) SetFullScreen(true);
}

void TMainForm::miExitFullScreenClick(TObject*) {
    if (FPreview && FPreview->Player()) SetFullScreen(false);
}

void TMainForm::SetFullScreen(bool On) {
    if (FPreview && FPreview->Player()) FPreview->SetFullScreen(On);
}

// Entering or leaving full screen, by the window or by the view's own Escape.
void TMainForm::PreviewFullScreenChanged(TObject*) {
    FFullScreen = FPreview && FPreview->FullScreen();
    if (CtlPanel && PlayPanel) {
        CtlPanel->SetVisible(FFullScreen);
        if (FFullScreen) {
            const int h = CtlPanel->Height();
            CtlPanel->SetBounds(0, PlayPanel->ClientHeight() - h, PlayPanel->ClientWidth(), h);
            LayoutControlPanel();
        }
    }
    if (pnlFullScreen) pnlFullScreen->SetVisible(false);
    if (!HandleAllocated()) return;
    if (FFullScreen) {
        SetTimer(Handle(), tmrFullScreenPanel, 1000, nullptr);
        FPanelIdleCount = 1;
        FPreview->ClearKeyPressed();
        POINT p{};
        GetCursorPos(&p);
        FLastCursorPos = TPoint{p.X, p.Y};
    } else {
        KillTimer(Handle(), tmrFullScreenPanel);
        if (!IsPlaying() && !IsPaused()) HideIdlePreview();
    }
}

void TMainForm::LayoutControlPanel() {
    if (!CtlPanel) return;
    const int h = CtlPanel->ClientHeight();
    int right = CtlPanel->ClientWidth() - PanelMargin;
    auto placeRight = [&](TControl* c, int width, int gap) {
        if (!c) return;
        right -= width;
        c->SetBounds(right, (h - c->Height()) / 2, width, c->Height());
        right -= gap;
    };
    placeRight(btnExitFullScreen, btnExitFullScreen ? btnExitFullScreen->Width() : 0, PanelGap * 2);
    placeRight(tbCtlVolume, tbCtlVolume ? tbCtlVolume->Width() : 0, PanelGap);
    placeRight(btnCtlVolume, btnCtlVolume ? btnCtlVolume->Width() : 0, PanelGap * 2);
    if (lblCtlProgInfo) {
        // Room for the longest time text, whatever the label shows now.
        const std::string shown = lblCtlProgInfo->Caption();
        lblCtlProgInfo->SetCaption("00:00:00/00:00:00");
        const int width = std::max(lblCtlProgInfo->Width(), TimeTextMinWidth);
        lblCtlProgInfo->SetCaption(shown);
        placeRight(lblCtlProgInfo, width, PanelGap * 2);
    }
    const int left = btnPlayNext ? btnPlayNext->Left() + btnPlayNext->Width() + PanelGap * 2 : PanelMargin;
    if (vtbCtlPlayer) {
        vtbCtlPlayer->SetBounds(left, (h - vtbCtlPlayer->Height()) / 2, std::max(MinBarWidth, right - left),
                                vtbCtlPlayer->Height());
        // One step a pixel, as the window's own bar: the position moves as the time runs.
        vtbCtlPlayer->SetMax(std::max(1, vtbCtlPlayer->Width()));
    }
}

bool TMainForm::IsCursorInControlPanel() {
    if (!CtlPanel || !PlayPanel) return false;
    POINT p{};
    GetCursorPos(&p);
    const TPoint c = PlayPanel->ScreenToClient(TPoint{p.X, p.Y});
    return CtlPanel->BoundsRect().Contains(c);
}

void TMainForm::SetControlPanelVisible(bool Show) {
    if (!CtlPanel || CtlPanel->Visible() == Show) return;
    if (CtlPanel->HandleAllocated())
        AnimateWindow(CtlPanel->Handle(), PanelSlideMs, Show ? PanelSlideIn : PanelSlideOut);
    CtlPanel->SetVisible(Show);
    CtlPanel->Repaint();
}

void TMainForm::FullScreenPanelTick() {
    if (!FFullScreen || !CtlPanel) return;
    POINT p{};
    GetCursorPos(&p);
    FCursorPos = TPoint{p.X, p.Y};
    const bool moved = FCursorPos.X != FLastCursorPos.X || FCursorPos.Y != FLastCursorPos.Y;
    const bool keyed = FPreview && FPreview->KeyPressed();
    if (CtlPanel->Visible() && !IsCursorInControlPanel() && !moved) {
        if (--FPanelIdleCount <= 0) {
            FPanelIdleCount = 1;
            SetControlPanelVisible(false);
        }
    } else if ((moved || keyed) && IsCursorInControlPanel()) {
        SetControlPanelVisible(true);
        FPanelIdleCount = 1;
    }
    FLastCursorPos = FCursorPos;
    if (FPreview) FPreview->ClearKeyPressed();
}

void TMainForm::PlayPanelDblClick(TObject*) {
    if (!PreviewTask() && !(PlayPanel && PlayPanel->Visible())) return;
    if (!FFullScreen && btnPlayPrev) btnPlayPrev->SetEnabled(CanPlayPrevious());
    SetFullScreen(!FFullScreen);
}

void TMainForm::PlayPanelKeyDown(TObject*, Word& Key, TShiftState) {
    if (FPreview) FPreview->KeyDown(Key);
}

void TMainForm::PlayPanelMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    if (PlayPanel && PlayPanel->CanFocus()) PlayPanel->SetFocus();
}

void TMainForm::PlayPanelMouseMove(TObject*, TShiftState, int, int) {
    if (pnlFullScreen && !FFullScreen && (IsPlaying() || IsPaused())) pnlFullScreen->SetVisible(true);
}

void TMainForm::SkinFormMouseMove(TObject*, TShiftState, int X, int Y) {
    if (pnlFullScreen && PlayPanel) pnlFullScreen->SetVisible(PlayPanel->BoundsRect().Contains(TPoint{X, Y}));
}

// ---- snapshots ------------------------------------------------------------------------------------

TSnapshotResult TMainForm::TakeSnapshot() {
    if (!FPreview) return TSnapshotResult::NothingToTake;
    const TSnapshotResult r = FPreview->TakeSnapshot();
    if (r == TSnapshotResult::FolderUnusable || r == TSnapshotResult::WriteFailed) {
        // The folder's own name: a whole path would not fit the box.
        std::string folder = TPreviewPlayback::SnapshotFolder();
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        ShowMsgBox(GetLangStringDef("INF_ErrorTitle", "Error"),
                   SafeFormat(GetLangStringDef("INF_SnapshotFailed",
                                               "The snapshot cannot be saved in the folder \"%s\"."),
                              {WideExtractFileName(folder)}),
                   6);
    }
    return r;
}

void TMainForm::btnSnapshotClick(TObject*) {
    TakeSnapshot();
}

void TMainForm::btnLoadSnapMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    if (miSnapshot && btnSnapshot) miSnapshot->SetEnabled(btnSnapshot->Enabled());
    if (pmLoadSnap && btnLoadSnap) {
        const TPoint p = btnLoadSnap->ClientToScreen(TPoint{0, btnLoadSnap->Height()});
        pmLoadSnap->Popup(p.X, p.Y);
    }
}

void TMainForm::OpenSnapshotFolder() {
    TPreviewPlayback::OpenSnapshotFolder();
}

void TMainForm::SetSnapshotFolder() {
    std::string folder = TPreviewPlayback::SnapshotFolder();
    if (!WideDirectoryExists(folder)) WideCreateDir(folder);
    for (;;) {
        std::string chosen = folder;
        if (!SelectDirectory(GetLangStringDef("INF_Select_Folder", "Select a folder"), "", chosen, 1 | 8,
                             this))
            return;
        if (WideDirectoryExists(chosen)) {
            MainConfig.WriteString("System", "SnapshotPath", chosen);
            return;
        }
        ShowMsgBox(GetLangString("Info_Title"),
                   GetLangStringDef("INF_Folder_UnExists", "The folder does not exist."), 0);
    }
}

void TMainForm::miOpenSnapshotClick(TObject*) {
    OpenSnapshotFolder();
}

void TMainForm::miSetSnapshotClick(TObject*) {
    SetSnapshotFolder();
}

void TMainForm::miJPEGFormatClick(TObject*) {
    if (!miJPEGFormat || miJPEGFormat->Checked()) return;
    miJPEGFormat->SetChecked(true);
    if (miBMPFormat) miBMPFormat->SetChecked(false);
    TPreviewPlayback::SetSnapshotFormat("jpg");
}

void TMainForm::miBMPFormatClick(TObject*) {
    if (!miBMPFormat || miBMPFormat->Checked()) return;
    miBMPFormat->SetChecked(true);
    if (miJPEGFormat) miJPEGFormat->SetChecked(false);
    TPreviewPlayback::SetSnapshotFormat("bmp");
}

// ---- closing ----------------------------------------------------------------------------------------

void TMainForm::ClosePreviewForExit() {
    if (!FPreview || !FPreview->Player()) return;
    FPreview->Player()->Stop();
    if (Application) Application->ProcessMessages();
    if (PlayPanel) PlayPanel->SetCropVisible(false);
}

void TMainForm::ReleasePreviewObjects() {
    if (HandleAllocated()) KillTimer(Handle(), tmrFullScreenPanel);
    FPreview.reset();
    FFullScreen = false;
}
