#include "workspace/formats/SettingsForm.h"

#include <cmath>

#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSPanel.h"
#include "controls/FSRadioButton.h"
#include "controls/FSSkinButton.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTables.h"
#include "engine/MediaTaskParams.h"
#include "engine/MediaTaskPro.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "media/core/HandleRegistry.h"
#include "media/encmgr/EncMgr.h"
#include "rtl/MathUtils.h"
#include "rtl/ScopeGuard.h"
#include "rtl/SysUtils.h"
#include "vcl/Label.h"
#include "workspace/formats/FormatRules.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/picker/ProfileEdit.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/InputQuery.h"

using namespace workspace;

VC_PUBLISH(TSettingsForm) {
    using T = TSettingsForm;
    P.Field("lblFormat", &T::lblFormat);
    P.Field("cbProfile", &T::cbProfile);
    P.Field("gbVideo", &T::gbVideo);
    P.Field("lblVEnc", &T::lblVEnc);
    P.Field("lblReso", &T::lblReso);
    P.Field("lblVFRate", &T::lblVFRate);
    P.Field("lblVBRate", &T::lblVBRate);
    P.Field("cboVEnc", &T::cboVEnc);
    P.Field("cboReso", &T::cboReso);
    P.Field("cboVFRate", &T::cboVFRate);
    P.Field("cboVBRate", &T::cboVBRate);
    P.Field("gbAudio", &T::gbAudio);
    P.Field("lblAEnc", &T::lblAEnc);
    P.Field("lblSRate", &T::lblSRate);
    P.Field("lblChannel", &T::lblChannel);
    P.Field("lblABRate", &T::lblABRate);
    P.Field("cboAEnc", &T::cboAEnc);
    P.Field("cboSRate", &T::cboSRate);
    P.Field("cboChannel", &T::cboChannel);
    P.Field("cboABRate", &T::cboABRate);
    P.Field("cbSplitEnable", &T::cbSplitEnable);
    P.Field("gbAutoSplit", &T::gbAutoSplit);
    P.Field("rbSplitSec", &T::rbSplitSec);
    P.Field("rbSplitMb", &T::rbSplitMb);
    P.Field("cbSplitSec", &T::cbSplitSec);
    P.Field("cbSplitMb", &T::cbSplitMb);
    P.Field("lblSplitSec", &T::lblSplitSec);
    P.Field("lblSplitMb", &T::lblSplitMb);
    P.Field("lblSplitInfo", &T::lblSplitInfo);
    P.Field("btnOK", &T::btnOK);
    P.Field("btnCancel", &T::btnCancel);
    P.Field("btnDefault", &T::btnDefault);
    P.Field("btnSaveAs", &T::btnSaveAs);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::FormShow>("FormShow");
    P.Method<&T::FormCloseQuery>("FormCloseQuery");
    P.Method<&T::FormClose>("FormClose");
    P.Method<&T::cboResoChange>("cboResoChange");
    P.Method<&T::cboResoKeyPress>("cboResoKeyPress");
    P.Method<&T::cboVFRateChange>("cboVFRateChange");
    P.Method<&T::cboVFRateKeyPress>("cboVFRateKeyPress");
    P.Method<&T::cboVEncChange>("cboVEncChange");
    P.Method<&T::cboAEncChange>("cboAEncChange");
    P.Method<&T::cboSRateChange>("cboSRateChange");
    P.Method<&T::cboChannelChange>("cboChannelChange");
    P.Method<&T::cbSplitEnableClick>("cbSplitEnableClick");
    P.Method<&T::rbSplitSecClick>("rbSplitSecClick");
    P.Method<&T::cbSplitMbKeyPress>("cbSplitMbKeyPress");
    P.Method<&T::btnDefaultClick>("btnDefaultClick");
    P.Method<&T::btnSaveAsClick>("btnSaveAsClick");
    P.Method<&T::cbProfileProfileChange>("cbProfileProfileChange");
    P.Method<&T::cbProfileDeleteItem>("cbProfileDeleteItem");
    P.Method<&T::ProfilePaneTAssociateSkinButtonClick>("ProfilePaneTAssociateSkinButtonClick");
}

namespace {

TObject* CodecObject(uint32_t FourCC) {
    return reinterpret_cast<TObject*>(static_cast<uintptr_t>(FourCC));
}

double NumberOf(TFSComboBox* Combo) {
    return Combo ? StrToFloatDef(ExtractNumberText(Trim(Combo->GetText())), 0) : 0;
}

void SetItems(TFSComboBox* Combo, const std::vector<std::string>& Items) {
    TStrings* s = Combo->Items();
    s->BeginUpdate();
    s->Clear();
    for (const std::string& i : Items)
        s->Add(i);
    s->EndUpdate();
}

// The items again, keeping the entry (or, in an editable box, the text) shown.
void Refill(TFSComboBox* Combo, const std::vector<std::string>& Items) {
    const std::string text = Combo->GetText();
    SetItems(Combo, Items);
    const int at = Combo->Items()->IndexOf(text);
    if (at >= 0)
        Combo->SetItemIndex(at);
    else if (Combo->Style() != csDropDownList)
        Combo->SetText(text);
}

// The format's channel entries as the window shows them (past the first, "6 Channels" is
// "5.1 Channels").
std::vector<std::string> ShownChannelList(const TOptionList& List) {
    std::vector<std::string> out = List;
    for (size_t i = 1; i < out.size(); ++i)
        out[i] = ShownChannelText(out[i]);
    return out;
}

// The index of the first item that begins with Text (case ignored); -1 for none.
int IndexOfPrefix(TStrings* Items, const std::string& Text) {
    for (int i = 0; i < Items->Count(); ++i)
        if (StartsText(Text, Items->Get(i))) return i;
    return -1;
}

int IndexOfText(TStrings* Items, const std::string& Text) {
    for (int i = 0; i < Items->Count(); ++i)
        if (SameText(Items->Get(i), Text)) return i;
    return -1;
}

bool SelectPrefix(TFSComboBox* Combo, const std::string& Text) {
    const int i = IndexOfPrefix(Combo->Items(), Text);
    if (i >= 0) Combo->SetItemIndex(i);
    return i >= 0;
}

void SelectFirstWhenNone(TFSComboBox* Combo) {
    if (Combo->ItemIndex() < 0 && Combo->Items()->Count() > 0) Combo->SetItemIndex(0);
}

// Drops the items the codec cannot take, keeping the selection's text where it stays.
template <class Takes> void KeepTaken(TFSComboBox* Combo, Takes&& Taken) {
    TStrings* s = Combo->Items();
    const std::string selected = Combo->ItemIndex() >= 0 ? s->Get(Combo->ItemIndex()) : std::string();
    const std::string text = Combo->GetText();
    bool dropped = false;
    for (int i = s->Count() - 1; i >= 0; --i)
        if (!Taken(s->Get(i))) {
            s->Delete(i);
            dropped = true;
        }
    if (!dropped) return;
    const int at = selected.empty() ? -1 : IndexOfText(s, selected);
    if (at >= 0)
        Combo->SetItemIndex(at);
    else if (!selected.empty() || (Combo->Style() == csDropDownList))
        Combo->SetItemIndex(s->Count() > 0 ? 0 : -1);
    else
        Combo->SetText(text);
}

void AppendUnit(TFSComboBox* Combo, const char* Unit) {
    const int selected = Combo->ItemIndex();
    TStrings* s = Combo->Items();
    for (int i = 0; i < s->Count(); ++i)
        s->Put(i, s->Get(i) + Unit);
    Combo->SetItemIndex(selected);
}

void SetReadOnlyList(TFSComboBox* Combo, bool ReadOnly) {
    // Read-only: chosen from the list only, nothing typed.
    Combo->SetReadOnly(ReadOnly);
}

} // namespace

TSettingsForm::TSettingsForm(TComponent* AOwner, engine::TMediaTask* SelectedTask, TMergeAll MergeAll)
    : TSkinForm(AOwner), FTask(SelectedTask), FMergeAll(MergeAll == TMergeAll::Yes),
      FSettings(std::make_unique<engine::TCustomProfileSettings>()) {}

TSettingsForm::~TSettingsForm() = default;

void TSettingsForm::BindEvents() {
    // The skinned controls publish few events: the window joins its handlers here.
    cboReso->OnChange = MakeEvent<&TSettingsForm::cboResoChange>(this);
    cboReso->OnKeyPress = MakeEvent<&TSettingsForm::cboResoKeyPress>(this);
    cboVFRate->OnChange = MakeEvent<&TSettingsForm::cboVFRateChange>(this);
    cboVFRate->OnKeyPress = MakeEvent<&TSettingsForm::cboVFRateKeyPress>(this);
    cboVEnc->OnChange = MakeEvent<&TSettingsForm::cboVEncChange>(this);
    cboAEnc->OnChange = MakeEvent<&TSettingsForm::cboAEncChange>(this);
    cboSRate->OnChange = MakeEvent<&TSettingsForm::cboSRateChange>(this);
    cboChannel->OnChange = MakeEvent<&TSettingsForm::cboChannelChange>(this);
    cbSplitEnable->OnClick = MakeEvent<&TSettingsForm::cbSplitEnableClick>(this);
    rbSplitSec->OnClick = MakeEvent<&TSettingsForm::rbSplitSecClick>(this);
    rbSplitMb->OnClick = MakeEvent<&TSettingsForm::rbSplitSecClick>(this);
    cbSplitSec->OnKeyPress = MakeEvent<&TSettingsForm::cbSplitMbKeyPress>(this);
    cbSplitMb->OnKeyPress = MakeEvent<&TSettingsForm::cbSplitMbKeyPress>(this);
    btnDefault->OnClick = MakeEvent<&TSettingsForm::btnDefaultClick>(this);
    btnSaveAs->OnClick = MakeEvent<&TSettingsForm::btnSaveAsClick>(this);
    cbProfile->OnProfileChange = MakeEvent<&TSettingsForm::cbProfileProfileChange>(this);
    cbProfile->OnDeleteItem = MakeEvent<&TSettingsForm::cbProfileDeleteItem>(this);
}

void TSettingsForm::FormCreate(TObject*) {
    BindEvents();
    gbVideo->DoubleBuffered = true;
    gbAudio->DoubleBuffered = true;
    cbProfile->SetButtonMode(true);
    TProfilePane* pane = cbProfile->Pane();
    ConfigureMainWindowPane(pane);
    pane->SetFormatFilter(ReadProfileFilter());
    pane->LoadDefaultProfiles();
    pane->SetRecentList(ReadRecentProfile());
    TranslateForm(this);
    KeepLabelFonts();
    pane->CustomButton()->SetCaption(GetLangStringDef("LBL_CustomButton_Caption", "Custom"));
    pane->CustomButton()->OnClick = MakeEvent<&TSettingsForm::ProfilePaneTAssociateSkinButtonClick>(this);
    CloseButton.Hint = GetLangString("INF_CLOSE");
}

void TSettingsForm::WndProc(TMessage& Message) {
    TSkinForm::WndProc(Message);
    if (Message.Msg != WM_LANGUAGECHANGED) return;
    KeepLabelFonts();
    if (cbProfile) cbProfile->Pane()->Perform(Message.Msg, Message.WParam, Message.LParam);
}

void TSettingsForm::KeepLabelFonts() {
    // The group boxes take their skin's bold caption font; their labels stay in the form's.
    for (TLabel* l : {lblVEnc, lblReso, lblVFRate, lblVBRate, lblAEnc, lblSRate, lblChannel, lblABRate,
                      lblSplitSec, lblSplitMb, lblSplitInfo}) {
        if (!l) continue;
        l->SetParentFont(false);
        l->Font()->Assign(Font());
    }
}

void TSettingsForm::FormClose(TObject*, TCloseAction& Action) {
    // The caller frees the window after its modal loop.
    Action = caHide;
}

TProfileItem* TSettingsForm::CurrentFormat() const {
    return cbProfile ? cbProfile->Pane()->GetCurrentItem() : nullptr;
}

uint32_t TSettingsForm::SelectedCodec(TFSComboBox* Combo) const {
    const int i = Combo->ItemIndex();
    if (i < 0 || i >= Combo->Items()->Count()) return 0;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Combo->Items()->Objects(i)));
}

// ---- showing -------------------------------------------------------------------------------------

void TSettingsForm::FormShow(TObject*) {
    ShowCustomSettings();
    UpdateHDState();
    LoadSplitSettings();
    // The format is the task's: it is not changed here.
    cbProfile->SetEnabled(false);
    cbProfile->SetButtonWidth(0);
}

void TSettingsForm::ShowCustomSettings() {
    TProfilePane* pane = cbProfile->Pane();
    const engine::TCustomProfileSettings& s = *FSettings;
    if (pane->GetCurrentID() == s.FormatId)
        ApplyFormat(); // no change is reported for the format already current
    else
        pane->SetCurrentID(s.FormatId);
    if (!CurrentFormat()) ApplyFormat();
    ++FFilling;
    ScopeGuard filled([this] { --FFilling; });
    if (FHasVideo) {
        cboReso->SetText(SafeFormat("%d*%d", {s.VideoWidth, s.VideoHeight}));
        const std::string rate = FrameRateToStr(s.VideoFrameRate);
        if (const int i = IndexOfText(cboVFRate->Items(), rate); i >= 0)
            cboVFRate->SetItemIndex(i);
        else if (s.VideoFrameRate == 0 && cboVFRate->Items()->Count() > 0)
            cboVFRate->SetItemIndex(0);
        else if (s.VideoFrameRate != 0)
            cboVFRate->SetText(rate + " fps");
        cboVEnc->SetItemIndex(cboVEnc->Items()->IndexOfObject(CodecObject(s.VideoFourCC)));
        SelectPrefix(cboVBRate, IntToStr(s.VideoBitrate / 1000));
        const std::string reso = Trim(cboReso->GetText());
        if (const int i = IndexOfText(cboReso->Items(), reso); i >= 0) {
            cboReso->SetItemIndex(i);
        } else if (!reso.empty() && reso != "0*0") {
            cboReso->Items()->Insert(0, reso);
            cboReso->SetItemIndex(0);
        } else if (s.VideoWidth == 0 && s.VideoHeight == 0) {
            // The source's own size: the list's "Keep original" entry where it has one.
            cboReso->SetItemIndex(std::max(0, IndexOfText(cboReso->Items(), KeepOriginalText)));
        }
        for (TFSComboBox* c : {cboVEnc, cboVBRate, cboReso})
            SelectFirstWhenNone(c);
    }
    if (FHasAudio) {
        cboAEnc->SetItemIndex(cboAEnc->Items()->IndexOfObject(CodecObject(s.AudioFourCC)));
        SelectPrefix(cboABRate, IntToStr(s.AudioBitrate / 1000));
        SelectPrefix(cboSRate, IntToStr(s.AudioSampleRate));
        // Looked up as the format writes it: "5.1 Channels" is "6 Channels" there.
        TStringList channels;
        for (int i = 0; i < cboChannel->Items()->Count(); ++i)
            channels.Add(SameText(cboChannel->Items()->Get(i), "5.1 Channels") ? "6 Channels"
                                                                               : cboChannel->Items()->Get(i));
        cboChannel->SetItemIndex(IndexOfPrefix(&channels, IntToStr(s.Channels)));
        for (TFSComboBox* c : {cboAEnc, cboABRate, cboSRate, cboChannel})
            SelectFirstWhenNone(c);
    }
    KeepWhatTheCodecsTake();
}

void TSettingsForm::cbProfileProfileChange(TObject*) {
    ApplyFormat();
}

void TSettingsForm::ApplyFormat() {
    TProfileItem* f = CurrentFormat();
    ++FFilling;
    ScopeGuard filled([this] { --FFilling; });
    FillOptionLists(f);
    ShowFormatValues(f);
    KeepWhatTheCodecsTake();
    cbSplitMb->SetText("200");
    cbSplitSec->SetText("60");
    cbSplitEnable->SetChecked(false);
    rbSplitMb->SetChecked(true);
    rbSplitSec->SetChecked(false);
    EnableSplitControls(false);
}

void TSettingsForm::FillOptionLists(TProfileItem* F) {
    for (TFSComboBox* c : {cboVEnc, cboAEnc, cboReso, cboVFRate, cboVBRate, cboSRate, cboChannel, cboABRate})
        c->Items()->Clear();
    if (!F) {
        FHasVideo = FHasAudio = false;
        FillCodecLists(0, 0, 0);
        return;
    }
    for (const TCodecOption& c : F->VideoEncList)
        cboVEnc->Items()->AddObject(c.Text, CodecObject(c.FourCC));
    for (const TCodecOption& c : F->AudioEncList)
        cboAEnc->Items()->AddObject(c.Text, CodecObject(c.FourCC));
    FillCodecLists(F->FourCC, F->VideoEncoder, F->AudioEncoder);
    SetItems(cboReso, F->ResolutionList);
    const std::string ext = LowerCase(F->Format);
    if (F->CategoryID == 1 && ext != ".dv" && ext != ".vob" && ext != ".mpg")
        cboReso->Items()->Insert(0, KeepOriginalText);
    SetItems(cboVFRate, F->FrameRateList);
    SetItems(cboVBRate, F->VideoBitrateList);
    SetItems(cboSRate, F->SampleRateList);
    SetItems(cboChannel, ShownChannelList(F->ChannelList));
    SetItems(cboABRate, F->AudioBitrateList);
}

// Codec names from the catalogue of what this build can write. A codec the catalogue does not
// offer for the format is dropped: it would only fail once the batch runs.
void TSettingsForm::FillCodecLists(uint32_t FormatFourCC, uint32_t VideoFourCC, uint32_t AudioFourCC) {
    const media::TCatalogueRecord* entry = nullptr;
    try {
        engine::EnsureEncManager();
        for (auto* r = reinterpret_cast<const media::TCatalogueRecord*>(engine::GetEncFormatTable());
             r && r->FourCC != 0; ++r)
            if (r->FourCC == FormatFourCC) entry = r;
    } catch (const Exception&) {
        entry = nullptr; // no format library: the format's own lists stand
    }
    auto fill = [&](TFSComboBox* combo, uint32_t listHandle, uint32_t count, uint32_t wanted, bool xvid) {
        const bool wasEmpty = combo->Items()->Count() == 0;
        std::vector<std::pair<uint32_t, std::string>> codecs;
        size_t size = 0;
        auto* handles = static_cast<const uint32_t*>(media::BlockData(listHandle, &size));
        for (uint32_t i = 0; handles && i < count && (i + 1) * 4 <= size; ++i) {
            size_t recSize = 0;
            auto* rec = static_cast<const media::TCodecRecord*>(media::BlockData(handles[i], &recSize));
            if (!rec || recSize < sizeof(media::TCodecRecord) || rec->FourCC == 0) continue;
            std::string name(rec->Name, strnlen(rec->Name, sizeof rec->Name));
            if (xvid && rec->FourCC == engine::StrToFourCC("Xvid")) name = "Xvid";
            codecs.push_back({rec->FourCC, name});
        }
        int selected = -1;
        if (wasEmpty) {
            for (const auto& [fourcc, name] : codecs) {
                const int at = combo->Items()->AddObject(name, CodecObject(fourcc));
                if (fourcc == wanted) selected = at;
            }
        } else {
            TStrings* s = combo->Items();
            for (int i = s->Count() - 1; i >= 0; --i) {
                const std::string code = Trim(s->Get(i));
                auto c = std::find_if(codecs.begin(), codecs.end(), [&](const auto& c) {
                    return Trim(engine::FourCCToStr(c.first)) == code;
                });
                if (c == codecs.end()) {
                    s->Delete(i);
                    continue;
                }
                s->Put(i, c->second);
                s->PutObject(i, CodecObject(c->first));
            }
            selected = s->IndexOfObject(CodecObject(wanted));
        }
        combo->SetItemIndex(selected);
        SelectFirstWhenNone(combo);
    };
    if (entry) {
        fill(cboVEnc, entry->VideoCodecs, entry->VideoCount, VideoFourCC, true);
        fill(cboAEnc, entry->AudioCodecs, entry->AudioCount, AudioFourCC, false);
    }
    FHasVideo = cboVEnc->Items()->Count() > 0 && FormatFourCC != engine::StrToFourCC("COPY");
    FHasAudio = cboAEnc->Items()->Count() > 0;
    EnableControlsExcept(gbVideo, FHasVideo, {});
    EnableControlsExcept(gbAudio, FHasAudio, {});
}

void TSettingsForm::ShowFormatValues(TProfileItem* F) {
    if (FHasVideo && F) {
        cboReso->SetText(FKeepResolution ? KeepOriginalText : F->GetResolutionText());
        if (const int i = IndexOfText(cboReso->Items(), cboReso->GetText()); i >= 0) cboReso->SetItemIndex(i);
        cboVFRate->SetText(FKeepFrameRate ? KeepOriginalRateText : F->GetFrameRateText());
        if (const int i = IndexOfText(cboVFRate->Items(), cboVFRate->GetText()); i >= 0)
            cboVFRate->SetItemIndex(i);
        cboVBRate->SetItemIndex(F->GetVideoBitrateIndex());
        if (!F->VideoEncList.empty())
            cboVEnc->SetItemIndex(cboVEnc->Items()->IndexOfObject(CodecObject(F->VideoEncoder)));
        SelectFirstWhenNone(cboVEnc);
    } else {
        cboReso->SetText("");
        cboVFRate->SetText("");
        cboVBRate->SetItemIndex(-1);
    }
    if (FHasAudio && F) {
        cboSRate->SetItemIndex(F->GetSampleRateIndex());
        cboABRate->SetItemIndex(F->GetAudioBitrateIndex());
        cboChannel->SetItemIndex(F->GetChannelsIndex());
        if (!F->AudioEncList.empty())
            cboAEnc->SetItemIndex(cboAEnc->Items()->IndexOfObject(CodecObject(F->AudioEncoder)));
        SelectFirstWhenNone(cboAEnc);
    } else {
        for (TFSComboBox* c : {cboSRate, cboABRate, cboChannel})
            c->SetItemIndex(-1);
    }
}

// The lists offer only what the chosen codecs take.
void TSettingsForm::KeepWhatTheCodecsTake() {
    const uint32_t v = SelectedCodec(cboVEnc), a = SelectedCodec(cboAEnc);
    if (FHasVideo) {
        KeepTaken(cboVFRate, [&](const std::string& t) {
            return SameText(t, KeepOriginalRateText) ||
                   CodecTakesFrameRate(v, StrToFloatDef(ExtractNumberText(t), 0));
        });
        KeepTaken(cboReso, [&](const std::string& t) {
            int w = 0, h = 0;
            ParseResolution(t, w, h);
            return SameText(t, KeepOriginalText) || CodecTakesPictureSize(v, w, h);
        });
    }
    if (FHasAudio) {
        KeepTaken(cboSRate, [&](const std::string& t) {
            return CodecTakesSampleRate(a, StrToIntDef(ExtractNumberText(t), 0));
        });
        KeepTaken(cboChannel, [&](const std::string& t) { return CodecTakesChannels(a, ChannelsOfText(t)); });
        KeepTaken(cboABRate, [&](const std::string& t) {
            return CodecTakesAudioBitrate(a, StrToIntDef(ExtractNumberText(t), 0));
        });
    }
}

// ---- HD formats ----------------------------------------------------------------------------------

void TSettingsForm::UpdateHDState() {
    TProfileItem* f = CurrentFormat();
    const std::string v = f ? Trim(engine::FourCCToStr(f->VideoEncoder)) : std::string();
    SetReadOnlyList(cboReso, false);
    SetReadOnlyList(cboVFRate, false);
    if (!IsHDCodec(v)) return;
    ++FFilling;
    ScopeGuard filled([this] { --FFilling; });
    SetReadOnlyList(cboReso, true);
    SetReadOnlyList(cboVFRate, true);
    UpdateHDVideoLists();
    UpdateHDAudioBitrates();
    const engine::TCustomProfileSettings& s = *FSettings;
    SelectPrefix(cboVFRate, FrameRateToStr(s.VideoFrameRate));
    SelectPrefix(cboABRate, IntToStr(s.AudioBitrate / 1000));
    SelectPrefix(cboVBRate, IntToStr(s.VideoBitrate / 1000));
}

void TSettingsForm::UpdateHDVideoLists() {
    TProfileItem* f = CurrentFormat();
    if (!f) return;
    const std::string codec = Trim(engine::FourCCToStr(f->VideoEncoder));
    if (!IsHDCodec(codec)) return;
    const THDVideoPreset* p =
        FindHDVideoPreset(engine::FourCCToStr(f->FourCC), codec, Trim(cboReso->GetText()));
    if (!p) return;
    ++FFilling;
    ScopeGuard filled([this] { --FFilling; });
    SetItems(cboVBRate, SplitAt(p->VideoBitrates, ';'));
    cboVBRate->SetItemIndex(std::max(0, cboVBRate->Items()->IndexOf(p->DefaultBitrate)));
    SetItems(cboVFRate, SplitAt(p->FrameRates, ';'));
    const int rate = cboVFRate->Items()->IndexOf(p->DefaultRate);
    cboVFRate->SetItemIndex(rate >= 0 ? rate : 1);
    AppendUnit(cboVBRate, " kbps");
    AppendUnit(cboVFRate, " fps");
}

void TSettingsForm::UpdateHDAudioBitrates() {
    TProfileItem* f = CurrentFormat();
    if (!f || !IsHDCodec(engine::FourCCToStr(f->VideoEncoder))) return;
    const THDAudioPreset* p =
        FindHDAudioPreset(Trim(cboAEnc->GetText()), static_cast<int>(NumberOf(cboSRate)),
                          ChannelsOfText(cboChannel->GetText()));
    if (!p) return;
    ++FFilling;
    ScopeGuard filled([this] { --FFilling; });
    SetItems(cboABRate, SplitAt(p->Bitrates, ';'));
    const int def = cboABRate->Items()->IndexOf(p->Default);
    cboABRate->SetItemIndex(def >= 0 ? def : 1);
    AppendUnit(cboABRate, " kbps");
}

void TSettingsForm::cboResoChange(TObject*) {
    if (!FFilling) UpdateHDVideoLists();
}

void TSettingsForm::cboVEncChange(TObject*) {
    TProfileItem* f = CurrentFormat();
    // The HD lists come from the preset tables, not from the format.
    if (FFilling || !f || cboVFRate->ReadOnly()) return;
    ++FFilling;
    ScopeGuard filled([this] { --FFilling; });
    // Another codec may take more or less: the format's lists again, cut to what it takes.
    Refill(cboVFRate, f->FrameRateList);
    Refill(cboReso, f->ResolutionList);
    KeepWhatTheCodecsTake();
}

void TSettingsForm::cboAEncChange(TObject*) {
    if (FFilling) return;
    if (TProfileItem* f = CurrentFormat()) {
        ++FFilling;
        ScopeGuard filled([this] { --FFilling; });
        Refill(cboSRate, f->SampleRateList);
        Refill(cboABRate, f->AudioBitrateList);
        Refill(cboChannel, ShownChannelList(f->ChannelList));
        KeepWhatTheCodecsTake();
        for (TFSComboBox* c : {cboSRate, cboABRate, cboChannel})
            SelectFirstWhenNone(c);
    }
    UpdateHDAudioBitrates();
}

void TSettingsForm::cboSRateChange(TObject*) {
    if (!FFilling) UpdateHDAudioBitrates();
}

void TSettingsForm::cboChannelChange(TObject*) {
    if (!FFilling) UpdateHDAudioBitrates();
}

// ---- typing filters ------------------------------------------------------------------------------

// The filters below pass control keys (Ctrl+A, the clipboard, undo): the edit acts on them and
// what a paste brings is checked on OK.
namespace {
bool IsControlKey(char Key) {
    return static_cast<unsigned char>(Key) < ' ';
}
} // namespace

void TSettingsForm::cboResoKeyPress(TObject*, char& Key) {
    if (!((Key >= '0' && Key <= '9') || Key == '*' || Key == 'X' || Key == 'x' || IsControlKey(Key))) Key = 0;
}

void TSettingsForm::cboVFRateKeyPress(TObject*, char& Key) {
    if (Key == '.' && cboVFRate->GetText().find('.') != std::string::npos)
        Key = 0;
    else if (!((Key >= '0' && Key <= '9') || Key == '.' || IsControlKey(Key)))
        Key = 0;
}

void TSettingsForm::cbSplitMbKeyPress(TObject*, char& Key) {
    if (!((Key >= '0' && Key <= '9') || IsControlKey(Key))) Key = 0;
}

void TSettingsForm::cboVFRateChange(TObject*) {
    if (FFilling) return;
    if (NumberOf(cboVFRate) >= 30) {
        ++FFilling;
        ScopeGuard filled([this] { --FFilling; });
        cboVFRate->SetText("30 fps");
    }
}

// ---- split ---------------------------------------------------------------------------------------

void TSettingsForm::LoadSplitSettings() {
    engine::TMediaTaskEditParams* edit = FTask ? FTask->GetEditParams() : nullptr;
    const bool possible = edit && !FMergeAll && !FTask->GetEncodeParams()->IsStreamCopy();
    cbSplitEnable->SetEnabled(possible);
    if (possible) {
        rbSplitMb->SetChecked(true);
        cbSplitEnable->SetChecked(true);
        if (edit->SplitMode == engine::smNone) cbSplitEnable->SetChecked(false);
        if (edit->SplitMode == engine::smDuration) rbSplitSec->SetChecked(true);
        if (edit->SplitMode == engine::smSize) rbSplitMb->SetChecked(true);
        SetItems(cbSplitMb, {"200", "640", "700", "800", "1000", "1400", "4700"});
        cbSplitMb->SetItemIndex(0);
        SetItems(cbSplitSec, {"60"});
        cbSplitSec->SetItemIndex(0);
        // The stored split in the box's unit: its entry when listed, else as typed text.
        auto show = [](TFSComboBox* Box, int64_t Value) {
            if (const int at = Box->Items()->IndexOf(IntToStr(Value)); at >= 0)
                Box->SetItemIndex(at);
            else if (Value > 0)
                Box->SetText(IntToStr(Value));
        };
        if (edit->SplitMode == engine::smDuration) show(cbSplitSec, Round(edit->SplitValue / 60000.0));
        if (edit->SplitMode == engine::smSize) show(cbSplitMb, Round(edit->SplitValue / 1024.0));
    }
    EnableSplitControls(cbSplitEnable->Enabled() && cbSplitEnable->Checked());
    TProfileItem* f = CurrentFormat();
    const TSplitLimit limit = SplitLimitOf(f ? engine::FourCCToStr(f->FourCC) : std::string());
    lblSplitInfo->SetVisible(limit.Limited());
    if (limit.Limited()) lblSplitInfo->SetCaption(SafeFormat(GetLangString("INF_SplittTips"), {limit.Text}));
}

void TSettingsForm::EnableSplitControls(bool On) {
    for (TControl* c : std::initializer_list<TControl*>{gbAutoSplit, rbSplitSec, rbSplitMb, lblSplitInfo,
                                                        lblSplitSec, lblSplitMb})
        c->SetEnabled(On);
    cbSplitSec->SetEnabled(On && rbSplitSec->Checked());
    cbSplitMb->SetEnabled(On && rbSplitMb->Checked());
}

void TSettingsForm::rbSplitSecClick(TObject*) {
    cbSplitSec->SetEnabled(rbSplitSec->Checked());
    cbSplitMb->SetEnabled(!rbSplitSec->Checked());
}

void TSettingsForm::cbSplitEnableClick(TObject*) {
    EnableSplitControls(cbSplitEnable->Enabled() && cbSplitEnable->Checked());
}

bool TSettingsForm::ApplySplitSettings() {
    engine::TMediaTaskEditParams* edit = FTask ? FTask->GetEditParams() : nullptr;
    if (edit) edit->SplitMode = engine::smNone;
    if (!edit || !cbSplitEnable->Enabled() || !cbSplitEnable->Checked()) return true;
    TProfileItem* f = CurrentFormat();
    const TSplitLimit limit = SplitLimitOf(f ? UpperCase(engine::FourCCToStr(f->FourCC)) : std::string());
    std::string size = Trim(cbSplitMb->GetText());
    const std::string upper = UpperCase(size);
    if (const size_t mb = upper.find("MB"); mb != std::string::npos) {
        size = Trim(size.substr(0, mb));
    } else if (const size_t gb = upper.find("GB"); gb != std::string::npos) {
        const double g = StrToFloatDef(Trim(size.substr(0, gb)), -1);
        if (g >= 0) size = IntToStr(Round(g * 1024));
    }
    std::string time = Trim(cbSplitSec->GetText());
    if (const size_t min = UpperCase(time).find("MIN"); min != std::string::npos)
        time = Trim(time.substr(0, min));
    if (size.find_first_of(".GgBb") != std::string::npos) {
        ShowMsgBox(GetLangString("INF_ErrorTitle"), GetLangString("INF_SplitterInvalid"), 6);
        return false;
    }
    // Text that is no whole number (pasted letters) is told like a fraction.
    int64_t sizeMB = 0, minutes = 0;
    if ((!size.empty() && !TryStrToInt64(size, sizeMB)) || (!time.empty() && !TryStrToInt64(time, minutes))) {
        ShowMsgBox(GetLangString("INF_ErrorTitle"), GetLangString("INF_SplitterInvalid"), 6);
        return false;
    }
    if (rbSplitMb->Checked()) {
        const bool tooLarge = sizeMB > (limit.Limited() ? limit.LargestMB : 999999);
        if (sizeMB < 1 || tooLarge) {
            const int largest = limit.Limited() ? limit.LargestMB : 999999;
            ShowMsgBoxText(SafeFormat(GetLangString("INF_SplitterRange"), {largest}) + "MB", 0);
            cbSplitMb->SetText(tooLarge ? IntToStr(largest) : (size.empty() ? "200" : "1"));
            return false;
        }
        edit->SplitMode = engine::smSize;
        edit->SplitValue = static_cast<int32_t>(sizeMB * 1024);
        return true;
    }
    if (rbSplitSec->Checked()) {
        const int64_t seconds = minutes * 60;
        // The box takes three digits: 999 minutes at the most.
        if (seconds >= 1 && minutes <= 999) {
            edit->SplitMode = engine::smDuration;
            edit->SplitValue = static_cast<int32_t>(seconds * 1000);
            return true;
        }
        ShowMsgBoxText(SafeFormat(GetLangString("INF_SplitterRange"), {999}) + "MIN", 0);
        cbSplitSec->SetText(time.empty() ? "60" : "1");
        return false;
    }
    return true;
}

// ---- OK ------------------------------------------------------------------------------------------

void TSettingsForm::FormCloseQuery(TObject*, bool& CanClose) {
    if (ModalResult() != mrOk) return;
    CanClose = ApplySplitSettings() && SaveCustomSettings();
}

bool TSettingsForm::ValidateSettings() {
    if (!FHasVideo) return true;
    int w = 0, h = 0;
    ParseResolution(cboReso->GetText(), w, h);
    const std::string codecText =
        cboVEnc->ItemIndex() >= 0 ? cboVEnc->Items()->Get(cboVEnc->ItemIndex()) : "";
    const TH264 h264 = codecText.substr(0, 5) == "H.264" ? TH264::Yes : TH264::No;
    const bool keepSize = SameText(Trim(cboReso->GetText()), KeepOriginalText);
    // The box says which bound the size passed, so the user knows what to type instead.
    const TPictureSizeCheck size = CheckPictureSize(SelectedCodec(cboVEnc), h264, w, h);
    if (size.Fault != TSizeFault::None && !keepSize) {
        const std::string codec = Trim(codecText);
        std::string why;
        if (size.Fault == TSizeFault::TooSmall)
            why = SafeFormat(GetLangString("INF_Reso_TooSmall"), {size.Width, size.Height});
        else if (size.Fault == TSizeFault::TooLarge)
            why = SafeFormat(GetLangString("INF_Reso_TooLarge"), {codec, size.Width, size.Height});
        else
            why = SafeFormat(GetLangString("INF_Reso_Sizes"), {codec, size.Sizes});
        ShowMsgBox(GetLangString("Info_Title"), why.empty() ? GetLangString("INF_Reso_Error") : why, 0);
        return false;
    }
    const double rate = NumberOf(cboVFRate);
    const bool keepRate = SameText(Trim(cboVFRate->GetText()), KeepOriginalRateText);
    if (!keepRate && (rate < 12.0 || !CodecTakesFrameRate(SelectedCodec(cboVEnc), rate))) {
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_Frame_Erro"), 0);
        return false;
    }
    return true;
}

bool TSettingsForm::SaveCustomSettings() {
    int w = 0, h = 0;
    ParseResolution(cboReso->GetText(), w, h);
    if (!ValidateSettings()) return false;
    engine::TCustomProfileSettings& s = *FSettings;
    TProfileItem* f = CurrentFormat();
    s.FormatId = f ? f->GetEffectiveID() : cbProfile->Pane()->GetCurrentID();
    s.VideoWidth = w;
    s.VideoHeight = h;
    if (IndexOfText(cboReso->Items(), Trim(cboReso->GetText())) < 0) {
        // Typed by the user: the encoders work on whole 16-pixel blocks.
        s.VideoWidth = w / 16 * 16;
        s.VideoHeight = h / 16 * 16;
    }
    const std::string rate = ExtractNumberText(Trim(cboVFRate->GetText()));
    if (rate != "0") s.VideoFrameRate = StrToFloatDef(rate, 0);
    s.VideoFourCC = SelectedCodec(cboVEnc);
    s.VideoBitrate = static_cast<int32_t>(NumberOf(cboVBRate) * 1000);
    s.AudioFourCC = SelectedCodec(cboAEnc);
    s.AudioSampleRate = static_cast<int32_t>(NumberOf(cboSRate));
    s.AudioBitrate = static_cast<int32_t>(NumberOf(cboABRate) * 1000);
    s.Channels = ChannelsOfText(cboChannel->GetText());
    return true;
}

// ---- buttons and the picker ----------------------------------------------------------------------

void TSettingsForm::btnDefaultClick(TObject*) {
    ApplyFormat();
    UpdateHDState();
}

void TSettingsForm::btnSaveAsClick(TObject*) {
    ScopeGuard hd([this] { UpdateHDState(); });
    TProfileItem* f = CurrentFormat();
    if (!f || !ValidateSettings()) return;
    std::string name = f->Name;
    if (!InputQueryBox(this, GetLangString("INF_SAVE_PROFILE_CAPTION"),
                       GetLangString("INF_SAVE_PROFILE_PROMPT"), name, TPasswordInput::No, TAllowEmpty::No,
                       0))
        return;
    FKeepResolution = SameText(Trim(cboReso->GetText()), KeepOriginalText);
    FKeepFrameRate = SameText(Trim(cboVFRate->GetText()), KeepOriginalRateText);
    const int keptW = f->Width, keptH = f->Height;
    const double keptRate = f->FrameRate;
    auto putFirst = [](TOptionList& list, const char* entry) {
        if (std::find(list.begin(), list.end(), entry) == list.end()) list.insert(list.begin(), entry);
    };
    if (FKeepResolution) putFirst(f->ResolutionList, KeepOriginalText);
    if (FKeepFrameRate) putFirst(f->FrameRateList, KeepOriginalRateText);
    TProfilePane* pane = cbProfile->Pane();
    TProfileItem* n = pane->AddUserFormat(*f, name);
    if (n && SaveCustomSettings()) {
        const engine::TCustomProfileSettings& s = *FSettings;
        n->SampleRate = s.AudioSampleRate;
        n->AudioEncoder = s.AudioFourCC;
        n->VideoEncoder = s.VideoFourCC;
        n->Channels = s.Channels;
        n->AudioBitrate = s.AudioBitrate;
        n->VideoBitrate = s.VideoBitrate;
        n->Width = FKeepResolution ? keptW : s.VideoWidth;
        n->Height = FKeepResolution ? keptH : s.VideoHeight;
        n->FrameRate = FKeepFrameRate ? keptRate : s.VideoFrameRate;
        try {
            pane->SaveUserFormats();
        } catch (const Exception& e) {
            ShowMsgBox(GetLangString("INF_ErrorTitle"), e.Message(), 6);
        }
        pane->SetCurrentID(n->GetEffectiveID());
    }
    FFormatsChanged = true;
    const int32_t id = pane->GetCurrentID();
    pane->LoadDefaultProfiles();
    pane->SetRecentList(ReadRecentProfile());
    pane->SetCurrentID(id);
    ++FFilling;
    ScopeGuard filled([this] { --FFilling; });
    if (FKeepResolution) {
        if (IndexOfText(cboReso->Items(), KeepOriginalText) < 0)
            cboReso->Items()->Insert(0, KeepOriginalText);
        cboReso->SetItemIndex(IndexOfText(cboReso->Items(), KeepOriginalText));
    }
    if (FKeepFrameRate) {
        if (IndexOfText(cboVFRate->Items(), KeepOriginalRateText) < 0)
            cboVFRate->Items()->Insert(0, KeepOriginalRateText);
        cboVFRate->SetItemIndex(IndexOfText(cboVFRate->Items(), KeepOriginalRateText));
    }
    FKeepResolution = FKeepFrameRate = false;
    for (TWinControl* c : std::initializer_list<TWinControl*>{cboReso, cboVFRate, btnOK})
        if (c->CanFocus()) c->SetFocus();
}

void TSettingsForm::cbProfileDeleteItem(TObject*, TProfileCategory* Cate, TProfileItem*) {
    if (!Cate) return;
    TProfilePane* pane = cbProfile->Pane();
    if (Cate->CateType == TCategoryType::Recent) {
        WriteRecentProfile(pane->GetRecentList());
    } else if (Cate->CateType == TCategoryType::Custom) {
        pane->SaveUserFormats();
        pane->SetRecentList(ReadRecentProfile());
        FFormatsChanged = true;
    } else {
        return;
    }
    if (Cate->Items.GetCount() == 0)
        for (const auto& c : *pane->Categories())
            if (c->Items.GetCount() > 0) {
                pane->SetCurrentID(c->Items.GetItem(0)->GetEffectiveID());
                break;
            }
}

void TSettingsForm::ProfilePaneTAssociateSkinButtonClick(TObject*) {
    if (MainForm) MainForm->OpenCustomFormats();
    TProfilePane* pane = cbProfile->Pane();
    pane->LoadDefaultProfiles();
    pane->SetRecentList(ReadRecentProfile());
}
