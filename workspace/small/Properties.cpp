#include "workspace/small/Properties.h"

#include <algorithm>

#include "controls/FSButton.h"
#include "controls/FSEdit.h"
#include "controls/FSPanel.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "rtl/MathUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/Label.h"
#include "workspace/services/PrjUtils.h"

VC_PUBLISH(TPropertiesForm) {
    using T = TPropertiesForm;
    P.Field("lblFileName", &T::lblFileName);
    P.Field("edtFileName", &T::edtFileName);
    P.Field("lblLength", &T::lblLength);
    P.Field("edtlength", &T::edtlength);
    P.Field("gbvideo", &T::gbvideo);
    P.Field("lblReso", &T::lblReso);
    P.Field("edtReso", &T::edtReso);
    P.Field("lblVBitrate", &T::lblVBitrate);
    P.Field("edtVBitrate", &T::edtVBitrate);
    P.Field("lblFRate", &T::lblFRate);
    P.Field("edtFRate", &T::edtFRate);
    P.Field("gbAudio", &T::gbAudio);
    P.Field("lblSRate", &T::lblSRate);
    P.Field("edtSRate", &T::edtSRate);
    P.Field("lblChannel", &T::lblChannel);
    P.Field("edtChannel", &T::edtChannel);
    P.Field("lblABitRate", &T::lblABitRate);
    P.Field("edtABitRate", &T::edtABitRate);
    P.Field("btnOk", &T::btnOk);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::FormClose>("FormClose");
}

TPropertiesForm::TPropertiesForm(TComponent* AOwner) : TSkinForm(AOwner) {}

void TPropertiesForm::FormCreate(TObject*) {
    // The skinned edit does not publish ReadOnly, so the fields are locked here.
    for (TFSEdit* e :
         {edtFileName, edtlength, edtReso, edtVBitrate, edtFRate, edtSRate, edtChannel, edtABitRate})
        if (e) e->SetReadOnly(true);
    TranslateForm(this);
    KeepLabelFonts();
    CloseButton.Hint = GetLangString("INF_CLOSE");
}

void TPropertiesForm::WndProc(TMessage& Message) {
    TSkinForm::WndProc(Message);
    if (Message.Msg == WM_LANGUAGECHANGED) KeepLabelFonts();
}

void TPropertiesForm::KeepLabelFonts() {
    // The group boxes take their skin's bold caption font; their labels stay in the form's.
    for (TLabel* l : {lblReso, lblVBitrate, lblFRate, lblSRate, lblChannel, lblABitRate}) {
        if (!l) continue;
        l->SetParentFont(false);
        l->Font()->Assign(Font());
    }
}

void TPropertiesForm::FormClose(TObject*, TCloseAction& Action) {
    // The caller frees the window after its modal loop.
    Action = caHide;
}

namespace {
std::string ChannelText(int32_t Channels) {
    if (Channels == 1) return GetLangString("INF_1Channel");
    if (Channels == 2) return GetLangString("INF_2Channel");
    return SafeFormat(GetLangString("INF_nChannel"), {Channels});
}

void SetText(TFSEdit* Edit, const std::string& Text) {
    if (Edit) Edit->SetText(Text);
}
} // namespace

void ShowProperties(TPropertiesForm* Window, engine::TMediaTask* Task) {
    if (!Window || !Task) return;
    SetText(Window->edtFileName, Task->Name);
    SetText(Window->edtlength,
            SecondsToTimeStr(static_cast<uint32_t>(std::max<int64_t>(0, Round(Task->GetDuration())))));
    const engine::TMediaTaskMediaSource* s = Task->GetSource();
    if (!s) return;
    // A rate the file does not state is unknown, not zero; a stated one shows at least 1 kbps.
    const auto kbps = [](uint32_t BitsPerSecond) {
        if (BitsPerSecond == 0) return GetLangString("INF_Unknown");
        return SafeFormat("%d kbps", {static_cast<int32_t>(std::max<uint32_t>(1, BitsPerSecond / 1000))});
    };
    SetText(Window->edtReso, SafeFormat("%d x %d", {s->VideoWidth(), s->VideoHeight()}));
    SetText(Window->edtVBitrate, kbps(s->VideoProps[media::viBitRate]));
    SetText(Window->edtFRate, FrameRateToStr(s->VideoFrameRate()) + " fps");
    SetText(Window->edtSRate,
            SafeFormat("%d Hz", {static_cast<int32_t>(s->AudioProps[media::aiSampleRate])}));
    SetText(Window->edtABitRate, kbps(s->AudioProps[media::aiBitRate]));
    SetText(Window->edtChannel, ChannelText(static_cast<int32_t>(s->AudioProps[media::aiChannels])));
}
