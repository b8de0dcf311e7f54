// The video editor's watermark and subtitle pages.
#include <algorithm>

#include "controls/FSButton.h"
#include "controls/FSButtonEdit.h"
#include "controls/FSCheckBox.h"
#include "controls/FSLabel.h"
#include "controls/FSRadioButton.h"
#include "controls/FSSpinEdit.h"
#include "controls/FSTabControl.h"
#include "controls/FSTrackBar.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "skin/CommonFuncs.h"
#include "vcl/ChangeEvents.h"
#include "vcl/Dialogs.h"
#include "workspace/editors/EditorPreview.h"
#include "workspace/editors/VideoEditForm.h"
#include "workspace/preview/MPVCropControl.h"
#include "workspace/preview/MediaPlayView.h"
#include "workspace/services/PrjUtils.h"

using namespace workspace;
using engine::TMediaTaskEditParams;

namespace {
constexpr int MaxMarkTextLength = 1023;
const char* const SubtitleFilter = "All supported SubTitle File|*.srt;*.ass;*.ssa|srt SubTitle files "
                                   "(*.srt)|*.srt|ass SubTitle files (*.ass)|*.ass|ssa SubTitle files "
                                   "(*.ssa)|*.ssa";

// The program's values for a pair: neither control's handler runs for them. An edit that holds
// the value already keeps its text: the user may be typing there, and writing it back would move
// the caret or clamp a number half typed.
void SetEditAndBar(TFSSpinEdit* Edit, TFSVideoTrackBar* Bar, int Value) {
    TProgramSet set{Edit, Bar};
    if (Edit && Edit->Value() != Value) Edit->SetValue(Value);
    if (Bar) Bar->SetPosition(Value);
}

void SetEditAndBarMax(TFSSpinEdit* Edit, TFSVideoTrackBar* Bar, int Max) {
    TProgramSet set{Edit, Bar};
    if (Edit) Edit->SetMaxValue(Max);
    if (Bar) Bar->SetMax(Max);
}

void SetEditValue(TFSSpinEdit* Edit, int Value) {
    SetEditAndBar(Edit, nullptr, Value);
}
} // namespace

// ---- the watermark of the current kind ---------------------------------------------------------

int TVideoEditForm::WatermarkKind() const {
    return rbTextWM && rbTextWM->Checked() ? wkiText : wkiPicture;
}

TPoint TVideoEditForm::GetWatermarkPos() const {
    return KindState(WatermarkKind()).Pos;
}

TPoint TVideoEditForm::GetWatermarkSize() const {
    // A text has no size until its picture is made.
    if (WatermarkKind() == wkiText && !FSeenMarkImage) return {0, 0};
    return KindState(WatermarkKind()).Size;
}

int TVideoEditForm::GetWatermarkTransparency() const {
    return KindState(WatermarkKind()).Transparency;
}

void TVideoEditForm::SetWatermarkPos(const TPoint& P) {
    FMarkState[WatermarkKind()].Pos = P;
    SetEditAndBar(sedMarkLeft, tbMarkLeft, P.X);
    SetEditAndBar(sedMarkTop, tbMarkTop, P.Y);
    RefreshWatermark(TReload::No);
}

void TVideoEditForm::SetWatermarkSize(const TPoint& S) {
    FMarkState[WatermarkKind()].Size = S;
    SetEditValue(sedMarkImageWidth, S.X);
    SetEditValue(sedMarkImageHeight, S.Y);
    RefreshWatermark(TReload::No);
}

void TVideoEditForm::SetWatermarkTransparency(int T) {
    FMarkState[WatermarkKind()].Transparency = std::clamp(T, 0, 100);
    SetEditAndBar(sedMarkTrans, tbMarkTrans, FMarkState[WatermarkKind()].Transparency);
    RefreshWatermark(TReload::No);
}

void TVideoEditForm::UpdateWatermarkLimits() {
    const TSize out = OutputSize();
    const TPoint s = GetWatermarkSize(), p = GetWatermarkPos();
    // The page's own switch comes first: with the watermark off the place stays greyed.
    const bool on = HasVideo() && chbWatermark && chbWatermark->Checked();
    const bool horz = on && out.cx - s.X >= 1, vert = on && out.cy - s.Y >= 1;
    for (TControl* c : std::initializer_list<TControl*>{sedMarkLeft, tbMarkLeft})
        if (c) c->SetEnabled(horz);
    for (TControl* c : std::initializer_list<TControl*>{sedMarkTop, tbMarkTop})
        if (c) c->SetEnabled(vert);
    const int maxX = std::max(1, out.cx - s.X), maxY = std::max(1, out.cy - s.Y);
    SetEditAndBarMax(sedMarkLeft, tbMarkLeft, maxX);
    SetEditAndBarMax(sedMarkTop, tbMarkTop, maxY);
    // The place stays in its range: where the edits cannot show it, the mark goes to their end.
    const TPoint in{std::clamp(p.X, 0, maxX), std::clamp(p.Y, 0, maxY)};
    if (in.X != p.X || in.Y != p.Y) {
        SetWatermarkPos(in);
    } else {
        SetEditAndBar(sedMarkTop, tbMarkTop, p.Y);
        SetEditAndBar(sedMarkLeft, tbMarkLeft, p.X);
    }
}

void TVideoEditForm::StoreWatermark() {
    TMediaTaskEditParams* E = FWork.get();
    E->SetWatermarkEnabled(chbWatermark && chbWatermark->Checked());
    E->WatermarkKind = WatermarkKind() == wkiText ? engine::wkText : engine::wkPicture;
    if (edtMarkImage) E->WatermarkFile = Trim(edtMarkImage->GetText());
    if (edtMarkText) E->WatermarkText = edtMarkText->GetText().substr(0, 4 * MaxMarkTextLength);
    if (MarkFontDialog) {
        const engine::TFontDescription font = FontToDescription(MarkFontDialog->Font());
        if (!(font == *E->WatermarkFont())) E->ClearWatermarkImage();
        E->SetWatermarkFont(&font);
    }
    const TWatermarkKindState& s = KindState(WatermarkKind());
    E->WatermarkTransparency = s.Transparency;
    E->SetWatermarkPosition(s.Pos);
    E->SetWatermarkSize(s.Size);
}

engine::TDibImage* TVideoEditForm::GetWatermarkImage() {
    if (!chbWatermark || !chbWatermark->Checked()) return nullptr;
    StoreWatermark();
    engine::TDibImage* image = FWork->GetWatermarkImage();
    FMarkTextChanged = false;
    // An image seen before keeps the size and place it has; a new one is measured.
    const bool seen = image && image == FSeenMarkImage;
    FSeenMarkImage = image;
    if (!image || seen) return image;
    const TPoint stored = GetWatermarkSize();
    if (stored.X > 0 && stored.Y > 0 && !FMarkReload) {
        SetEditValue(sedMarkImageWidth, stored.X);
        SetEditValue(sedMarkImageHeight, stored.Y);
    } else {
        // A new picture or text comes at its own pixel size, whatever the output's shape; a new
        // picture at the top-left corner.
        const TSize out = OutputSize();
        TPoint own{std::min(image->GetWidth(), std::max(1, out.cx)),
                   std::min(image->GetHeight(), std::max(1, out.cy))};
        FMarkState[WatermarkKind()].Size = own;
        SetEditValue(sedMarkImageWidth, own.X);
        SetEditValue(sedMarkImageHeight, own.Y);
        if (WatermarkKind() == wkiPicture) {
            FMarkState[wkiPicture].Pos = {0, 0};
            SetEditAndBar(sedMarkLeft, tbMarkLeft, 0);
            SetEditAndBar(sedMarkTop, tbMarkTop, 0);
        }
        StoreWatermark();
    }
    // The place's range follows the size: a mark as large as the output has no room to move.
    UpdateWatermarkLimits();
    return image;
}

void TVideoEditForm::UpdateWatermarkPreview() {
    if (!FProcessor) return;
    engine::TDibImage* image = GetWatermarkImage();
    const TSize out = OutputSize();
    if (image && SourceWidth() > 0 && SourceHeight() > 0 && out.cx > 0 && out.cy > 0) {
        const TPoint s = GetWatermarkSize();
        if (sedMarkImageWidth && sedMarkImageHeight && s.X == sedMarkImageWidth->MaxValue() &&
            s.Y == sedMarkImageHeight->MaxValue()) {
            // A mark as large as the output stands at its corner.
            FMarkState[WatermarkKind()].Pos = {0, 0};
            SetEditAndBar(sedMarkLeft, tbMarkLeft, 0);
            SetEditAndBar(sedMarkTop, tbMarkTop, 0);
        }
        const TPoint p = GetWatermarkPos();
        if (OutputWindow) {
            // A stopped player keeps its last picture (the end of the clip), and the mark is
            // placed on it as on a playing one.
            const engine::TMediaPlayer* player = FPlayer.get();
            OutputWindow->SetCropVisible(player && (player->State() == engine::psPlaying ||
                                                    player->State() == engine::psPaused ||
                                                    player->State() == engine::psStopped));
            OutputWindow->SetCropRect({p.X, p.Y, p.X + s.X, p.Y + s.Y});
            OutputWindow->GetCropControl()->SetHandlesVisible(true);
        }
        FWork->ApplyWatermark(FProcessor.Get());
    } else {
        SetOutputFrameVisible(false);
        FProcessor->SetUserWatermarkImage(nullptr, nullptr, 100, nullptr);
    }
}

void TVideoEditForm::RefreshWatermark(TReload Reload) {
    if (FMarkBusy || !FTask) return;
    FMarkBusy = true;
    const bool playing = IsPlaying(FPlayer.get());
    if (Reload == TReload::Yes) {
        PausePreview();
        FWork->ClearWatermarkImage();
        FSeenMarkImage = nullptr;
    }
    UpdateWatermarkPreview();
    if (chbWatermark && chbWatermark->Checked() && playing) ResumePreview();
    FMarkBusy = false;
    if (FPlayer) FPlayer->Update();
}

void TVideoEditForm::SetWatermarkKindControls(bool Enable) {
    const bool picture = WatermarkKind() == wkiPicture;
    if (edtMarkImage) edtMarkImage->SetEnabled(Enable && picture);
    if (edtMarkText) edtMarkText->SetEnabled(Enable && !picture);
    for (TControl* c :
         std::initializer_list<TControl*>{lblMarkImageSize, sedMarkImageWidth, sedMarkImageHeight, lblMarkX})
        if (c) c->SetVisible(picture);
}

void TVideoEditForm::Refuse(const std::string& Why) {
    FLastRefusal = Why;
    if (!QuietRefusals) ShowMsgBox(GetLangString("Info_Title"), Why, 0);
}

// ---- watermark handlers ------------------------------------------------------------------------

void TVideoEditForm::OutputWindowCropAreaChange(TObject*) {
    if (!OutputWindow) return;
    const TRect R = OutputWindow->GetCropRect();
    FMarkBusy = true;
    SetWatermarkPos({R.Left, R.Top});
    SetWatermarkSize({R.Width(), R.Height()});
    UpdateWatermarkLimits();
    FMarkBusy = false;
    UpdateWatermarkPreview();
    if (FPlayer) FPlayer->Update();
}

void TVideoEditForm::tbMarkTopChanging(TObject*) {
    if (tbMarkLeft && tbMarkTop) SetWatermarkPos({tbMarkLeft->Position(), tbMarkTop->Position()});
}

void TVideoEditForm::tbMarkTransChanging(TObject*) {
    if (tbMarkTrans) SetWatermarkTransparency(tbMarkTrans->Position());
}

void TVideoEditForm::sedMarkLeftChange(TObject*) {
    if (sedMarkLeft && tbMarkLeft) {
        SetEditAndBar(nullptr, tbMarkLeft, sedMarkLeft->Value());
        tbMarkTopChanging(tbMarkLeft);
    }
}

void TVideoEditForm::sedMarkTopChange(TObject*) {
    if (sedMarkTop && tbMarkTop) {
        SetEditAndBar(nullptr, tbMarkTop, sedMarkTop->Value());
        tbMarkTopChanging(tbMarkTop);
    }
}

void TVideoEditForm::sedMarkTransChange(TObject*) {
    if (sedMarkTrans && tbMarkTrans) {
        SetEditAndBar(nullptr, tbMarkTrans, sedMarkTrans->Value());
        tbMarkTransChanging(tbMarkTrans);
    }
}

void TVideoEditForm::sedMarkImageWidthChange(TObject*) {
    if (!sedMarkImageWidth || !sedMarkImageHeight || FMarkBusy) return;
    SetWatermarkSize({sedMarkImageWidth->Value(), sedMarkImageHeight->Value()});
    UpdateWatermarkLimits();
}

void TVideoEditForm::sedMarkImageWidthKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_RETURN && sedMarkImageHeight && sedMarkImageHeight->CanFocus()) {
        sedMarkImageHeight->SetFocus();
        Key = 0; // not the default button's
    }
}

void TVideoEditForm::sedMarkImageHeightKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_RETURN && sedMarkImageWidth && sedMarkImageWidth->CanFocus()) {
        sedMarkImageWidth->SetFocus();
        Key = 0;
    }
}

void TVideoEditForm::rbImageWMClick(TObject*) {
    const TWatermarkKindState s{GetWatermarkPos(), GetWatermarkSize(), GetWatermarkTransparency()};
    FMarkBusy = true;
    SetWatermarkTransparency(s.Transparency);
    SetWatermarkPos(s.Pos);
    SetWatermarkSize(s.Size);
    // The other kind's size may have held the position's range too narrow for this place: with
    // this kind's range, the place is put again.
    UpdateWatermarkLimits();
    if ((tbMarkLeft && tbMarkLeft->Position() != s.Pos.X) || (tbMarkTop && tbMarkTop->Position() != s.Pos.Y))
        SetWatermarkPos(s.Pos);
    FMarkBusy = false;
    RefreshWatermark(TReload::Yes);
    SetWatermarkKindControls(true);
}

void TVideoEditForm::edtMarkImageButtonClick(TObject*) {
    if (!OpenMarkDialog || !OpenMarkDialog->Execute()) return;
    const std::string file = OpenMarkDialog->FileName;
    const std::string why = CheckWatermarkPicture(file);
    if (!why.empty()) {
        Refuse(why);
        return;
    }
    FMarkReload = true;
    FLastMarkPicture = file;
    if (edtMarkImage) {
        TProgramSet set{edtMarkImage};
        edtMarkImage->SetText(file);
    }
    SetWatermarkTransparency(0);
    RefreshWatermark(TReload::Yes);
    FMarkReload = false;
}

void TVideoEditForm::edtMarkImageChange(TObject*) {
    FMarkTextChanged = true;
    FMarkReload = true;
    RefreshWatermark(TReload::Yes);
    FMarkReload = false;
}

void TVideoEditForm::edtMarkImageExit(TObject*) {
    if (FMarkTextChanged) edtMarkImageChange(edtMarkImage);
    // A typed file that does not decode is said so once, when the user leaves the edit.
    const std::string file = edtMarkImage ? Trim(edtMarkImage->GetText()) : std::string();
    if (file == FLastMarkPicture) return;
    FLastMarkPicture = file;
    if (!file.empty()) {
        const std::string why = CheckWatermarkPicture(file);
        if (!why.empty()) Refuse(why);
    }
}

void TVideoEditForm::edtMarkImageKeyPress(TObject*, char& Key) {
    if (Key == 13) edtMarkImageExit(edtMarkImage);
}

void TVideoEditForm::edtMarkTextChange(TObject*) {
    FMarkReload = true;
    RefreshWatermark(TReload::Yes);
    FMarkReload = false;
}

void TVideoEditForm::edtMarkTextButtonClick(TObject*) {
    if (MarkFontDialog && MarkFontDialog->Execute()) RefreshWatermark(TReload::Yes);
}

void TVideoEditForm::btnResetWatermarkClick(TObject*) {
    SetWatermarkTransparency(0);
    SetWatermarkPos({0, 0});
    if (MarkFontDialog) SetDefaultEditorFont(MarkFontDialog->Font());
    FMarkReload = true;
    RefreshWatermark(TReload::Yes);
    FMarkReload = false;
    if (!GetWatermarkImage()) {
        SetWatermarkSize({0, 0});
        UpdateWatermarkLimits();
    }
}

void TVideoEditForm::chbWatermarkClick(TObject*) {
    const bool on = chbWatermark && chbWatermark->Checked();
    if (tabWaterMark && HasVideo()) {
        EnableChildControls(tabWaterMark, on, {chbWatermark});
        SetWatermarkKindControls(on);
        if (on) UpdateWatermarkLimits(); // a mark as large as the picture has no place to move to
    }
    RefreshWatermark(TReload::Yes);
}

// ---- loading -----------------------------------------------------------------------------------

void TVideoEditForm::LoadWatermarkAndSubtitle() {
    TMediaTaskEditParams* E = FWork.get();
    if (edtMarkText) edtMarkText->SetMaxLength(MaxMarkTextLength);
    const TSize out = OutputSize();
    const TPoint size = E->GetWatermarkSize(), pos = E->GetWatermarkPosition();
    FMarkBusy = true;
    SetEditAndBarMax(sedMarkLeft, tbMarkLeft, std::max(1, out.cx - size.X));
    SetEditAndBarMax(sedMarkTop, tbMarkTop, std::max(1, out.cy - size.Y));
    if (sedMarkImageWidth) sedMarkImageWidth->SetMaxValue(std::max(0, out.cx));
    if (sedMarkImageHeight) sedMarkImageHeight->SetMaxValue(std::max(0, out.cy));
    if (tbMarkTrans) tbMarkTrans->SetMax(100);
    if (sedMarkTrans) sedMarkTrans->SetMaxValue(100);
    if (chbWatermark) chbWatermark->SetChecked(E->WatermarkEnabled());
    if (rbImageWM) rbImageWM->SetChecked(E->WatermarkKind == engine::wkPicture);
    if (rbTextWM) rbTextWM->SetChecked(E->WatermarkKind == engine::wkText);
    if (edtMarkImage) edtMarkImage->SetText(E->WatermarkFile);
    if (edtMarkText) edtMarkText->SetText(E->WatermarkText);
    if (MarkFontDialog) DescriptionToFont(*E->WatermarkFont(), MarkFontDialog->Font());
    // Both kinds start from the task's one place; each keeps its own from here on.
    for (TWatermarkKindState& s : FMarkState)
        s = {pos, size, E->WatermarkTransparency};
    SetWatermarkTransparency(E->WatermarkTransparency);
    SetWatermarkPos(pos);
    SetWatermarkSize(size);
    FMarkBusy = false;
    FMarkTextChanged = false;
    if (tabWaterMark) {
        const bool on = chbWatermark && chbWatermark->Checked();
        EnableChildControls(tabWaterMark, HasVideo() && on, {chbWatermark});
        if (chbWatermark) chbWatermark->SetEnabled(HasVideo());
        SetWatermarkKindControls(HasVideo() && on);
    }
    UpdateWatermarkLimits();

    engine::TMediaTaskMediaSource* source = FTask ? FTask->GetSource() : nullptr;
    std::string subtitle = E->SubtitleFile;
    if (subtitle.empty() || !WideFileExists(subtitle))
        subtitle =
            FindSubtitleFile(source && WideFileExists(source->FileName) ? source->FileName : std::string());
    FSubtitleFile = !subtitle.empty() && WideFileExists(subtitle) && CheckSubtitleFile(subtitle).empty()
                        ? subtitle
                        : std::string();
    if (edtPicPath) edtPicPath->SetText(FSubtitleFile);
    if (source && source->Kind == engine::skFile) {
        FSubtitleBusy = true;
        if (chbSubTitle) {
            chbSubTitle->SetEnabled(true);
            chbSubTitle->SetChecked(E->TextLayerEnabled);
        }
        if (chbSubTitleUserStyle) chbSubTitleUserStyle->SetChecked(E->SubtitleMode == 1);
        if (SubTitleFontDialog) DescriptionToFont(*E->TextFont(), SubTitleFontDialog->Font());
        SetEditAndBar(sedSubTitleTrans, tbSubTitleTrans, E->TextTransparency);
        const TPoint text = E->GetTextPosition();
        SetEditAndBar(sedSubTitleX, tbSubTitleX, text.X);
        SetEditAndBar(sedSubTitleY, tbSubTitleY, text.Y);
        FSubtitleBusy = false;
        ApplySubtitlePreview();
        EnableSubtitleControls();
    } else {
        if (tabSubTitle) EnableChildControls(tabSubTitle, false, {});
    }
}

// ---- subtitle ----------------------------------------------------------------------------------

std::string TVideoEditForm::GetSubtitleFile() const {
    return !FSubtitleFile.empty() && WideFileExists(FSubtitleFile) ? FSubtitleFile : std::string();
}

bool TVideoEditForm::SetSubtitleFile(const std::string& FileName) {
    const std::string name = Trim(FileName);
    if (!name.empty()) {
        const std::string why = CheckSubtitleFile(name);
        if (!why.empty()) {
            Refuse(why);
            return false;
        }
    }
    FSubtitleFile = name;
    if (edtPicPath) edtPicPath->SetText(name);
    RefreshSubtitle();
    return true;
}

void TVideoEditForm::StoreSubtitle() {
    TMediaTaskEditParams* E = FWork.get();
    engine::TMediaTaskMediaSource* source = FTask ? FTask->GetSource() : nullptr;
    if (!source || source->Kind != engine::skFile) return;
    E->SubtitleFile = GetSubtitleFile();
    E->TextLayerEnabled = chbSubTitle && chbSubTitle->Checked();
    E->SubtitleMode = chbSubTitleUserStyle && chbSubTitleUserStyle->Checked() ? 1 : 0;
    if (SubTitleFontDialog) {
        const engine::TFontDescription font = FontToDescription(SubTitleFontDialog->Font());
        E->SetTextFont(&font);
    }
    E->TextTransparency = sedSubTitleTrans ? sedSubTitleTrans->Value() : 0;
    E->SetTextPosition({sedSubTitleX ? sedSubTitleX->Value() : 0, sedSubTitleY ? sedSubTitleY->Value() : 0});
}

void TVideoEditForm::RefreshSubtitle() {
    if (FSubtitleBusy || !FTask) return;
    FSubtitleBusy = true;
    ApplySubtitlePreview();
    FSubtitleBusy = false;
}

void TVideoEditForm::ApplySubtitlePreview() {
    StoreSubtitle();
    if (!FProcessor) return;
    FWork->ApplyTextLayer(FProcessor.Get());
    if (IsPaused(FPlayer.get()) || (FPlayer && FPlayer->State() == engine::psStopped)) FPlayer->Update();
}

void TVideoEditForm::EnableSubtitleControls() {
    const bool on = chbSubTitle && chbSubTitle->Checked();
    const bool own = on && chbSubTitleUserStyle && chbSubTitleUserStyle->Checked();
    if (edtPicPath) edtPicPath->SetEnabled(on);
    if (chbSubTitleUserStyle) chbSubTitleUserStyle->SetEnabled(on);
    for (TControl* c : std::initializer_list<TControl*>{
             btnSubTitleReset, btnSubTitleFont, lblSubTitleX, lblSubTitleY, lblSubTitleTrans, tbSubTitleX,
             tbSubTitleY, tbSubTitleTrans, sedSubTitleX, sedSubTitleY, sedSubTitleTrans})
        if (c) c->SetEnabled(own);
}

void TVideoEditForm::chbSubTitleClick(TObject*) {
    EnableSubtitleControls();
    RefreshSubtitle();
}

void TVideoEditForm::edtPicPathButtonClick(TObject*) {
    std::unique_ptr<TOpenDialog> dialog(new TOpenDialog(this));
    std::string filter = GetLangString("VF_SubPicFilter");
    dialog->Filter = filter.empty() ? SubtitleFilter : filter;
    if (dialog->Execute()) SetSubtitleFile(dialog->FileName);
}

void TVideoEditForm::btnSubTitleFontClick(TObject*) {
    if (SubTitleFontDialog && SubTitleFontDialog->Execute()) RefreshSubtitle();
}

void TVideoEditForm::tbSubTitleTransChanging(TObject*) {
    if (sedSubTitleY && tbSubTitleY) SetEditValue(sedSubTitleY, tbSubTitleY->Position());
    if (sedSubTitleX && tbSubTitleX) SetEditValue(sedSubTitleX, tbSubTitleX->Position());
    if (sedSubTitleTrans && tbSubTitleTrans) SetEditValue(sedSubTitleTrans, tbSubTitleTrans->Position());
    RefreshSubtitle();
}

void TVideoEditForm::tbSubTitleTransChange(TObject*) {
    RefreshSubtitle();
}

// The slider follows the edit typed in, quietly: an edit being typed keeps its text.
void TVideoEditForm::SubtitleBarFollows(TObject* Edit) {
    for (auto [edit, bar] : {std::pair{sedSubTitleX, tbSubTitleX}, std::pair{sedSubTitleY, tbSubTitleY},
                             std::pair{sedSubTitleTrans, tbSubTitleTrans}})
        if (edit && bar && Edit == static_cast<TObject*>(edit)) SetEditAndBar(nullptr, bar, edit->Value());
}

void TVideoEditForm::sedSubTitleAngleChange(TObject* Sender) {
    SubtitleBarFollows(Sender);
    RefreshSubtitle();
}

void TVideoEditForm::sedSubTitleTransChange(TObject* Sender) {
    SubtitleBarFollows(Sender);
    RefreshSubtitle();
}

void TVideoEditForm::btnSubTitleResetClick(TObject*) {
    if (!chbSubTitleUserStyle || !chbSubTitleUserStyle->Checked()) return;
    if (!GetSubtitleFile().empty() && sedSubTitleX && sedSubTitleY) {
        SetEditAndBar(sedSubTitleY, tbSubTitleY, static_cast<int>(sedSubTitleY->MaxValue() / 10.0 * 9));
        SetEditAndBar(sedSubTitleX, tbSubTitleX, static_cast<int>(sedSubTitleX->MaxValue() / 3.0));
    } else {
        SetEditAndBar(sedSubTitleY, tbSubTitleY, 0);
        SetEditAndBar(sedSubTitleX, tbSubTitleX, 0);
    }
    SetEditAndBar(sedSubTitleTrans, tbSubTitleTrans, 0);
    if (SubTitleFontDialog) SetDefaultEditorFont(SubTitleFontDialog->Font());
    RefreshSubtitle();
}
