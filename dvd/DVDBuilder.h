#pragma once
// The driver of the DVD authoring library: loads it, hands it one DVD (settings, menu pages
// with their music, buttons and title frames, the titles) and builds it into a folder.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dvd/DVDBuildInput.h"
#include "media/dvdbuild/DVDBuild.h"
#include "rtl/Events.h"
#include "rtl/Object.h"

namespace dvd {

// Loads the library once and makes its first object. The library stays loaded.
class TDVDBuilderInterfaceMgr : public TObject {
public:
    using TFactory = decltype(&DVDBuild_CreateInstance);
    TDVDBuilderInterfaceMgr();
    void LoadBuilderLibrary();
    // Obj stays empty when the library is not loaded; a negative code raises.
    void CreateInterface(const TGUID& IID, TComPtr<IUnknown>& Obj);

    void* Handle = nullptr;
    TFactory Factory = nullptr;
};

// Raises for a negative code: the library's description of the failure, else the code's text.
void DVDBuildCheck(HRESULT Code);
// The library's description of the calling thread's last failure ("" when none).
std::string DVDBuildLastError();

// A framework colour (0x00BBGGRR) as 0xAARRGGBB with the given alpha.
uint32_t DVDColorToArgb(int32_t Color, uint8_t Alpha);
// The action code of a button kind; 0 adds no button.
int32_t DVDButtonAction(int32_t ButtonKind);
constexpr int32_t DVDFrameAction = dvdbuild::baPlayTitle;

class TDVDMenuPageMgr;

class TDVDBuilderMgr : public TObject {
public:
    // Loads the library, makes the helper, mixes the page colours into the highlight palette
    // and sets the language. Raises when the library cannot be loaded or refuses.
    explicit TDVDBuilderMgr(const TDVDBuildInput* PageMgr);
    // The same over the pages of a page manager, taken as they are now.
    explicit TDVDBuilderMgr(TDVDMenuPageMgr* PageMgr);
    ~TDVDBuilderMgr() override;

    void SetTVStandard(int32_t Value);
    void SetAspect(int32_t Value);
    void SetAudioValue1(int32_t Value);
    void SetAudioValue2(int32_t Value);
    void SetAudioSampleRate(int32_t Value);
    void SetLanguage(const std::string& Value);
    void SetBuildEvent(dvdbuild::IDVDBuildEvent* Sink);
    void SetBuildOption(bool Value);
    // The library's result: 0 or more is success; a failure is returned, not raised.
    HRESULT Build(const std::string& Folder);

    // Page durations by page kind (1 main, 2 and 3 title pages).
    void SetPageDuration(int32_t Kind);
    // The palette after mixing in the focus and press colours.
    static void MixPalette(uint32_t* Palette12, int32_t FocusColor, int32_t PressColor);

    const TDVDBuildInput* PageMgr;
    TComPtr<dvdbuild::IDVDBuildHelper> BuildHelper;
    bool BuildOption = false;
    std::string MusicFile;
    double MusicDuration = 60.0;
    double FrameClipDuration = 10.0;
    int32_t Aspect = dvdbuild::arAspect4x3;
    int32_t TVStandard = dvdbuild::tvPAL;
    int32_t AudioValue1 = 0;
    std::string Language;
    int32_t SampleRate = 0;
    int32_t AudioValue2 = 0;
    double PageDuration = 0;
    bool HasMenu = false;
    TDVDBuilderInterfaceMgr* InterfaceMgr = nullptr;
    // The titles' files in the order they went to the library: a title's number in a result
    // counts in this list from 1.
    std::vector<std::string> TitlesAdded;

private:
    void Init();
    TDVDBuildInput FPages; // the page manager's pages, when built from one
    void AddPages(bool WithMenu);
    void AddTitlesWithoutMenu();
    void AddMenuPage(const TDVDBuildPage& Page);
    void AddPageItems(const TDVDBuildPage& Page, dvdbuild::IDVDBuildPage* P);
    void AddButton(const TDVDBuildItem& Item, dvdbuild::IDVDBuildPage* P);
    void AddFrame(const TDVDBuildItem& Item, dvdbuild::IDVDBuildPage* P);
    void AddTitle(const std::string& File);
    TComPtr<dvdbuild::IDVDBuildVideoSettings> VideoSettings();
    TComPtr<dvdbuild::IDVDBuildAudioSettings> AudioSettings();
};

// An IDVDBuildEvent that raises OnProgress and OnNotice on the calling thread; Cancel := true
// stops the build.
using TDVDBuildProgressEvent = TEvent<void(int32_t Stage, int32_t Position, int32_t Total, bool& Cancel)>;
// The library's result codes with their values as it reports them (see DVDB_E_RATE).
using TDVDBuildNoticeEvent = TEvent<void(int32_t Code, int32_t Value)>;
class TDVDBuildEventSink final : public dvdbuild::IDVDBuildEvent, public TInterfacedBase {
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) override {
        return Answer(iid, obj, {{&dvdbuild::IID_IDVDBuildEvent, this}});
    }
    VC_IMPLEMENT_REFCOUNT
    void Progress(int32_t Stage, int32_t Position, int32_t Total, int16_t* Cancel) override;
    void Notice(int32_t Code, int32_t Value) override {
        if (OnNotice) OnNotice(Code, Value);
    }

    TDVDBuildProgressEvent OnProgress;
    TDVDBuildNoticeEvent OnNotice;
};

} // namespace dvd
