// The main window's preview: the selected task plays in the window, with its position and
// volume bars, full screen, deinterlacing and snapshots.
#include "controls/FSButton.h"
#include "controls/FSPanel.h"
#include "controls/FSSkinButton.h"
#include "controls/FSTrackBar.h"
#include "vcl/Label.h"
#include "workspace/MainForm.h"
#include "workspace/MediaPlayView.h"

void TMainForm::btnPlayClick(TObject*) {}
void TMainForm::btnStopClick(TObject*) {
    StopPreview();
}
void TMainForm::btnPlayNextClick(TObject*) {}
void TMainForm::btnPlayPrevClick(TObject*) {}
void TMainForm::vtbPlayerTrackButtonDown(TObject*) {}
void TMainForm::vtbPlayerChanging(TObject*) {}
void TMainForm::vtbPlayerChange(TObject*) {}
void TMainForm::tbVolumeChange(TObject*) {}
void TMainForm::tbCtlVolumeChange(TObject*) {}
void TMainForm::btnCtlVolumeClick(TObject*) {}
void TMainForm::btnVolumeMouseEnter(TObject*) {}
void TMainForm::btnCtlVolumeMouseEnter(TObject*) {}
void TMainForm::miEvenInterpolateClick(TObject*) {}
void TMainForm::pmPlayPopup(TObject*) {}
void TMainForm::miFullScreenClick(TObject*) {}
void TMainForm::miExitFullScreenClick(TObject*) {}
void TMainForm::PlayPanelDblClick(TObject*) {}
void TMainForm::PlayPanelKeyDown(TObject*, Word&, TShiftState) {}
void TMainForm::PlayPanelMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TMainForm::PlayPanelMouseMove(TObject*, TShiftState, int, int) {}
void TMainForm::SkinFormMouseMove(TObject*, TShiftState, int, int) {}
void TMainForm::btnSnapshotClick(TObject*) {}
void TMainForm::btnLoadSnapMouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
void TMainForm::miOpenSnapshotClick(TObject*) {}
void TMainForm::miSetSnapshotClick(TObject*) {}
void TMainForm::miJPEGFormatClick(TObject*) {}
void TMainForm::miBMPFormatClick(TObject*) {}
void TMainForm::RefreshPlayCaption() {}
void TMainForm::PlaySelected() {}
void TMainForm::StopPreview() {}
void TMainForm::PausePreview() {}
void TMainForm::ResumePreview() {}
int TMainForm::PlayerState() const {
    return 0;
}
engine::TMediaTask* TMainForm::PreviewTask() const {
    return FPreviewTask;
}
void TMainForm::FullScreenPanelTick() {}
void TMainForm::ClosePreviewForExit() {}
void TMainForm::ReleasePreviewObjects() {}
