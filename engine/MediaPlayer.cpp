#include "engine/MediaPlayer.h"

#include "rtl/SysUtils.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace engine {

TMediaLibraryTable PlayerTable(PlayerFileName, {"VPCreate",
                                                "VPDestroy",
                                                "#3",
                                                "VPSetPlayTime",
                                                "VPPlay",
                                                "VPStop",
                                                "VPPause",
                                                "VPResume",
                                                "VPSeek",
                                                "VPSyncSeek",
                                                "VPForward",
                                                "VPSyncForward",
                                                "VPUpdate",
                                                "VPSetCallBack",
                                                "VPGetPlayerHwnd",
                                                "VPGetPlayedTime",
                                                "VPSetVolume",
                                                "VPGetMovieLength",
                                                "VPCreateView",
                                                "VPCreateViewEx",
                                                "VPDestroyView",
                                                "VPGetDisplayResizeMode",
                                                "VPSetDisplayResizeMode",
                                                "VPSetCropEditStyle",
                                                "VPSetCropMaskMode",
                                                "VPSetCropRect",
                                                "VPGetCropRect",
                                                "VPIsActivate",
                                                "VPSendCommand",
                                                "VPGetVideoDataProcessHandle",
                                                "VPSetResizeParam",
                                                "VPUpdateSoon",
                                                "EVCreate",
                                                "EVDestroy",
                                                "EVShowDib",
                                                "EVShowImage",
                                                "EVShowYUVImage",
                                                "EVGetHwnd"});

bool LoadPlayer(TMediaLibraryTable& table, const char* fileName) {
    bool fresh = !table.Handle.load();
    LoadMediaLibrary(table, fileName);
    if (fresh && &table == &PlayerTable) RegisterMediaLibraryUnload(UnloadPlayer);
    return table.Handle.load() != nullptr;
}

void UnloadPlayer() {
    UnloadMediaLibrary(PlayerTable);
}

namespace {

// A subclassed host window: the procedure it had and every player whose views it holds. The
// library names the player in LParam of its messages, so players sharing a host each hear
// their own.
struct THostWindow {
    WNDPROC Prev = nullptr;
    std::vector<TMediaPlayer*> Players;
};

// The interface thread only.
std::map<HWND, THostWindow>& Hosts() {
    static auto* m = new std::map<HWND, THostWindow>;
    return *m;
}

bool HostHas(HWND wnd, TMediaPlayer* player) {
    auto it = Hosts().find(wnd);
    return it != Hosts().end() && std::find(it->second.Players.begin(), it->second.Players.end(), player) !=
                                      it->second.Players.end();
}

bool HasExtension(const std::string& name, const char* ext) {
    size_t n = std::strlen(ext);
    return name.size() >= n && SameText(name.substr(name.size() - n), ext);
}

template <size_t N> void CopyInfo(std::array<uint32_t, N>& to, const uint32_t* from) {
    if (from)
        std::memcpy(to.data(), from, N * 4);
    else
        to.fill(0);
}

} // namespace

TMediaPlayer::TMediaPlayer(TMediaLibraryTable* library, const char* fileName) {
    if (library) FLibrary = library;
    LoadPlayer(*FLibrary, fileName);
    if (auto f = Entry<decltype(&media::player::VPCreate)>(vpCreate)) FHandle = f();
}

TMediaPlayer::~TMediaPlayer() {
    if (FHandle) {
        StopQuietly();
        FFirstView = 0;
        if (auto f = Entry<decltype(&media::player::VPDestroy)>(vpDestroy)) f(FHandle);
        FHandle = 0;
    }
    FVideoDecoder.Reset();
    FAudioDecoder.Reset();
    Unsubclass();
}

void TMediaPlayer::StopQuietly() {
    if (auto f = Entry<decltype(&media::player::VPStop)>(vpStop)) f(FHandle);
    PumpMessages(TPump::Discard);
}

void TMediaPlayer::Unsubclass() {
    if (!FSubclassed) return;
    auto it = Hosts().find(FSubclassed);
    if (it != Hosts().end()) {
        std::vector<TMediaPlayer*>& players = it->second.Players;
        players.erase(std::remove(players.begin(), players.end(), this), players.end());
        // The last player of the host gives the window its procedure back.
        if (players.empty()) {
            if (IsWindow(FSubclassed) && GetWindowLongPtr(FSubclassed, GWLP_WNDPROC) ==
                                             reinterpret_cast<LONG_PTR>(&TMediaPlayer::SubclassProc))
                SetWindowLongPtr(FSubclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.Prev));
            Hosts().erase(it);
        }
    }
    FSubclassed = nullptr;
}

bool TMediaPlayer::Open(IVideoDecoder* video, IAudioDecoder* audio) {
    if (!FHandle) return false;
    bool wasPlaying = FState == psPlaying;
    FPlayStart = FPlayLength = 0;
    if (FState == psPlaying || FState == psPaused) StopQuietly();
    uint32_t vh = video ? video->GetHandle() : 0, ah = audio ? audio->GetHandle() : 0;
    if (auto f = Entry<decltype(&media::player::VPOpen)>(vpOpen)) f(FHandle, vh, ah);
    FVideoDecoder = video;
    FAudioDecoder = audio;
    if (!FOpeningFile) {
        FFileName.clear();
        FOpenedByFile = false;
    }
    CopyInfo(FVideoInfo, video ? video->GetInfo() : nullptr);
    CopyInfo(FAudioInfo, audio ? audio->GetInfo() : nullptr);
    FState = vh || ah ? psOpened : psClosed;
    if (OnStateChange) OnStateChange(this, FState);
    if (wasPlaying) Play();
    return true;
}

bool TMediaPlayer::OpenFile(const std::string& fileName, int32_t streamIndex, const uint32_t* audioParams,
                            const uint32_t* videoParams) {
    FOpeningFile = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FOpeningFile};
    FFileName = fileName;
    FOpenedByFile = true;
    if (streamIndex == 3 || HasExtension(fileName, ".ifo") || HasExtension(fileName, ".bup")) {
        TIntf<TDVDDecoder> dvd(new TDVDDecoder(fileName, videoParams, audioParams));
        if (dvd->Handle()) return Open(dvd->Video(), dvd->Audio());
        streamIndex = 0; // not a DVD after all: the ordinary way
    }
    TIntf<TVideoDecoder> video(new TVideoDecoder(fileName, streamIndex, videoParams));
    TIntf<TAudioDecoder> audio(new TAudioDecoder(fileName, streamIndex, audioParams));
    Open(video.Get(), audio.Get());
    return video->GetHandle() || audio->GetHandle();
}

void TMediaPlayer::Close() {
    Open(nullptr, nullptr);
    SetState(psClosed);
}

void TMediaPlayer::Play() {
    if (!FHandle) return;
    if (FPlayLength == 0) FPlayLength = GetMovieLength();
    if (auto f = Entry<decltype(&media::player::VPPlay)>(vpPlay)) f(FHandle);
    SetState(psPlaying);
}

void TMediaPlayer::Pause() {
    if (!FHandle) return;
    if (auto f = Entry<decltype(&media::player::VPPause)>(vpPause)) f(FHandle);
    SetState(psPaused);
}

void TMediaPlayer::Resume() {
    if (!FHandle) return;
    if (auto f = Entry<decltype(&media::player::VPResume)>(vpResume)) f(FHandle);
    SetState(psPlaying);
}

void TMediaPlayer::Stop() {
    if (!FHandle) return;
    if (auto f = Entry<decltype(&media::player::VPStop)>(vpStop)) f(FHandle);
    SetState(psStopped);
}

void TMediaPlayer::Seek(double seconds, int32_t flags) {
    if (auto f = Entry<decltype(&media::player::VPSeek)>(vpSeek)) f(FHandle, seconds, flags);
}

void TMediaPlayer::SyncSeek(double seconds, int32_t flags) {
    if (auto f = Entry<decltype(&media::player::VPSyncSeek)>(vpSyncSeek)) f(FHandle, seconds, flags);
}

void TMediaPlayer::StepForward() {
    if (auto f = Entry<decltype(&media::player::VPForward)>(vpForward)) f(FHandle);
}

void TMediaPlayer::Update() {
    if (auto f = Entry<decltype(&media::player::VPUpdate)>(vpUpdate)) f(FHandle);
}

void TMediaPlayer::UpdateSoon() {
    if (auto f = Entry<decltype(&media::player::VPUpdateSoon)>(vpUpdateSoon)) f(FHandle);
}

void TMediaPlayer::SetVolume(int32_t volume) {
    if (auto f = Entry<decltype(&media::player::VPSetVolume)>(vpSetVolume)) f(FHandle, volume);
}

void TMediaPlayer::SetPlayRange(double start, double length) {
    if (auto f = Entry<decltype(&media::player::VPSetPlayTime)>(vpSetPlayTime)) f(FHandle, start, length);
    FPlayStart = start;
    FPlayLength = length != 0 ? length : GetMovieLength();
}

double TMediaPlayer::GetPlayedTime() {
    auto f = Entry<decltype(&media::player::VPGetPlayedTime)>(vpGetPlayedTime);
    return f ? f(FHandle) : 0.0;
}

double TMediaPlayer::GetMovieLength() {
    auto f = Entry<decltype(&media::player::VPGetMovieLength)>(vpGetMovieLength);
    return f ? f(FHandle) : 0.0;
}

uint32_t TMediaPlayer::CreateView(HWND host, const RECT& rect, const TPlayerViewSize* size,
                                  int32_t resizeMode) {
    uint32_t view = 0;
    if (auto ex = Entry<decltype(&media::player::VPCreateViewEx)>(vpCreateViewEx))
        view = ex(FHandle, host, &rect, size, resizeMode);
    else if (auto f = Entry<decltype(&media::player::VPCreateView)>(vpCreateView))
        view = f(FHandle, host, &rect, resizeMode);
    if (!FFirstView) FFirstView = view;
    if (!FSubclassed && host) {
        // The host is subclassed once, whatever number of players show in it.
        auto it = Hosts().find(host);
        if (it == Hosts().end()) {
            THostWindow h;
            h.Prev = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
                host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TMediaPlayer::SubclassProc)));
            it = Hosts().emplace(host, std::move(h)).first;
        }
        it->second.Players.push_back(this);
        FSubclassed = host;
    }
    if (FSubclassed)
        if (auto f = Entry<decltype(&media::player::VPSetCallBack)>(vpSetCallBack)) f(FHandle, FSubclassed);
    return view;
}

void TMediaPlayer::DestroyView(uint32_t view) {
    if (auto f = Entry<decltype(&media::player::VPDestroyView)>(vpDestroyView)) f(FHandle, view);
    if (view == FFirstView) FFirstView = 0;
}

HWND TMediaPlayer::GetPlayerHwnd(uint32_t view) {
    auto f = Entry<decltype(&media::player::VPGetPlayerHwnd)>(vpGetPlayerHwnd);
    return f ? f(FHandle, view) : nullptr;
}

bool TMediaPlayer::GetCropRect(uint32_t view, RECT& rect) {
    auto f = Entry<decltype(&media::player::VPGetCropRect)>(vpGetCropRect);
    return f && f(FHandle, view, &rect) != 0;
}

int32_t TMediaPlayer::GetDisplayResizeMode(uint32_t view) {
    auto f = Entry<decltype(&media::player::VPGetDisplayResizeMode)>(vpGetDisplayResizeMode);
    return f ? f(FHandle, view) : 0;
}

void TMediaPlayer::SetDisplayResizeMode(uint32_t view, int32_t mode) {
    if (auto f = Entry<decltype(&media::player::VPSetDisplayResizeMode)>(vpSetDisplayResizeMode))
        f(FHandle, view, mode);
}

TVideoMediaProcessor* TMediaPlayer::CreateVideoProcessor(uint32_t view) {
    auto f = Entry<decltype(&media::player::VPGetVideoDataProcessHandle)>(vpGetVideoDataProcessHandle);
    return TVideoMediaProcessor::CreateFromHandle(f ? f(FHandle, view) : 0, THandleOwnership::Borrowed);
}

bool TMediaPlayer::PumpMessages(TPump pump) {
    HWND wnd = FSubclassed ? FSubclassed : NotifyWindow;
    if (!wnd) return false;
    bool any = false;
    MSG m;
    while (PeekMessage(&m, wnd, WM_PLAYERNOTIFY, WM_PLAYERNOTIFY, PM_REMOVE)) {
        any = true;
        if (pump == TPump::Dispatch) DispatchMessage(&m);
    }
    return any;
}

void TMediaPlayer::WaitPumping(uint32_t milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages(TPump::Discard);
        DWORD elapsed = GetTickCount() - start;
        if (elapsed > milliseconds) return;
        DWORD left = milliseconds - elapsed + 1;
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT) != WAIT_TIMEOUT &&
            !PumpMessages(TPump::Discard))
            // Other messages wait in the queue: they would wake us at once, so rest a little.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<DWORD>(left, 10)));
    }
}

void TMediaPlayer::SetState(int32_t state) {
    if (state == FState) return;
    FState = state;
    if (OnStateChange) OnStateChange(this, state);
}

BOOL TMediaPlayer::ShowWindowNoAnimation(HWND wnd, int command) {
    ANIMATIONINFO ai;
    if (SystemParametersInfo(SPI_GETANIMATION, sizeof ai, &ai, 0) && ai.iMinAnimate) {
        ANIMATIONINFO off;
        off.iMinAnimate = 0;
        SystemParametersInfo(SPI_SETANIMATION, sizeof off, &off, 0);
        BOOL r = ShowWindow(wnd, command);
        SystemParametersInfo(SPI_SETANIMATION, sizeof ai, &ai, 0);
        return r;
    }
    return ShowWindow(wnd, command);
}

LRESULT TMediaPlayer::SubclassProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Hosts().find(wnd);
    if (it == Hosts().end()) return DefWindowProc(wnd, msg, wParam, lParam);
    WNDPROC prev = it->second.Prev;
    // A handler may free a player: each is looked up again before it is called.
    std::vector<TMediaPlayer*> players = it->second.Players;
    for (TMediaPlayer* p : players) {
        if (!HostHas(wnd, p)) continue;
        bool addressed =
            msg == WM_NCDESTROY || players.size() == 1 || static_cast<uint32_t>(lParam) == p->FHandle;
        if (addressed) p->WndProc(wnd, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY) SetWindowLongPtr(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
    LRESULT r =
        prev ? CallWindowProc(prev, wnd, msg, wParam, lParam) : DefWindowProc(wnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        auto gone = Hosts().find(wnd);
        if (gone != Hosts().end()) {
            for (TMediaPlayer* p : gone->second.Players)
                p->FSubclassed = nullptr;
            Hosts().erase(gone);
        }
    }
    return r;
}

void TMediaPlayer::WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCDESTROY:
        if (FState != psClosed) Stop();
        break;
    case WM_PLAYERNOTIFY:
        if (NotifyWindow && NotifyWindow != wnd) SendMessage(NotifyWindow, msg, wParam, lParam);
        if (wParam == 1) {
            if (FState == psPlaying && OnPosition) OnPosition(this, GetPlayedTime(), FPlayLength);
        } else if (wParam == 2) {
            Stop();
        }
        break;
    case WM_PLAYERCHANGED:
        if (NotifyWindow && NotifyWindow != wnd) SendMessage(NotifyWindow, msg, wParam, lParam);
        if (OnPlayerNotify) OnPlayerNotify(this);
        break;
    default:
        break;
    }
}

} // namespace engine
