// The library's objects: the builder (IDVDBuildHelper), its pages, layers, clips and settings.
// They only collect what the driver sends; BuildToFolder hands it all to BuildDVD.
#include "BuildProject.h"
#include "DVDBuild.h"
#include "rtl/Ordinals.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#define DVDB_EXPORT extern "C" __attribute__((visibility("default")))

namespace dvdbuild {

namespace {

thread_local std::string LastError;

HRESULT SetError(HRESULT code, const std::string& text) {
    LastError = text;
    return code;
}

template <typename T, typename C> HRESULT Hand(C* obj, T** out) {
    std::unique_ptr<C> owned(obj);
    if (!out) return SetError(E_POINTER, "no place for the object");
    owned.release()->AddRef();
    *out = obj;
    return S_OK;
}

// A layer or title the driver does not use further.
class TPlainObject final : public IUnknown, public TInterfacedBase {
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) override {
        return Answer(iid, obj, {{&IID_IUnknown, this}});
    }
    VC_IMPLEMENT_REFCOUNT
};

HRESULT HandPlain(IUnknown** out) {
    if (!out) return S_OK; // the driver may not want it
    auto* o = new TPlainObject;
    o->AddRef();
    *out = o;
    return S_OK;
}

class TClip final : public IDVDBuildClip, public TInterfacedBase {
public:
    explicit TClip(std::shared_ptr<TClipSpec> spec) : FSpec(std::move(spec)) {}
    HRESULT QueryInterface(const TGUID& iid, void** obj) override {
        return Answer(iid, obj, {{&IID_IDVDBuildClip, this}});
    }
    VC_IMPLEMENT_REFCOUNT
    HRESULT SetFrameImage(IStream* png) override {
        if (!png) return SetError(E_POINTER, "no frame picture");
        FSpec->FramePng = ReadAllFromIStream(png);
        return S_OK;
    }
    HRESULT SetStartOffset(int32_t) override { return S_OK; }

private:
    std::shared_ptr<TClipSpec> FSpec;
};

class TLayer final : public IDVDBuildLayer, public TInterfacedBase {
public:
    explicit TLayer(std::shared_ptr<TPageSpec> page) : FPage(std::move(page)) {}
    HRESULT QueryInterface(const TGUID& iid, void** obj) override {
        return Answer(iid, obj, {{&IID_IDVDBuildLayer, this}});
    }
    VC_IMPLEMENT_REFCOUNT
    HRESULT SetDuration(double seconds) override {
        if (!(seconds > 0) || seconds > 3600)
            return SetError(E_INVALIDARG, "a layer's duration is out of range");
        FPage->Duration = std::max(FPage->Duration, seconds);
        return S_OK;
    }
    HRESULT AddVideo(const char* file, const float* rect, int32_t, int32_t, double duration, int32_t,
                     IDVDBuildClip** clip) override {
        if (!file || !rect) return SetError(E_POINTER, "no video or no rectangle");
        auto spec = std::make_shared<TClipSpec>();
        spec->File = file;
        std::memcpy(spec->Rect, rect, sizeof spec->Rect);
        spec->Duration = duration;
        FPage->Clips.push_back(spec);
        return Hand<IDVDBuildClip>(new TClip(spec), clip);
    }
    HRESULT AddImage(IStream* png, const float* rect, int32_t, int32_t, int32_t, int32_t, int32_t,
                     IUnknown** clip) override {
        if (!png || !rect) return SetError(E_POINTER, "no picture or no rectangle");
        // The first picture is the page itself; later ones are drawn into it by the caller.
        if (FPage->Picture.empty()) FPage->Picture = ReadAllFromIStream(png);
        return HandPlain(clip);
    }
    HRESULT AddAudio(const char* file, int32_t, int32_t, double duration, int32_t, IUnknown** clip) override {
        if (!file) return SetError(E_POINTER, "no music file");
        FPage->Music = file;
        FPage->MusicDuration = duration;
        return HandPlain(clip);
    }

private:
    std::shared_ptr<TPageSpec> FPage;
};

class TPage final : public IDVDBuildPage, public TInterfacedBase {
public:
    explicit TPage(std::shared_ptr<TPageSpec> spec) : FSpec(std::move(spec)) {}
    HRESULT QueryInterface(const TGUID& iid, void** obj) override {
        return Answer(iid, obj, {{&IID_IDVDBuildPage, this}});
    }
    VC_IMPLEMENT_REFCOUNT
    int32_t GetWidth() override { return FSpec->Width; }
    HRESULT SetWidth(int32_t w) override {
        if (w <= 0 || w > 8192) return SetError(E_INVALIDARG, "the page width is out of range");
        FSpec->Width = w;
        return S_OK;
    }
    int32_t GetHeight() override { return FSpec->Height; }
    HRESULT SetHeight(int32_t h) override {
        if (h <= 0 || h > 8192) return SetError(E_INVALIDARG, "the page height is out of range");
        FSpec->Height = h;
        return S_OK;
    }
    HRESULT AddLayer(IDVDBuildLayer** layer) override {
        return Hand<IDVDBuildLayer>(new TLayer(FSpec), layer);
    }
    HRESULT AddButton(int32_t action, const int32_t* rect, IStream* png, int32_t argument,
                      IUnknown** button) override {
        if (!rect) return SetError(E_POINTER, "no button rectangle");
        if (action < baRoot || action > baPlayTitle) return SetError(E_INVALIDARG, "unknown button action");
        if (FSpec->Buttons.size() >= 36) return SetError(E_INVALIDARG, "a menu takes at most 36 buttons");
        TButtonSpec b;
        b.Action = action;
        std::memcpy(b.Rect, rect, sizeof b.Rect);
        if (png) b.Png = ReadAllFromIStream(png);
        b.Argument = argument;
        FSpec->Buttons.push_back(std::move(b));
        return HandPlain(button);
    }
    HRESULT SetBuildOption(TDVDBool) override { return S_OK; }

private:
    std::shared_ptr<TPageSpec> FSpec;
};

class THelper final : public IDVDBuildHelper,
                      public IDVDBuildVideoSettings,
                      public IDVDBuildAudioSettings,
                      public TInterfacedBase {
public:
    THelper() { FSettings.Palette = DefaultPalette(); }
    ~THelper() override {
        if (FSink) FSink->Release();
    }
    HRESULT QueryInterface(const TGUID& iid, void** obj) override {
        return Answer(iid, obj,
                      {{&IID_IDVDBuildHelper, static_cast<IDVDBuildHelper*>(this)},
                       {&IID_IDVDBuildVideoSettings, static_cast<IDVDBuildVideoSettings*>(this)},
                       {&IID_IDVDBuildAudioSettings, static_cast<IDVDBuildAudioSettings*>(this)}});
    }
    uint32_t AddRef() override { return DoAddRef(); }
    uint32_t Release() override { return DoRelease(); }

    HRESULT CreateRootMenu(IDVDBuildPage** page) override {
        return NewPage(TPageSpec::TKind::Root, 720, 576, page);
    }
    HRESULT GetVideoSettings(IDVDBuildVideoSettings** s) override {
        if (!s) return SetError(E_POINTER, "no place for the settings");
        AddRef();
        *s = this;
        return S_OK;
    }
    HRESULT GetAudioSettings(IDVDBuildAudioSettings** s) override {
        if (!s) return SetError(E_POINTER, "no place for the settings");
        AddRef();
        *s = this;
        return S_OK;
    }
    HRESULT SetBuildOption(TDVDBool value) override {
        FSettings.LoopMenus = value != DVDFalse;
        return S_OK;
    }
    HRESULT GetHighlightPalette(uint32_t* c) override {
        if (!c) return SetError(E_POINTER, "no palette buffer");
        std::memcpy(c, FSettings.Palette.data(), sizeof(uint32_t) * 12);
        return S_OK;
    }
    HRESULT SetHighlightPalette(const uint32_t* c) override {
        if (!c) return SetError(E_POINTER, "no palette");
        std::memcpy(FSettings.Palette.data(), c, sizeof(uint32_t) * 12);
        return S_OK;
    }
    HRESULT CreateTitleMenu(int32_t, int32_t width, int32_t height, IDVDBuildPage** page) override {
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
            return SetError(E_INVALIDARG, "the page size is out of range");
        return NewPage(TPageSpec::TKind::Title, width, height, page);
    }
    HRESULT AddTitle(const char* file, IUnknown** title) override {
        if (!file || !*file) return SetError(E_INVALIDARG, "no title file");
        if (FTitles.size() >= 99) return SetError(E_INVALIDARG, "a DVD takes at most 99 titles");
        FTitles.emplace_back(file);
        return HandPlain(title);
    }
    HRESULT SetBuildEvent(IDVDBuildEvent* sink) override {
        if (sink) sink->AddRef();
        if (FSink) FSink->Release();
        FSink = sink;
        return S_OK;
    }
    HRESULT BuildToFolder(const char* folder) override;

    // Video settings.
    HRESULT SetTVStandard(int32_t v) override {
        if (v != tvNTSC && v != tvPAL) return SetError(E_INVALIDARG, "unknown TV standard");
        FSettings.TVStandard = v;
        return S_OK;
    }
    HRESULT SetAspect(int32_t v) override {
        if (v != arAspect4x3 && v != arAspect16x9) return SetError(E_INVALIDARG, "unknown aspect ratio");
        FSettings.Aspect = v;
        return S_OK;
    }
    // Audio settings.
    HRESULT SetFormat(int32_t v) override {
        if (v != afMP2 && v != afAC3) return SetError(E_INVALIDARG, "unknown menu audio format");
        FSettings.AudioFormat = v;
        return S_OK;
    }
    HRESULT SetChannels(int32_t v) override {
        if (v < 1 || v > 6) return SetError(E_INVALIDARG, "the channel count is out of range");
        FSettings.Channels = v;
        return S_OK;
    }
    HRESULT SetSampleRate(int32_t v) override {
        if (v != 48000 && v != 96000) return SetError(E_INVALIDARG, "a DVD takes 48000 or 96000 Hz");
        FSettings.SampleRate = v == 96000 ? 48000 : v; // menus keep 48 kHz either way
        return S_OK;
    }
    HRESULT SetLanguage(const char* code) override {
        FSettings.Language = code ? code : "";
        return S_OK;
    }

private:
    HRESULT NewPage(TPageSpec::TKind kind, int32_t w, int32_t h, IDVDBuildPage** page) {
        auto spec = std::make_shared<TPageSpec>();
        spec->Kind = kind;
        spec->Width = w;
        spec->Height = h;
        FPages.push_back(spec);
        return Hand<IDVDBuildPage>(new TPage(spec), page);
    }

    TProjectSettings FSettings;
    std::vector<std::shared_ptr<TPageSpec>> FPages;
    std::vector<std::string> FTitles;
    IDVDBuildEvent* FSink = nullptr;
};

HRESULT THelper::BuildToFolder(const char* folder) {
    if (!folder) return SetError(E_POINTER, "no output folder");
    std::vector<TPageSpec> pages;
    for (const auto& p : FPages)
        pages.push_back(*p);
    int32_t lastStage = bsCheck, lastPos = 0, lastTotal = 1;
    TBuildProgress progress = [&](int32_t stage, int32_t pos, int32_t total) {
        if (stage != 0) {
            lastStage = stage;
            lastPos = pos;
            lastTotal = total;
        }
        if (!FSink) return false;
        int16_t cancel = 0;
        FSink->Progress(lastStage, lastPos, lastTotal, &cancel);
        return cancel != 0;
    };
    TBuildResult r = BuildDVD(FSettings, pages, FTitles, folder, progress);
    if (FSink) FSink->Notice(r.Code, r.NoticeValue);
    if (Failed(r.Code)) return SetError(r.Code, r.Error);
    LastError.clear();
    return S_OK;
}

} // namespace

} // namespace dvdbuild

using namespace dvdbuild;

DVDB_EXPORT int32_t DVDBuild_CreateInstance(const TGUID* clsid, IUnknown** obj) {
    if (!obj || !clsid) return SetError(E_POINTER, "no class or no place for the object");
    *obj = nullptr;
    if (!(*clsid == CLSID_DVDBuilder))
        return SetError(static_cast<HRESULT>(0x80040111u), "class not available");
    auto* h = new (std::nothrow) THelper;
    if (!h) return SetError(E_OUTOFMEMORY, "out of memory");
    h->AddRef();
    *obj = static_cast<IDVDBuildHelper*>(h);
    return S_OK;
}

DVDB_EXPORT int32_t DVDBuild_GetErrorText(char* text, int32_t size) {
    if (text && size > 0) {
        size_t n = std::min<size_t>(LastError.size(), static_cast<size_t>(size - 1));
        std::memcpy(text, LastError.data(), n);
        text[n] = '\0';
    }
    return static_cast<int32_t>(LastError.size());
}

VC_EXPORT_ORDINALS({1, "DVDBuild_CreateInstance"}, {2, "DVDBuild_GetErrorText"});
