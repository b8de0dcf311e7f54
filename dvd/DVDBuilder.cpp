#include "dvd/DVDBuilder.h"

#include "dvd/DVDMenuBuildInput.h"
#include "engine/MediaLibs.h"
#include "rtl/SysUtils.h"

#include <cstdio>

namespace dvd {

using namespace dvdbuild;

namespace {

enum TEntry : size_t { eCreateInstance, eGetErrorText };

engine::TMediaLibraryTable& BuilderTable() {
    static engine::TMediaLibraryTable table(DVDBUILD_LIBRARY_NAME, {"#1", "DVDBuild_GetErrorText"});
    return table;
}

void UnloadBuilderTable() {
    engine::UnloadMediaLibrary(BuilderTable());
}

TComPtr<IStream> PngStream(const std::vector<uint8_t>& Png) {
    return TComPtr<IStream>(new TMemoryIStream(Png));
}

} // namespace

std::string DVDBuildLastError() {
    auto get = BuilderTable().Entry<decltype(&DVDBuild_GetErrorText)>(eGetErrorText);
    if (!get) return {};
    int32_t n = get(nullptr, 0);
    if (n <= 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    get(text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

void DVDBuildCheck(HRESULT Code) {
    if (Code >= 0) return;
    std::string text = DVDBuildLastError();
    if (text.empty()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Unspecified error (code %08X)", static_cast<uint32_t>(Code));
        text = buf;
    }
    throw EOSError(text, static_cast<uint32_t>(Code));
}

uint32_t DVDColorToArgb(int32_t Color, uint8_t Alpha) {
    uint32_t c = static_cast<uint32_t>(Color);
    uint32_t argb = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return (argb & 0x00FFFFFFu) | (static_cast<uint32_t>(Alpha) << 24);
}

int32_t DVDButtonAction(int32_t ButtonKind) {
    switch (ButtonKind) {
    case 1:
        return baRoot;
    case 2:
        return baPlay; // "playall"
    case 3:
        return baReturn;
    case 4:
        return baPrevious;
    case 5:
        return baNext;
    case 6:
        return baPlay;
    case 7:
        return baMenu;
    default:
        return 0;
    }
}

// ---- TDVDBuilderInterfaceMgr ------------------------------------------------------------------

TDVDBuilderInterfaceMgr::TDVDBuilderInterfaceMgr() {
    LoadBuilderLibrary();
}

void TDVDBuilderInterfaceMgr::LoadBuilderLibrary() {
    if (Handle) return;
    if (engine::TryLoadMediaLibrary(BuilderTable())) {
        engine::RegisterMediaLibraryUnload(&UnloadBuilderTable);
        Handle = BuilderTable().Handle.load();
        Factory = BuilderTable().Entry<TFactory>(eCreateInstance);
    }
}

void TDVDBuilderInterfaceMgr::CreateInterface(const TGUID& IID, TComPtr<IUnknown>& Obj) {
    Obj.Reset();
    if (!Handle || !Factory) return; // never through a missing entry point
    DVDBuildCheck(Factory(&IID, Obj.Out()));
}

// ---- TDVDBuilderMgr ---------------------------------------------------------------------------

TDVDBuilderMgr::TDVDBuilderMgr(const TDVDBuildInput* APageMgr) : PageMgr(APageMgr) {
    Init();
}

TDVDBuilderMgr::TDVDBuilderMgr(TDVDMenuPageMgr* APageMgr)
    : PageMgr(&FPages), FPages(APageMgr ? DVDBuildInputFromPages(*APageMgr) : TDVDBuildInput()) {
    Init();
}

void TDVDBuilderMgr::Init() {
    MusicDuration = 60.0;
    FrameClipDuration = 10.0;
    Language = "EN";
    MusicFile = PageMgr ? PageMgr->MenuBackMusic : std::string();
    InterfaceMgr = new TDVDBuilderInterfaceMgr;
    TComPtr<IUnknown> obj;
    InterfaceMgr->CreateInterface(CLSID_DVDBuilder, obj);
    if (!obj) throw EOSError("The DVD authoring library " DVDBUILD_LIBRARY_NAME " cannot be loaded.", 126);
    if (Failed(obj->QueryInterface(IID_IDVDBuildHelper, BuildHelper.OutVoid())) || !BuildHelper)
        throw EIntfCastError("Interface not supported");
    uint32_t palette[12] = {};
    DVDBuildCheck(BuildHelper->GetHighlightPalette(palette));
    if (PageMgr) MixPalette(palette, PageMgr->FocusColor, PageMgr->PressColor);
    DVDBuildCheck(BuildHelper->SetHighlightPalette(palette));
    SetLanguage("EN");
}

TDVDBuilderMgr::~TDVDBuilderMgr() {
    BuildHelper.Reset();
    delete InterfaceMgr;
}

void TDVDBuilderMgr::MixPalette(uint32_t* Palette12, int32_t FocusColor, int32_t PressColor) {
    const uint32_t a = DVDColorToArgb(FocusColor, 0x80);
    Palette12[7] = Palette12[4] = Palette12[6] = a;
    const uint32_t b = DVDColorToArgb(PressColor, 0x50);
    Palette12[11] = Palette12[8] = Palette12[10] = b;
}

TComPtr<IDVDBuildVideoSettings> TDVDBuilderMgr::VideoSettings() {
    TComPtr<IDVDBuildVideoSettings> s;
    DVDBuildCheck(BuildHelper->GetVideoSettings(s.Out()));
    return s;
}

TComPtr<IDVDBuildAudioSettings> TDVDBuilderMgr::AudioSettings() {
    TComPtr<IDVDBuildAudioSettings> s;
    DVDBuildCheck(BuildHelper->GetAudioSettings(s.Out()));
    return s;
}

void TDVDBuilderMgr::SetTVStandard(int32_t Value) {
    TVStandard = Value;
    DVDBuildCheck(VideoSettings()->SetTVStandard(Value));
}

void TDVDBuilderMgr::SetAspect(int32_t Value) {
    Aspect = Value;
    DVDBuildCheck(VideoSettings()->SetAspect(Value));
}

void TDVDBuilderMgr::SetAudioValue1(int32_t Value) {
    AudioValue1 = Value;
    DVDBuildCheck(AudioSettings()->SetFormat(Value));
}

void TDVDBuilderMgr::SetAudioValue2(int32_t Value) {
    AudioValue2 = Value;
    DVDBuildCheck(AudioSettings()->SetChannels(Value));
}

void TDVDBuilderMgr::SetAudioSampleRate(int32_t Value) {
    SampleRate = Value;
    DVDBuildCheck(AudioSettings()->SetSampleRate(Value));
}

void TDVDBuilderMgr::SetLanguage(const std::string& Value) {
    Language = Value;
    DVDBuildCheck(AudioSettings()->SetLanguage(Value.c_str()));
}

void TDVDBuilderMgr::SetBuildEvent(IDVDBuildEvent* Sink) {
    DVDBuildCheck(BuildHelper->SetBuildEvent(Sink));
}

void TDVDBuilderMgr::SetBuildOption(bool Value) {
    BuildOption = Value;
    DVDBuildCheck(BuildHelper->SetBuildOption(Value ? DVDTrue : DVDFalse));
}

HRESULT TDVDBuilderMgr::Build(const std::string& Folder) {
    AddPages(HasMenu);
    HRESULT r = BuildHelper->BuildToFolder(Folder.c_str());
    BuildHelper.Reset();
    return r;
}

void TDVDBuilderMgr::AddPages(bool WithMenu) {
    if (!PageMgr) return;
    if (!WithMenu) {
        AddTitlesWithoutMenu();
        return;
    }
    for (const auto& page : PageMgr->Pages)
        AddMenuPage(page);
}

void TDVDBuilderMgr::AddTitlesWithoutMenu() {
    for (const auto& f : PageMgr->TitleFiles)
        AddTitle(f);
}

void TDVDBuilderMgr::AddTitle(const std::string& File) {
    TComPtr<IUnknown> title;
    DVDBuildCheck(BuildHelper->AddTitle(File.c_str(), title.Out()));
    TitlesAdded.push_back(File);
}

void TDVDBuilderMgr::AddMenuPage(const TDVDBuildPage& Page) {
    TComPtr<IDVDBuildPage> p;
    if (Page.Kind == 1) {
        DVDBuildCheck(BuildHelper->CreateRootMenu(p.Out()));
        SetPageDuration(1);
    } else if (Page.Kind == 2 || Page.Kind == 3) {
        DVDBuildCheck(BuildHelper->CreateTitleMenu(0, Page.PageWidth, Page.PageHeight, p.Out()));
        SetPageDuration(2);
    } else {
        return;
    }
    AddPageItems(Page, p.Get());
}

void TDVDBuilderMgr::SetPageDuration(int32_t Kind) {
    if (PageMgr && !PageMgr->MenuBackMusic.empty()) {
        if (PageMgr->MusicLength > 60.0) {
            PageDuration = 60.0;
            MusicDuration = 60.0;
        } else {
            PageDuration = PageMgr->MusicLength;
            MusicDuration = PageMgr->MusicLength;
        }
        if ((Kind == 2 || Kind == 3) && PageDuration < 10.0) PageDuration = 10.0;
    } else if (Kind == 1) {
        PageDuration = 5.0;
    } else if (Kind == 2 || Kind == 3) {
        PageDuration = 10.0;
    }
}

void TDVDBuilderMgr::AddPageItems(const TDVDBuildPage& Page, IDVDBuildPage* P) {
    DVDBuildCheck(P->SetWidth(Page.PageWidth));
    DVDBuildCheck(P->SetHeight(Page.PageHeight));
    DVDBuildCheck(P->SetBuildOption(BuildOption ? DVDTrue : DVDFalse));
    TComPtr<IDVDBuildLayer> layer;
    DVDBuildCheck(P->AddLayer(layer.Out()));
    DVDBuildCheck(layer->SetDuration(PageDuration));
    const float rect[4] = {0, 0, static_cast<float>(P->GetWidth()), static_cast<float>(P->GetHeight())};
    TComPtr<IUnknown> clip;
    DVDBuildCheck(layer->AddImage(PngStream(Page.Picture).Get(), rect, 0, 0, 0, 0, -1, clip.Out()));
    if (!MusicFile.empty())
        DVDBuildCheck(layer->AddAudio(MusicFile.c_str(), 0, 0, MusicDuration, -1, clip.Out()));
    for (const auto& item : Page.Items) {
        if (item.Kind == TDVDBuildItemKind::Frame)
            AddFrame(item, P);
        else
            AddButton(item, P);
    }
}

void TDVDBuilderMgr::AddButton(const TDVDBuildItem& Item, IDVDBuildPage* P) {
    if (!Item.Enabled || !Item.Visible) return;
    const int32_t action = DVDButtonAction(Item.ButtonKind);
    if (action == 0) return;
    const int32_t rect[4] = {Item.Bounds.Left, Item.Bounds.Top, Item.Bounds.Right, Item.Bounds.Bottom};
    TComPtr<IUnknown> button;
    DVDBuildCheck(P->AddButton(action, rect, PngStream(Item.Picture).Get(), 0, button.Out()));
}

void TDVDBuilderMgr::AddFrame(const TDVDBuildItem& Item, IDVDBuildPage* P) {
    if (!Item.Enabled || !Item.Visible) return;
    TComPtr<IDVDBuildLayer> layer;
    DVDBuildCheck(P->AddLayer(layer.Out()));
    const std::string& file = Item.TitleFile;
    const TRect& b = Item.Bounds;
    const int32_t rect[4] = {b.Left, b.Top, b.Right, b.Bottom};
    TComPtr<IUnknown> button;
    DVDBuildCheck(
        P->AddButton(DVDFrameAction, rect, PngStream(Item.Picture).Get(), Item.TitleNumber, button.Out()));
    const float frect[4] = {static_cast<float>(b.Left), static_cast<float>(b.Top),
                            static_cast<float>(b.Width()), static_cast<float>(b.Height())};
    TComPtr<IDVDBuildClip> clip;
    DVDBuildCheck(layer->AddVideo(file.c_str(), frect, 0, 0, FrameClipDuration, -1, clip.Out()));
    if (clip) {
        DVDBuildCheck(clip->SetFrameImage(PngStream(Item.FramePicture).Get()));
        DVDBuildCheck(clip->SetStartOffset(0));
    }
    AddTitle(file);
}

// ---- TDVDBuildEventSink -----------------------------------------------------------------------

void TDVDBuildEventSink::Progress(int32_t Stage, int32_t Position, int32_t Total, int16_t* Cancel) {
    bool cancel = false;
    if (OnProgress) OnProgress(Stage, Position, Total, cancel);
    if (cancel && Cancel) *Cancel = -1;
}

} // namespace dvd
