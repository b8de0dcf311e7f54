#pragma once
// Contract of the DVD authoring library ZOZORUzozovu.so: its interfaces, their method places,
// its entry points and its codes. The driver (dvd/DVDBuilder) and the library both include it.
//
// Texts cross as terminated UTF-8; a Boolean crosses as a 32-bit -1 (true) or 0 (false);
// pictures cross as IStream objects holding PNG files. Out arguments receive a counted
// reference the caller releases. Every method returns a result code unless noted.
#include "rtl/ComObj.h"

#include <cstdint>

namespace dvdbuild {

// The factory's class and the interfaces it answers.
// {A32D3037-CC0B-44B9-AE81-6C9F0C8BA553}
constexpr TGUID CLSID_DVDBuilder{
    0xA32D3037, 0xCC0B, 0x44B9, {0xAE, 0x81, 0x6C, 0x9F, 0x0C, 0x8B, 0xA5, 0x53}};
// {37121A90-4528-40E2-9087-764EA6085176}
constexpr TGUID IID_IDVDBuildHelper{
    0x37121A90, 0x4528, 0x40E2, {0x90, 0x87, 0x76, 0x4E, 0xA6, 0x08, 0x51, 0x76}};
// {CE2B3806-41C7-4DC6-A940-42C0B5096BF3}
constexpr TGUID IID_IDVDBuildEvent{
    0xCE2B3806, 0x41C7, 0x4DC6, {0xA9, 0x40, 0x42, 0xC0, 0xB5, 0x09, 0x6B, 0xF3}};
// The library's own objects (not asked for by the driver, answered by QueryInterface).
constexpr TGUID IID_IDVDBuildPage{
    0x37121A91, 0x4528, 0x40E2, {0x90, 0x87, 0x76, 0x4E, 0xA6, 0x08, 0x51, 0x76}};
constexpr TGUID IID_IDVDBuildLayer{
    0x37121A92, 0x4528, 0x40E2, {0x90, 0x87, 0x76, 0x4E, 0xA6, 0x08, 0x51, 0x76}};
constexpr TGUID IID_IDVDBuildClip{
    0x37121A93, 0x4528, 0x40E2, {0x90, 0x87, 0x76, 0x4E, 0xA6, 0x08, 0x51, 0x76}};
constexpr TGUID IID_IDVDBuildVideoSettings{
    0x37121A94, 0x4528, 0x40E2, {0x90, 0x87, 0x76, 0x4E, 0xA6, 0x08, 0x51, 0x76}};
constexpr TGUID IID_IDVDBuildAudioSettings{
    0x37121A95, 0x4528, 0x40E2, {0x90, 0x87, 0x76, 0x4E, 0xA6, 0x08, 0x51, 0x76}};

// Result codes of the library's own failures (besides the common E_ ones).
constexpr HRESULT DVDB_E_BADTITLE = static_cast<HRESULT>(0x80040201u);   // title not DVD-compliant
constexpr HRESULT DVDB_E_BADPICTURE = static_cast<HRESULT>(0x80040202u); // picture missing or unreadable
constexpr HRESULT DVDB_E_TOOL = static_cast<HRESULT>(0x80040203u);       // dvdauthor or spumux failed
constexpr HRESULT DVDB_E_WRITE = static_cast<HRESULT>(0x80040204u);      // the output could not be written
constexpr HRESULT DVDB_E_ENCODE = static_cast<HRESULT>(0x80040205u);     // menu video could not be made
// A title needs more than the disc's 10.08 Mbit/s in some second: a player cannot read it in time.
// The result's notice says which title and how fast: value = number << 16 | rate, the title's
// number (from 1, in the order titles were added) and its busiest second in 10 kbit/s units.
constexpr HRESULT DVDB_E_RATE = static_cast<HRESULT>(0x80040206u);

using TDVDBool = int32_t;
constexpr TDVDBool DVDTrue = -1;
constexpr TDVDBool DVDFalse = 0;

enum TDVDTVStandard : int32_t { tvNTSC = 1, tvPAL = 2 };
enum TDVDAspect : int32_t { arAspect4x3 = 2, arAspect16x9 = 3 };
// The audio of menus: method 4 takes the format, method 6 the channel count.
enum TDVDAudioFormat : int32_t { afMP2 = 1, afAC3 = 2 };

// Button actions.
enum TDVDButtonAction : int32_t {
    baRoot = 1,      // the main page
    baMenu = 2,      // the title menu (its first page), from the main page's "menu" button
    baReturn = 3,    // the page this one was reached from (the main page)
    baPrevious = 4,  // the previous title page
    baNext = 5,      // the next title page
    baPlay = 6,      // every title in turn from the first
    baPlayTitle = 7, // the title whose number is the argument
};

// Stages reported through IDVDBuildEvent::Progress.
enum TDVDBuildStage : int32_t { bsCheck = 1, bsMenus = 2, bsSubpictures = 3, bsAuthor = 4, bsDone = 5 };

// A colour of the highlight palette: 0xAARRGGBB. Three rows of four: row 0 the plain
// buttons, row 1 the highlighted one, row 2 the selected one; within a row the subpicture's
// background, pattern and two emphasis colours.
using TDVDPalette = uint32_t[12];

struct IDVDBuildEvent : IUnknown {
    // cancel: set to -1 (0xFFFF) to stop the build.
    virtual void Progress(int32_t stage, int32_t position, int32_t total, int16_t* cancel) = 0; // 3
    // The build's result when it ends; value is 0 unless the code's note above says otherwise.
    virtual void Notice(int32_t code, int32_t value) = 0; // 4
};

struct IDVDBuildVideoSettings : IUnknown {
    virtual HRESULT Reserved3() { return E_NOTIMPL; }
    virtual HRESULT SetTVStandard(int32_t standard) = 0; // 4
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT SetAspect(int32_t aspect) = 0; // 6
};

struct IDVDBuildAudioSettings : IUnknown {
    virtual HRESULT Reserved3() { return E_NOTIMPL; }
    virtual HRESULT SetFormat(int32_t format) = 0; // 4
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT SetChannels(int32_t channels) = 0; // 6
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT Reserved10() { return E_NOTIMPL; }
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT SetSampleRate(int32_t hertz) = 0; // 12
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT SetLanguage(const char* code) = 0; // 14
};

// A motion clip on a layer (a title's video in its frame).
struct IDVDBuildClip : IUnknown {
    virtual HRESULT Reserved3() { return E_NOTIMPL; }
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT Reserved6() { return E_NOTIMPL; }
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT Reserved10() { return E_NOTIMPL; }
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT SetFrameImage(IStream* png) = 0; // 12
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT Reserved14() { return E_NOTIMPL; }
    virtual HRESULT Reserved15() { return E_NOTIMPL; }
    virtual HRESULT SetStartOffset(int32_t milliseconds) = 0; // 16
};

struct IDVDBuildLayer : IUnknown {
    virtual HRESULT Reserved3() { return E_NOTIMPL; }
    virtual HRESULT SetDuration(double seconds) = 0; // 4
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT Reserved6() { return E_NOTIMPL; }
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    // rect: x, y, width, height in page units. start, end: 0 (whole clip); duration: clip
    // seconds; loop: -1 loops for the layer's length.
    virtual HRESULT AddVideo(const char* file, const float* rect, int32_t start, int32_t end, double duration,
                             int32_t loop, IDVDBuildClip** clip) = 0; // 9
    virtual HRESULT AddImage(IStream* png, const float* rect, int32_t r1, int32_t r2, int32_t r3, int32_t r4,
                             int32_t loop, IUnknown** clip) = 0; // 10
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    // duration: seconds of the file to play; the rest of the layer is silent.
    virtual HRESULT AddAudio(const char* file, int32_t start, int32_t end, double duration, int32_t loop,
                             IUnknown** clip) = 0; // 12
};

struct IDVDBuildPage : IUnknown {
    virtual HRESULT Reserved3() { return E_NOTIMPL; }
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual int32_t GetWidth() = 0;           // 5, the value itself
    virtual HRESULT SetWidth(int32_t w) = 0;  // 6
    virtual int32_t GetHeight() = 0;          // 7, the value itself
    virtual HRESULT SetHeight(int32_t h) = 0; // 8
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT Reserved10() { return E_NOTIMPL; }
    virtual HRESULT AddLayer(IDVDBuildLayer** layer) = 0; // 11
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    // rect: left, top, right, bottom in page units; png: the button's look.
    virtual HRESULT AddButton(int32_t action, const int32_t* rect, IStream* png, int32_t argument,
                              IUnknown** button) = 0; // 14
    virtual HRESULT Reserved15() { return E_NOTIMPL; }
    virtual HRESULT SetBuildOption(TDVDBool value) = 0; // 16
};

struct IDVDBuildHelper : IUnknown {
    virtual HRESULT CreateRootMenu(IDVDBuildPage** page) = 0; // 3
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT GetVideoSettings(IDVDBuildVideoSettings** settings) = 0; // 6
    virtual HRESULT GetAudioSettings(IDVDBuildAudioSettings** settings) = 0; // 7
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    // True: build menus that loop until a button is chosen; false: menus that end on a still.
    virtual HRESULT SetBuildOption(TDVDBool value) = 0; // 9
    virtual HRESULT Reserved10() { return E_NOTIMPL; }
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT GetHighlightPalette(uint32_t* colours12) = 0;       // 12
    virtual HRESULT SetHighlightPalette(const uint32_t* colours12) = 0; // 13
    virtual HRESULT CreateTitleMenu(int32_t reserved, int32_t width, int32_t height,
                                    IDVDBuildPage** page) = 0;        // 14
    virtual HRESULT AddTitle(const char* file, IUnknown** title) = 0; // 15
    virtual HRESULT Reserved16() { return E_NOTIMPL; }
    virtual HRESULT SetBuildEvent(IDVDBuildEvent* sink) = 0; // 17
    virtual HRESULT BuildToFolder(const char* folder) = 0;   // 18
};

} // namespace dvdbuild

// Entry points. Ordinal 1 makes the builder object; the error text is the description the
// last failing call left for the calling thread.
extern "C" {
// Ordinal 1: obj receives a counted reference to the object of class clsid.
int32_t DVDBuild_CreateInstance(const TGUID* clsid, IUnknown** obj);
// Ordinal 2: copies the calling thread's last error description (terminated, cut to size);
// returns its full length, 0 when there is none.
int32_t DVDBuild_GetErrorText(char* text, int32_t size);
}

#define DVDBUILD_LIBRARY_NAME "ZOZORUzozovu.so"
