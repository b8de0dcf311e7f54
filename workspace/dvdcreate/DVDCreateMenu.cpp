// The menu step of the DVD creation window: the template list, the page tabs, background
// picture and music, the menu label and its font, and the preview in which the menu can be
// tried: a title frame plays its title, a button acts as the key of a DVD remote control.
#include "workspace/dvdcreate/DVDCreateForm.h"

#include "controls/FSButton.h"
#include "controls/FSButtonEdit.h"
#include "controls/FSCheckBox.h"
#include "controls/FSEdit.h"
#include "controls/FSListView.h"
#include "controls/FSPhotoView.h"
#include "controls/FSRadioButton.h"
#include "controls/FSTabControl.h"
#include "controls/QZMsgBox.h"
#include "dvd/DVDMenuPageMgr.h"
#include "dvd/DVDMenuRes.h"
#include "engine/MediaPlayer.h"
#include "engine/MediaProcessors.h"
#include "engine/MediaTaskEditParams.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/Application.h"
#include "vcl/ChangeEvents.h"
#include "vcl/Dialogs.h"
#include "workspace/preview/MediaPlayView.h"

#include <algorithm>
#include <cmath>

using engine::TMediaTask;

namespace {
constexpr double MusicRound = 60.0; // menu music plays in rounds of at most a minute
constexpr int32_t PlayerStopped = 3;
constexpr int32_t PlayerPlaying = 2;
constexpr int32_t FullVolume = 100; // the sound as it is in the file
const char* const PlayGlyph = "DVDCreate(11)  [btnPlayMusic";
const char* const StopGlyph = "DVDCreate(12)  [btnStopMusic]";

dvd::TDVDMenuRes* TemplateOfItem(TFSListItem* Item) {
    return Item ? reinterpret_cast<dvd::TDVDMenuRes*>(Item->Data()) : nullptr;
}
} // namespace

// ---- templates -----------------------------------------------------------------------------------

void TDVDCreateForm::LoadMenuTemplates() {
    bool loaded = FMenuResMgr->LoadTemplateCategories(GetAppFileName("MenuRes/DefaultTemplate.cfg"));
    if (!loaded) loaded = FMenuResMgr->ScanTemplateFolders(GetAppFileName("MenuRes/Template"));
    if (loaded && lvMenuTemplates) {
        lvMenuTemplates->Items()->BeginUpdate();
        lvMenuTemplates->Groups()->Clear();
        int group = 0;
        for (const auto& category : FMenuResMgr->Categories) {
            auto* g = static_cast<TFSListGroup*>(lvMenuTemplates->Groups()->Add());
            g->SetHeader("");
            g->SetGroupID(group);
            if (category->LoadCategoryTemplates())
                for (const auto& t : category->Templates) {
                    TFSPhotoItem* item = lvMenuTemplates->Items()->AddPhoto(
                        t->Name == "0" ? "No Menu" : t->Name, t->PreviewFile);
                    item->SetData(reinterpret_cast<intptr_t>(t.get()));
                    item->SetGroupID(group);
                }
            ++group;
        }
        lvMenuTemplates->Items()->EndUpdate();
        lvMenuTemplates->SetGroupView(true);
    }
    if (lvMenuTemplates) lvMenuTemplates->SetItemIndex(MainConfig.ReadInteger("Output", "TemplateID", 1));
}

bool TDVDCreateForm::TemplateHasMenu() const {
    return FPageMgr && FPageMgr->HasMenu();
}

void TDVDCreateForm::lvMenuTemplatesClick(TObject*) {
    if (!lvMenuTemplates || !FPageMgr) return;
    MainConfig.WriteInteger("Output", "TemplateID", lvMenuTemplates->ItemIndex());
    dvd::TDVDMenuRes* chosen = TemplateOfItem(lvMenuTemplates->Selected());
    if (chosen && chosen != FPageMgr->Template()) {
        StopMusic();
        FPageMgr->SetTemplate(chosen);
        if (TemplateHasMenu()) {
            if (!FLoading && cbxBackPicture->Checked()) {
                cbxBackPicture->SetChecked(false);
                FPageMgr->SetEnableMenuBackPicture(false);
                edtBackPicture->SetEnabled(false);
            }
            ApplyLabelFont(FPageMgr->GetLabelFont(0));
            FPageMgr->ShowPage(0);
        }
        if (!FLoading) RefreshEstimate();
    }
    UpdateMenuPageTabs();
}

// The menu pages take the shape the disc shows them in, with the template's 16:9 backgrounds
// on a 16:9 disc.
void TDVDCreateForm::rdbAspectClick(TObject*) {
    if (!FMenuResMgr) return;
    const uint8_t aspect = rdbRatio169 && rdbRatio169->Checked() ? 1 : 0;
    if (aspect == FMenuResMgr->Aspect) return;
    FMenuResMgr->Aspect = aspect;
    if (!FPageMgr || !FPageMgr->Template()) return;
    FPageMgr->BuildPages();
    if (TemplateHasMenu() && FPageMgr->Pages().Count() > 0)
        FPageMgr->ApplyBackground(FPageMgr->Pages().Items(0), false);
    UpdateMenuPageTabs();
}

void TDVDCreateForm::UpdateMenuPageTabs() {
    const bool menu = TemplateHasMenu();
    for (TControl* c : std::initializer_list<TControl*>{cbxBackPicture, cbxBackMusic, PlayPanel,
                                                        tclDVDMenuControl, edtMenuLabel, btnMenuLabelFont})
        if (c) c->SetEnabled(menu);
    edtBackPicture->SetEnabled(menu && cbxBackPicture->Checked());
    edtBackMusic->SetEnabled(menu && cbxBackMusic->Checked());
    btnPlay->SetEnabled(edtBackMusic->Enabled());
    tclDVDMenuControl->SetVisible(menu);
    tclDVDMenuControl->Tabs()->Clear();
    if (menu) {
        tclDVDMenuControl->Tabs()->AddObject(GetLangString("INF_MenuVideoPage"), nullptr);
        const int pages = FPageMgr->Pages().Count();
        for (int i = 1; i <= pages; ++i) {
            const std::string text = i == 1 ? GetLangString("INF_MenuMainPage")
                                            : Format(GetLangString("INF_MenuCharpterPage"), {TVarRec(i - 1)});
            tclDVDMenuControl->Tabs()->AddObject(text, reinterpret_cast<TObject*>(static_cast<intptr_t>(i)));
        }
        tclDVDMenuControl->SetTabIndex(1);
    } else if (FPageMgr && FPageMgr->CurrentPage()) {
        FPageMgr->CurrentPage()->Hide();
    }
    FitMenuPreview();
    // Without a menu the disc starts with the first title: the preview shows it, in the
    // preview's final shape, not the title whose thumbnail was taken last.
    if (!menu) ShowFirstTitlePicture();
}

// The preview takes the shape of the menu page (4:3 is narrower than the preview's place): the
// page fills it, centred, instead of leaving a dark strip at its side.
void TDVDCreateForm::FitMenuPreview() {
    if (!PlayPanel) return;
    if (FPreviewArea.IsEmpty()) FPreviewArea = PlayPanel->BoundsRect();
    TRect shown = FPreviewArea;
    dvd::TDVDMenuPage* page =
        FPageMgr && TemplateHasMenu() && FPageMgr->Pages().Count() > 0 ? FPageMgr->Pages().Items(0) : nullptr;
    if (page && page->PageWidth() > 0 && page->PageHeight() > 0) {
        const int width = std::min<int>(
            FPreviewArea.Width(), static_cast<int>(std::lround(double(FPreviewArea.Height()) *
                                                               page->PageWidth() / page->PageHeight())));
        shown.Left = FPreviewArea.Left + (FPreviewArea.Width() - width) / 2;
        shown.Right = shown.Left + width;
    }
    if (shown == PlayPanel->BoundsRect()) return;
    PlayPanel->SetBoundsRect(shown);
    if (FPageMgr)
        for (int i = 0; i < FPageMgr->Pages().Count(); ++i)
            FPageMgr->Pages().Items(i)->SetBoundsRect(PlayPanel->ClientRect());
}

void TDVDCreateForm::tclDVDMenuControlChange(TObject*) {
    StopMusic();
    const int tab = tclDVDMenuControl->TabIndex();
    if (tab < 0 || tab >= tclDVDMenuControl->Tabs()->Count()) return;
    const int page = static_cast<int>(reinterpret_cast<intptr_t>(tclDVDMenuControl->Tabs()->Objects(tab)));
    if (page > 0 && FPageMgr) FPageMgr->ShowPage(page - 1);
}

// ---- background picture --------------------------------------------------------------------------

void TDVDCreateForm::SetBackPicture(const std::string& FileName) {
    FBackPicture = FileName;
    if (FPageMgr) FPageMgr->SetMenuBackPicture(FileName);
}

void TDVDCreateForm::cbxBackPictureClick(TObject*) {
    const bool on = cbxBackPicture->Checked();
    edtBackPicture->SetEnabled(on);
    FPageMgr->SetEnableMenuBackPicture(on);
    if (WideFileExists(edtBackPicture->GetText())) SetBackPicture(edtBackPicture->GetText());
    FPageMgr->ApplyBackground(FPageMgr->CurrentPage(), false);
}

void TDVDCreateForm::edtBackPictureButtonClick(TObject*) {
    TOpenDialog dialog(this);
    const std::string filter = GetLangString("VF_ImageFilter");
    dialog.Filter = filter;
    dialog.Options = {ofFileMustExist, ofHideReadOnly, ofNoChangeDir, ofEnableSizing};
    if (!dialog.Execute()) return;
    const std::string file = dialog.FileName;
    const size_t dot = file.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : LowerCase(file.substr(dot));
    if (ext.empty() || LowerCase(filter).find(ext) == std::string::npos) {
        ShowMsgBoxText(GetLangString("INF_InvalidPicture"), 0);
        return;
    }
    {
        TProgramSet set{edtBackPicture};
        edtBackPicture->SetText(file);
    }
    edtBackPictureChange(edtBackPicture);
    FPageMgr->ApplyBackground(FPageMgr->CurrentPage(), false);
}

void TDVDCreateForm::edtBackPictureChange(TObject*) {
    if (!FPageMgr) return;
    dvd::TDVDMenuPage* page = FPageMgr->CurrentPage();
    if (page && FPageMgr->Template()) page->SetBackgroundFile(FPageMgr->Template()->GetBackgroundFile());
    const std::string file = edtBackPicture->GetText();
    if (WideFileExists(file) && cbxBackPicture->Checked() && TemplateHasMenu()) {
        FPageMgr->SetEnableMenuBackPicture(true);
        SetBackPicture(file);
        FPageMgr->ApplyBackground(FPageMgr->CurrentPage(), false);
    }
    FPageMgr->ApplyBackground(FPageMgr->CurrentPage(), false);
}

// ---- background music ----------------------------------------------------------------------------

void TDVDCreateForm::SetMusic(const std::string& FileName) {
    FBackMusic = FileName;
    if (FPageMgr) FPageMgr->SetMenuBackMusic(FileName);
    FMenuDuration = 0;
    if (!FileName.empty()) {
        engine::TMediaTaskVideoSource probe(FileName, 0);
        FMenuDuration = DVDMenuPageDuration(probe.GetDuration());
    }
    if (FPageMgr) FPageMgr->MusicLength = FMenuDuration;
    if (!FLoading) RefreshEstimate();
}

void TDVDCreateForm::cbxBackMusicClick(TObject*) {
    const bool on = cbxBackMusic->Checked();
    edtBackMusic->SetEnabled(on);
    btnPlay->SetEnabled(on);
    FPageMgr->SetEnableMenuBackMusic(on);
    SetMusic(edtBackMusic->GetText());
    FPageMgr->ApplyBackground(FPageMgr->CurrentPage(), true);
}

void TDVDCreateForm::edtBackMusicButtonClick(TObject*) {
    const std::string before = edtBackMusic->GetText();
    TOpenDialog dialog(this);
    dialog.Filter = GetLangString("VF_AudioFilter");
    dialog.Options = {ofFileMustExist, ofHideReadOnly, ofNoChangeDir, ofEnableSizing};
    if (!dialog.Execute()) return;
    bool sound = false;
    {
        engine::TMediaTaskVideoSource probe(dialog.FileName, 0);
        sound = probe.HasAudio && !probe.HasVideo;
    }
    if (!sound) {
        ShowMsgBoxText(GetLangString("INF_InvalidMusic"), 0);
        TProgramSet set{edtBackMusic};
        edtBackMusic->SetText(before);
        return;
    }
    {
        TProgramSet set{edtBackMusic};
        edtBackMusic->SetText(dialog.FileName);
    }
    edtBackMusicChange(edtBackMusic);
    FPageMgr->ApplyBackground(FPageMgr->CurrentPage(), true);
}

void TDVDCreateForm::edtBackMusicChange(TObject*) {
    const std::string file = edtBackMusic->GetText();
    if (!FPageMgr || !WideFileExists(file) || !cbxBackMusic->Checked() || !TemplateHasMenu()) return;
    FPageMgr->SetEnableMenuBackMusic(true);
    SetMusic(file);
    FPageMgr->ApplyBackground(FPageMgr->CurrentPage(), true);
}

void TDVDCreateForm::btnPlayClick(TObject*) {
    if (!WideFileExists(edtBackMusic->GetText())) return;
    if (!FPlayer || FPlayer->State() != PlayerPlaying)
        PlayMusic(FBackMusic);
    else
        StopMusic();
}

void TDVDCreateForm::DoMusicChanged(const std::string& FileName) {
    if (!FileName.empty() && WideFileExists(FileName)) {
        PlayMusic(FileName);
        FMusicMode = true;
    } else {
        StopMusic();
        FMusicMode = false;
    }
}

void TDVDCreateForm::PlayMusic(const std::string& FileName) {
    if (btnPlay) btnPlay->SetGlyphSkinName(StopGlyph);
    if (!FPlayer || FileName.empty()) return;
    FPlayerEventsOn = false;
    FPlayer->Stop();
    FPlayerEventsOn = true;
    if (Application) Application->ProcessMessages();
    FPlayer->Close();
    if (!FPlayer->OpenFile(FileName, 0, nullptr, nullptr)) return;
    const double length = FPlayer->GetMovieLength();
    FPlayer->SetPlayRange(0, length > MusicRound ? MusicRound : length);
    FPlayer->SetVolume(FullVolume);
    FPlayer->Play();
}

void TDVDCreateForm::StopMusic() {
    if (btnPlay) btnPlay->SetGlyphSkinName(PlayGlyph);
    if (!FPlayer) return;
    FPlayerEventsOn = false;
    FPlayer->Close();
    FPlayer->Stop();
    FPlayerEventsOn = true;
}

// ---- label ---------------------------------------------------------------------------------------

void TDVDCreateForm::edtMenuLabelChange(TObject*) {
    if (!FPageMgr) return;
    FPageMgr->SetMenuLabel(edtMenuLabel->GetText());
    FPageMgr->ApplyBackground(FPageMgr->CurrentPage(), false);
}

void TDVDCreateForm::btnMenuLabelFontClick(TObject*) {
    TFontDialog dialog(this);
    dialog.Font()->Assign(FLabelFont.get());
    if (dialog.Execute()) ApplyLabelFont(dialog.Font());
    FPageMgr->ApplyBackground(FPageMgr->CurrentPage(), false);
}

void TDVDCreateForm::ApplyLabelFont(TFont* Font) {
    if (!Font) return;
    FLabelFont->Assign(Font);
    if (FPageMgr) FPageMgr->SetLabelFont(FLabelFont.get());
}

// ---- preview -------------------------------------------------------------------------------------

void TDVDCreateForm::InitPreviewPlayer() {
    if (!FPlayer || !PlayPanel) return;
    FPlayer->OnStateChange = MakeEvent<&TDVDCreateForm::DoPlayerStateChange>(this);
    FPlayer->OnPlayerNotify = {};
    PlayPanel->SetInitialResizeMode(0);
    PlayPanel->SetPlayer(FPlayer.get());
    PlayPanel->HandleNeeded();
}

void TDVDCreateForm::PreviewTask(TMediaTask* Task, bool Muted) {
    FPreviewTask = Task;
    if (!FPlayer || !Task) return;
    FPlayerEventsOn = false;
    FPlayer->Stop();
    FPlayerEventsOn = true;
    if (Application) Application->ProcessMessages();
    FPlayer->Close();
    if (engine::TMediaTaskMediaSource* src = Task->GetSource()) src->OpenInPlayer(FPlayer.get(), 0);
    delete FVideoProcessor;
    engine::LoadDataProcess(); // the processor's calls: the edits and the snapshot
    FVideoProcessor = PlayPanel ? PlayPanel->CreateVideoProcessor() : nullptr;
    if (engine::TMediaTaskEditParams* edits = Task->GetEditParams())
        if (FVideoProcessor) edits->ApplyToVideoProcessor(FVideoProcessor);
    if (PlayPanel) PlayPanel->SetDisplayResizeMode(1);
    // The player keeps its volume from one file to the next: a title's thumbnail is taken
    // muted, and what plays after it is heard again.
    FPlayer->SetVolume(Muted ? 0 : FullVolume);
    FPlayer->Play();
    if (tclDVDMenuControl && tclDVDMenuControl->Tabs()->Count() > 0) tclDVDMenuControl->SetTabIndex(0);
}

void TDVDCreateForm::DoPlayerStateChange(engine::TMediaPlayer*, int32_t State) {
    if (State != PlayerStopped || !FPlayerEventsOn) return;
    if (FMusicMode) {
        if (FPageMgr) PlayMusic(FPageMgr->MenuBackMusic());
        return;
    }
    const int i = FTitles.IndexOf(FPreviewTitle);
    if (i >= 0 && i < FPlayTitleCount - 1) {
        FPreviewTitle = static_cast<dvd::TDVDMenuTask*>(FTitles.Items(i + 1));
        PreviewTask(FPreviewTitle->Task, false);
    } else if (FPlayAll && FTitles.Count() > 0) {
        FPreviewTitle = static_cast<dvd::TDVDMenuTask*>(FTitles.Items(0));
        PreviewTask(FPreviewTitle->Task, false);
    } else if (FPageMgr) {
        FPageMgr->ShowPage(FPageMgr->CurrentPageIndex());
    }
}

int TDVDCreateForm::GetTitleNumber(TDiagramItem* Frame) const {
    auto* frame = dynamic_cast<dvd::TDVDMenuFrame*>(Frame);
    if (!frame) return 0;
    int after = 0;
    bool seen = false;
    for (dvd::TDVDMenuItem* item : frame->Page()->Items) {
        if (item == frame) seen = true;
        if (seen && item->Kind == dvd::TDVDMenuItemKind::Frame && item->Visible()) ++after;
    }
    return after + FTitles.IndexOf(static_cast<TObject*>(frame->Data));
}

void TDVDCreateForm::DoMenuItemClick(TObject*, TDiagramItem* Item) {
    if (!FPageMgr) return;
    auto hidePage = [&] {
        if (FPageMgr->CurrentPage()) FPageMgr->CurrentPage()->Hide();
    };
    auto showPage = [&](int Index, int Tab) {
        FPageMgr->ShowPage(Index);
        if (Tab >= 0 && Tab < tclDVDMenuControl->Tabs()->Count()) tclDVDMenuControl->SetTabIndex(Tab);
    };
    if (auto* frame = dynamic_cast<dvd::TDVDMenuFrame*>(Item)) {
        auto* title = static_cast<dvd::TDVDMenuTask*>(frame->Data);
        if (!title) return;
        FMusicMode = false;
        FPreviewTitle = title;
        PreviewTask(title->Task, false);
        FPlayTitleCount = GetTitleNumber(frame);
        FPlayAll = false;
        hidePage();
        return;
    }
    auto* button = dynamic_cast<dvd::TDVDMenuButton*>(Item);
    if (!button) return;
    const int current = FPageMgr->CurrentPageIndex();
    switch (button->ButtonKind) {
    case dvd::bkPlayAll:
        if (FTitles.Count() == 0) return;
        FMusicMode = false;
        FPreviewTitle = static_cast<dvd::TDVDMenuTask*>(FTitles.Items(0));
        PreviewTask(FPreviewTitle->Task, false);
        FPlayTitleCount = FTitles.Count();
        FPlayAll = true;
        hidePage();
        break;
    case dvd::bkReturn:
        showPage(0, 1);
        break;
    case dvd::bkPrev:
        if (current >= 1) showPage(current - 1, tclDVDMenuControl->TabIndex() - 1);
        break;
    case dvd::bkNext:
        if (current + 1 < FPageMgr->Pages().Count()) showPage(current + 1, tclDVDMenuControl->TabIndex() + 1);
        break;
    case dvd::bkMenu:
        showPage(1, 2);
        break;
    default:
        break;
    }
}

// A picture of each title for its menu frame, made once per window in the thumbnail folder: the
// title's first picture with its task's edits, as the preview shows it, named after its
// output. A title whose picture cannot be made has no thumbnail.
void TDVDCreateForm::MakeTitleThumbnail(TMediaTask* Task, std::string& FileName) {
    FileName.clear();
    if (!Task || !FPageMgr) return;
    std::string folder;
    FPageMgr->GetThumbFolder(folder);
    if (folder.empty()) return;
    // Titles of files of one name from different folders keep pictures of their own.
    std::string name = WideChangeFileExt(WideExtractFileName(Task->OutputName), "");
    for (int i = 0; i < FTitles.Count(); ++i) {
        TMediaTask* other = static_cast<dvd::TDVDMenuTask*>(FTitles.Items(i))->Task;
        if (other == Task) break;
        if (SameText(WideChangeFileExt(WideExtractFileName(other->OutputName), ""), name)) {
            name += "_" + std::to_string(i + 1);
            break;
        }
    }
    const std::string file = WideIncludeTrailingBackslash(folder) + name + ".jpg";
    if (WideFileExists(file)) {
        FileName = file;
        return;
    }
    if (!FPlayer) return;
    PreviewTask(Task, true);
    FPlayer->SyncSeek(0, -1);
    const bool saved = FVideoProcessor && FVideoProcessor->SaveSnapshot(file, 1, 0);
    StopMusic();
    if (saved && WideFileExists(file)) FileName = file;
}

void TDVDCreateForm::ShowFirstTitlePicture() {
    if (!FPlayer || FTitles.Count() == 0) return;
    PreviewTask(static_cast<dvd::TDVDMenuTask*>(FTitles.Items(0))->Task, true);
    FPlayer->SyncSeek(0, -1);
    StopMusic();
}

void TDVDCreateForm::DoGetTitleThumbnail(dvd::TDVDMenuTask* Title, std::string& FileName) {
    MakeTitleThumbnail(Title ? Title->Task : nullptr, FileName);
}
