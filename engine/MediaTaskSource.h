#pragma once
// What a task reads: a media file, one title or chapter of a DVD, or other tasks joined end to
// end. Stream properties come from the decoder library's media-information record.
#include "engine/MediaDecoders.h"
#include "media/decmgr/DecMgr.h"
#include "rtl/Object.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {

VC_DECLARE_EXCEPTION(TVideoDecodeException, Exception)

class TMediaTask;
class TMediaTaskList;
class TMediaTaskMgr;
class TDVDIFOInfo;
class TMediaPlayer;

enum TMediaSourceKind : uint8_t { skFile = 0, skDVD = 2, skMerge = 3 };
// The decoders' modes: 2 encodes, the others preview.
enum TDecoderMode : int32_t { dmPreview = 0, dmPlay = 1, dmEncode = 2 };

// Which decoders OpenDecoders makes (a segment's processor needs one stream only).
enum TDecoderStreams : uint8_t { dsBoth, dsVideo, dsAudio };

// Words of the decoder parameter blocks: the decoder library's.
using media::TDecoderParamWord;
using enum media::TDecoderParamWord;

class TMediaTaskMediaSource : public TObject {
public:
    ~TMediaTaskMediaSource() override;
    virtual void Assign(const TMediaTaskMediaSource* source);
    // A new, empty source of the same class (filled by Assign).
    virtual TMediaTaskMediaSource* NewInstance() const = 0;
    // Opens the decoders; shared, when given, holds the DVD decoder that calls may share.
    virtual bool OpenDecoders(TDVDDecoder** shared, int32_t mode, TIntf<IAudioDecoder>& audio,
                              TIntf<IVideoDecoder>& video, TDecoderStreams streams = dsBoth);
    // Opens the decoders into the player and sets its play range to the source's range; a DVD
    // decoder opened here becomes OpenDVDDecoder while it lives.
    virtual bool OpenInPlayer(TMediaPlayer* player, int32_t mode);

    double GetDuration() const;
    double GetEndTime() const { return EndTime > 0 ? EndTime : TotalTime; }
    int32_t GetSubtitleID() const { return static_cast<int32_t>(VideoDecoderParams[dpwSubtitle]); }
    int32_t GetAudioTrackID() const { return static_cast<int32_t>(AudioDecoderParams[dpwAudioTrack]); }
    void SetAudioTrackID(int32_t id);
    void SelectAudioTrack(int32_t index);
    int32_t GetAudioTrackIndex() const;
    void SetSubtitleID(int32_t id);
    void SelectSubtitle(int32_t index);
    int32_t GetSubtitleIndex() const;
    bool HasStreamFlag1() const;
    bool HasStreamFlag2() const;
    int32_t VideoWidth() const { return static_cast<int32_t>(VideoProps[0]); }
    int32_t VideoHeight() const { return static_cast<int32_t>(VideoProps[1]); }
    double VideoFrameRate() const;

    TMediaTask* Owner = nullptr;
    bool Loaded = false;
    TMediaSourceKind Kind = skFile;
    std::string FileName;
    double TotalTime = 0, StartTime = 0, EndTime = 0;
    uint32_t ProgramValue = 0;
    uint32_t VideoStreamID = 0, AudioStreamID = 0;
    std::array<uint32_t, 10> VideoProps{};
    std::array<uint32_t, 8> AudioProps{};
    bool HasVideo = false, HasAudio = false, HasSubtitles = false;
    TStringList Subtitles;   // names, the subtitle ID as each item's object
    TStringList AudioTracks; // names, the track ID as each item's object
    int32_t StreamIndex = 0;
    TDecoderParams VideoDecoderParams{};
    TDecoderParams AudioDecoderParams{};
    TDVDDecoder* OpenDVDDecoder = nullptr; // weak: cleared by the decoder's release notice

protected:
    TMediaTaskMediaSource() = default;
    // Steps 2 to 8 of reading a media-information record: program number `program`.
    bool ReadProgram(const uint32_t* info, int32_t program);
    void DVDDecoderReleased(TDVDDecoder* decoder);
};

class TMediaTaskVideoSource : public TMediaTaskMediaSource {
public:
    // Loads at once; a file that cannot be read leaves Loaded false.
    TMediaTaskVideoSource(const std::string& fileName, int32_t streamIndex);
    TMediaTaskMediaSource* NewInstance() const override { return new TMediaTaskVideoSource(); }
    bool Load();
    // One picture and no sound: a file of a still-picture format that read as a video without
    // length. It has nothing to play for any time, so it is not taken as a task.
    bool IsStillPicture() const;

private:
    TMediaTaskVideoSource() = default;
};

class TMediaTaskDVDSource : public TMediaTaskMediaSource {
public:
    // Loads at once with the given DVD info (left to the caller) or one opened on path; raises
    // TVideoDecodeException "Fail to load file %s" when the title cannot be read.
    TMediaTaskDVDSource(const std::string& path, TDVDIFOInfo* info, int32_t chapter, int32_t title,
                        int32_t streamIndex);
    TMediaTaskMediaSource* NewInstance() const override { return new TMediaTaskDVDSource(); }
    void Assign(const TMediaTaskMediaSource* source) override;
    bool OpenDecoders(TDVDDecoder** shared, int32_t mode, TIntf<IAudioDecoder>& audio,
                      TIntf<IVideoDecoder>& video, TDecoderStreams streams = dsBoth) override;

    static bool IsIFOFile(const std::string& path);
    static bool IsISOFile(const std::string& path);

    int32_t Title = 0;
    int32_t Chapter = -1; // below 0: the whole title
    int32_t ChapterCount = 0;

private:
    TMediaTaskDVDSource() { Kind = skDVD; }
    void Load(TDVDIFOInfo* info);
};

class TMediaTaskMergeSource : public TMediaTaskMediaSource {
public:
    explicit TMediaTaskMergeSource(TMediaTask* mergeTask);
    ~TMediaTaskMergeSource() override;
    TMediaTaskMediaSource* NewInstance() const override { return new TMediaTaskMergeSource(nullptr); }
    void Assign(const TMediaTaskMediaSource* source) override;
    bool OpenDecoders(TDVDDecoder** shared, int32_t mode, TIntf<IAudioDecoder>& audio,
                      TIntf<IVideoDecoder>& video, TDecoderStreams streams = dsBoth) override;

    void AddTask(TMediaTask* task);
    void RemoveTask(TMediaTask* task);
    // Totals from the members; whether there is any member.
    bool Refresh();
    // Hears of deleted tasks from this manager from now on (the merge joined it late).
    void ListenTo(TMediaTaskMgr* manager);

    TMediaTask* MergeTask() const { return FMergeTask; }
    TMediaTaskList* Members() const { return FMembers; }

private:
    void TaskDeleting(TMediaTask* task);
    TMediaTask* FMergeTask;
    TMediaTaskList* FMembers;
    TMediaTaskMgr* FListening = nullptr; // the manager our listener sits with
};

} // namespace engine
