#include "engine/MediaTaskSource.h"

#include <fstream>
#include <string_view>

#include "engine/DVDIFOInfo.h"
#include "engine/MediaPlayer.h"
#include "engine/MediaTaskPro.h"
#include "foundation/WideFileUtils.h"
#include "media/core/HandleRegistry.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace engine {

namespace {

using namespace media; // the layout of the media-information record

double WordsToDouble(const uint32_t* w) {
    double d;
    std::memcpy(&d, w, 8);
    return d;
}

// Records of a block, at most `count` and no more than the block holds.
const uint32_t* Records(uint32_t handle, uint32_t count, int recordWords, uint32_t& available) {
    size_t size = 0;
    auto* p = static_cast<const uint32_t*>(media::BlockData(handle, &size));
    available = p ? std::min<uint32_t>(count, static_cast<uint32_t>(size / (recordWords * 4u))) : 0;
    return p;
}

// A terminated UTF-16 text of at most `units` units stored in words.
std::string WordsText(const uint32_t* words, int units) {
    std::u16string s;
    const auto* p = reinterpret_cast<const uint8_t*>(words);
    for (int i = 0; i < units; ++i) {
        char16_t c;
        std::memcpy(&c, p + i * 2, 2);
        if (!c) break;
        s.push_back(c);
    }
    return Utf16ToUtf8(s);
}

int32_t ItemID(const TStringList& list, int32_t index) {
    return index >= 0 && index < list.Count() ? ObjectToID(list.Objects(index)) : 0;
}

} // namespace

// ---- TMediaTaskMediaSource -----------------------------------------------------------------------

TMediaTaskMediaSource::~TMediaTaskMediaSource() {
    if (OpenDVDDecoder) OpenDVDDecoder->OnRelease = nullptr;
}

void TMediaTaskMediaSource::Assign(const TMediaTaskMediaSource* s) {
    if (!s || s == this) return;
    Loaded = s->Loaded;
    Kind = s->Kind;
    FileName = s->FileName;
    TotalTime = s->TotalTime;
    StartTime = s->StartTime;
    EndTime = s->EndTime;
    ProgramValue = s->ProgramValue;
    VideoStreamID = s->VideoStreamID;
    AudioStreamID = s->AudioStreamID;
    VideoProps = s->VideoProps;
    AudioProps = s->AudioProps;
    HasVideo = s->HasVideo;
    HasAudio = s->HasAudio;
    HasSubtitles = s->HasSubtitles;
    Subtitles.Assign(const_cast<TStringList*>(&s->Subtitles));
    AudioTracks.Assign(const_cast<TStringList*>(&s->AudioTracks));
    StreamIndex = s->StreamIndex;
    VideoDecoderParams = s->VideoDecoderParams;
    AudioDecoderParams = s->AudioDecoderParams;
}

double TMediaTaskMediaSource::GetDuration() const {
    return GetEndTime() - StartTime;
}

double TMediaTaskMediaSource::VideoFrameRate() const {
    return WordsToDouble(&VideoProps[viFrameRateLo]);
}

void TMediaTaskMediaSource::SetAudioTrackID(int32_t id) {
    if (static_cast<uint32_t>(id) == AudioDecoderParams[dpwAudioTrack]) return;
    AudioDecoderParams[dpwAudioTrack] = static_cast<uint32_t>(id);
    if (OpenDVDDecoder) OpenDVDDecoder->SetAudioTrack(id);
}

void TMediaTaskMediaSource::SelectAudioTrack(int32_t index) {
    SetAudioTrackID(ItemID(AudioTracks, index));
}

int32_t TMediaTaskMediaSource::GetAudioTrackIndex() const {
    return AudioTracks.IndexOfObject(IDToObject(GetAudioTrackID()));
}

void TMediaTaskMediaSource::SetSubtitleID(int32_t id) {
    if (static_cast<uint32_t>(id) == VideoDecoderParams[dpwSubtitle]) return;
    VideoDecoderParams[dpwSubtitle] = static_cast<uint32_t>(id);
    if (OpenDVDDecoder) OpenDVDDecoder->SetSubtitle(id);
}

void TMediaTaskMediaSource::SelectSubtitle(int32_t index) {
    SetSubtitleID(ItemID(Subtitles, index));
}

int32_t TMediaTaskMediaSource::GetSubtitleIndex() const {
    return Subtitles.IndexOfObject(IDToObject(GetSubtitleID()));
}

bool TMediaTaskMediaSource::HasStreamFlag1() const {
    return (HasVideo && (VideoProps[viFlags] & InfoFlagNoSeek)) ||
           (HasAudio && (AudioProps[aiFlags] & InfoFlagNoSeek));
}

bool TMediaTaskMediaSource::HasStreamFlag2() const {
    return (HasVideo && (VideoProps[viFlags] & InfoFlagUnknownLength)) ||
           (HasAudio && (AudioProps[aiFlags] & InfoFlagUnknownLength));
}

void TMediaTaskMediaSource::DVDDecoderReleased(TDVDDecoder* decoder) {
    if (OpenDVDDecoder == decoder) OpenDVDDecoder = nullptr;
}

bool TMediaTaskMediaSource::ReadProgram(const uint32_t* info, int32_t program) {
    if (!info || program < 0 || static_cast<uint32_t>(program) >= info[miProgramCount]) return false;
    uint32_t programs = 0;
    const uint32_t* pr = Records(info[miPrograms], info[miProgramCount], ProgramRecordWords, programs);
    if (!pr || static_cast<uint32_t>(program) >= programs) return false;
    pr += static_cast<size_t>(program) * ProgramRecordWords;

    ProgramValue = pr[prValue];
    TotalTime = WordsToDouble(pr + prDuration);

    uint32_t n = 0;
    const uint32_t* video = Records(pr[prVideoStreams], pr[prVideoCount], StreamRecordWords, n);
    HasVideo = n > 0;
    VideoStreamID = HasVideo ? video[srStreamID] : 0;
    VideoProps.fill(0);
    if (HasVideo) std::memcpy(VideoProps.data(), video + srVideoProps, sizeof VideoProps);

    uint32_t audioCount = 0;
    const uint32_t* audio = Records(pr[prAudioStreams], pr[prAudioCount], StreamRecordWords, audioCount);
    HasAudio = audioCount > 0;
    AudioStreamID = HasAudio ? audio[srStreamID] : 0;
    AudioProps.fill(0);
    if (HasAudio) std::memcpy(AudioProps.data(), audio + srAudioProps, sizeof AudioProps);

    VideoDecoderParams[dpwProgramID] = pr[prID];
    AudioDecoderParams[dpwProgramID] = pr[prID];

    Subtitles.Clear();
    const uint32_t* subs = Records(pr[prSubtitles], pr[prSubtitleCount], SubtitleRecordWords, n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t* s = subs + static_cast<size_t>(i) * SubtitleRecordWords;
        if (s[suID] != 0)
            Subtitles.AddObject(WordsText(s + suName, SubtitleNameUnits),
                                IDToObject(static_cast<int32_t>(s[suID])));
    }
    HasSubtitles = Subtitles.Count() > 0;

    AudioTracks.Clear();
    for (uint32_t i = 0; i < audioCount; ++i) {
        const uint32_t* a = audio + static_cast<size_t>(i) * StreamRecordWords;
        std::string name = WordsText(a + srName2, StreamName2Units);
        if (name.empty()) name = WordsText(a + srName, StreamNameUnits);
        if (!name.empty()) name += Format(" [x%d]", {static_cast<int32_t>(a[srTrackID])});
        AudioTracks.AddObject(name, IDToObject(static_cast<int32_t>(a[srTrackID])));
    }

    Loaded = true;
    if (!(TotalTime > 0)) TotalTime = WordsToDouble(info + miDuration);
    EndTime = TotalTime;
    return true;
}

bool TMediaTaskMediaSource::OpenDecoders(TDVDDecoder**, int32_t mode, TIntf<IAudioDecoder>& audio,
                                         TIntf<IVideoDecoder>& video, TDecoderStreams streams) {
    audio.Reset();
    video.Reset();
    if (streams != dsAudio) {
        auto* v = new TVideoDecoder(FileName, StreamIndex, VideoDecoderParams.data());
        video = v;
        v->Mode = mode;
    }
    if (streams != dsVideo) {
        auto* a = new TAudioDecoder(FileName, StreamIndex, AudioDecoderParams.data());
        audio = a;
        a->Mode = mode;
    }
    return (video || streams == dsAudio) && (audio || streams == dsVideo);
}

bool TMediaTaskMediaSource::OpenInPlayer(TMediaPlayer* player, int32_t mode) {
    if (!player) return false;
    TDVDDecoder* shared = nullptr;
    TIntf<IAudioDecoder> audio;
    TIntf<IVideoDecoder> video;
    if (!OpenDecoders(&shared, mode, audio, video)) return false;
    if (auto* dvd = dynamic_cast<TDVDDecoder*>(video.Get())) {
        if (OpenDVDDecoder && OpenDVDDecoder != dvd) OpenDVDDecoder->OnRelease = nullptr;
        OpenDVDDecoder = dvd;
        dvd->OnRelease = MakeEvent<&TMediaTaskMediaSource::DVDDecoderReleased>(this);
    }
    bool opened = player->Open(video.Get(), audio.Get());
    player->SetPlayRange(StartTime, GetDuration());
    return opened;
}

// ---- TMediaTaskVideoSource -----------------------------------------------------------------------

TMediaTaskVideoSource::TMediaTaskVideoSource(const std::string& fileName, int32_t streamIndex) {
    Kind = skFile;
    FileName = fileName;
    StreamIndex = streamIndex;
    Load();
}

bool TMediaTaskVideoSource::Load() {
    if (Loaded) return true;
    TDecMgrTable& lib = IsFlashFile(FileName) ? SWFDecoderTable : DecMgrTable;
    if (!TryLoadMediaLibrary(lib) || !EnsureDecoderManager(lib)) return false;
    const uint32_t* info = DMGetMediaInfo(lib, FileName, StreamIndex);
    if (!info) return false;
    ReadProgram(info, 0);
    DMFreeMediaInfo(lib, info);
    return Loaded;
}

bool TMediaTaskVideoSource::IsStillPicture() const {
    if (!Loaded || !HasVideo || HasAudio || TotalTime > 0) return false;
    std::ifstream in(FileName, std::ios::binary);
    char head[12] = {};
    in.read(head, sizeof head);
    const std::string h(head, static_cast<size_t>(in.gcount()));
    auto starts = [&](std::string_view Sig, size_t At = 0) { return h.size() >= At + Sig.size() && h.compare(At, Sig.size(), Sig) == 0; };
    using namespace std::string_view_literals;
    return starts("\x89PNG\r\n\x1a\n"sv) || starts("\xff\xd8\xff"sv) || starts("BM"sv) || starts("II*\0"sv) ||
           starts("MM\0*"sv) || starts("GIF8"sv) || (starts("RIFF"sv) && starts("WEBP"sv, 8)) ||
           starts("P6"sv) || starts("P5"sv) || starts("qoif"sv);
}

// ---- TMediaTaskDVDSource -------------------------------------------------------------------------

TMediaTaskDVDSource::TMediaTaskDVDSource(const std::string& path, TDVDIFOInfo* info, int32_t chapter,
                                         int32_t title, int32_t streamIndex) {
    Kind = skDVD;
    FileName = path;
    StreamIndex = streamIndex;
    Title = title;
    Chapter = chapter;
    Load(info);
}

bool TMediaTaskDVDSource::IsIFOFile(const std::string& path) {
    return WideSameText(WideExtractFileExt(path), ".ifo");
}

bool TMediaTaskDVDSource::IsISOFile(const std::string& path) {
    return WideSameText(WideExtractFileExt(path), ".iso");
}

void TMediaTaskDVDSource::Load(TDVDIFOInfo* given) {
    std::unique_ptr<TDVDIFOInfo> own;
    TDVDIFOInfo* info = given;
    if (!info) {
        own = std::make_unique<TDVDIFOInfo>(FileName);
        info = own.get();
    }
    const auto* record = static_cast<const uint32_t*>(info->GetFileInfo());
    // A negative title is refused like one past the end.
    if (Title < 0 || !ReadProgram(record, Title))
        throw TVideoDecodeException(Format("Fail to load file %s", {FileName}));
    Loaded = false;
    info->GetAudioTrackList(Title, &AudioTracks);
    info->GetSubtitleList(Title, &Subtitles);
    if (Chapter < 0) {
        StartTime = info->GetTitleBeginTime(Title);
        TotalTime = info->GetTitleLength(Title);
        ChapterCount = info->GetChapterCount(Title);
    } else {
        StartTime = info->GetChapterBeginTime(Title, Chapter);
        TotalTime = info->GetChapterLength(Title, Chapter);
        ChapterCount = 0;
    }
    uint32_t programID = TDVDIFOInfo::GetTitleProgramID(record, Title);
    VideoDecoderParams[dpwProgramID] = programID;
    AudioDecoderParams[dpwProgramID] = programID;
    uint32_t firstSubtitle = static_cast<uint32_t>(ItemID(Subtitles, 0));
    VideoDecoderParams[dpwSubtitle] = firstSubtitle;
    AudioDecoderParams[dpwSubtitle] = firstSubtitle;
    AudioDecoderParams[dpwAudioTrack] = static_cast<uint32_t>(ItemID(AudioTracks, 0));
    EndTime = StartTime + TotalTime;
    Loaded = true;
}

void TMediaTaskDVDSource::Assign(const TMediaTaskMediaSource* source) {
    TMediaTaskMediaSource::Assign(source);
    if (auto* dvd = dynamic_cast<const TMediaTaskDVDSource*>(source)) {
        Title = dvd->Title;
        Chapter = dvd->Chapter;
        ChapterCount = dvd->ChapterCount;
    }
}

bool TMediaTaskDVDSource::OpenDecoders(TDVDDecoder** shared, int32_t mode, TIntf<IAudioDecoder>& audio,
                                       TIntf<IVideoDecoder>& video, TDecoderStreams streams) {
    audio.Reset();
    video.Reset();
    TIntf<TDVDDecoder> decoder(shared ? *shared : nullptr);
    if (!decoder) {
        decoder = new TDVDDecoder(FileName, VideoDecoderParams.data(), AudioDecoderParams.data());
        if (shared) *shared = decoder.Get();
    }
    decoder->Mode = mode;
    if (decoder->Handle() != 0) {
        if (streams != dsAudio) video = decoder->Video();
        if (streams != dsVideo) audio = decoder->Audio();
        return true;
    }
    if (shared && *shared == decoder.Get()) *shared = nullptr;
    decoder.Reset();
    return TMediaTaskMediaSource::OpenDecoders(nullptr, mode, audio, video, streams);
}

// ---- TMediaTaskMergeSource -----------------------------------------------------------------------

TMediaTaskMergeSource::TMediaTaskMergeSource(TMediaTask* mergeTask) : FMergeTask(mergeTask) {
    Kind = skMerge;
    Owner = mergeTask;
    TMediaTaskMgr* mgr = mergeTask ? mergeTask->Manager() : nullptr;
    FMembers = new TMediaTaskList(mgr, tloNotOwning);
    ListenTo(mgr);
}

void TMediaTaskMergeSource::ListenTo(TMediaTaskMgr* manager) {
    if (FListening == manager) return;
    if (FListening) FListening->RemoveListener(MakeEvent<&TMediaTaskMergeSource::TaskDeleting>(this));
    FListening = manager;
    if (manager) manager->AddListener(MakeEvent<&TMediaTaskMergeSource::TaskDeleting>(this));
    FMembers->SetManager(manager);
}

TMediaTaskMergeSource::~TMediaTaskMergeSource() {
    if (FListening) FListening->RemoveListener(MakeEvent<&TMediaTaskMergeSource::TaskDeleting>(this));
    delete FMembers;
}

void TMediaTaskMergeSource::TaskDeleting(TMediaTask* task) {
    RemoveTask(task);
}

void TMediaTaskMergeSource::AddTask(TMediaTask* task) {
    if (!task) return;
    FMembers->Add(task);
    TotalTime += task->GetDuration();
}

void TMediaTaskMergeSource::RemoveTask(TMediaTask* task) {
    if (FMembers->Remove(task) >= 0) TotalTime -= task->GetDuration();
}

void TMediaTaskMergeSource::Assign(const TMediaTaskMediaSource* source) {
    TMediaTaskMediaSource::Assign(source);
    if (auto* merge = dynamic_cast<const TMediaTaskMergeSource*>(source))
        FMembers->Assign(merge->FMembers, lamReplace);
}

bool TMediaTaskMergeSource::Refresh() {
    TotalTime = 0;
    ProgramValue = 0;
    for (TMediaTask* member : *FMembers) {
        TMediaTaskMediaSource* s = member->GetSource();
        if (s) {
            ProgramValue = std::max(ProgramValue, s->ProgramValue);
            if (s->HasVideo) {
                HasVideo = true;
                VideoProps = s->VideoProps;
                VideoStreamID = s->VideoStreamID;
            }
            if (s->HasAudio) {
                HasAudio = true;
                AudioProps = s->AudioProps;
                AudioStreamID = s->AudioStreamID;
            }
        }
        TotalTime += member->GetDuration();
    }
    return FMembers->GetCount() > 0;
}

} // namespace engine
