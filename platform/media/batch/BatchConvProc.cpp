// The batch library: task records added to a batch are converted on a thread of the batch,
// one output file after another (records naming one output are joined into it), with
// progress and the end posted to the window given to BCRun.
#include "BatchConvProc.h"
#include "BlackPicture.h"
#include "JoinedStage.h"
#include "SilentSound.h"
#include "media/dvdread/DvdDecoder.h"
#include "media/dvdread/DvdStructure.h"
#include "media/ffcommon/ChainBuilder.h"
#include "media/ffcommon/EncodeJob.h"
#include "media/ffcommon/FileDecoder.h"
#include "media/ffcommon/FourCCTable.h"
#include "media/ffcommon/PooledThread.h"
#include "media/ffcommon/ThreadBudget.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <vector>

using namespace media;
using namespace media::ff;
using namespace media::batch;

namespace {

std::atomic<TBatchPostProc> PostProc{nullptr};

// One record with copies of what its handles pointed to.
struct TItem {
    TBatchTaskItem Rec{};
    TChainEdits Edits; // the record's edits, with the copied watermark
};

// A field's text, or false when the field holds no terminator (a cut name is never used).
bool FieldText(const void* field, size_t units, std::string& out) {
    const auto* bytes = static_cast<const uint8_t*>(field);
    for (size_t i = 0; i < units; ++i)
        if (bytes[2 * i] == 0 && bytes[2 * i + 1] == 0) {
            out = GetUtf16(field, units);
            return true;
        }
    return false;
}

void CopyWatermark(TItem& item) {
    const TWatermarkRecord& w = item.Rec.Watermark;
    TChainEdits& e = item.Edits;
    if (!w.BitmapInfo) return;
    const TBitmapInfoHeader* header = nullptr;
    const uint8_t* bits = nullptr;
    size_t bitsSize = 0;
    std::shared_ptr<TDib> dib = LookupAs<TDib>(w.BitmapInfo);
    if (dib && !dib->Empty()) {
        header = dib->Header();
        bits = dib->Bits();
        bitsSize = dib->DataSize();
    } else {
        size_t hs = 0;
        header = static_cast<const TBitmapInfoHeader*>(BlockData(w.BitmapInfo, &hs));
        if (hs < sizeof(TBitmapInfoHeader)) header = nullptr;
        bits = static_cast<const uint8_t*>(BlockData(w.Bits, &bitsSize));
    }
    if (!header || !bits) return;
    e.MarkHeader = *header;
    e.MarkBits.assign(bits, bits + bitsSize);
    e.MarkRect[0] = w.Left;
    e.MarkRect[1] = w.Top;
    e.MarkRect[2] = w.Right;
    e.MarkRect[3] = w.Bottom;
    e.MarkOpacity = w.Opacity;
    // A header that claims more rows than the bits hold is refused.
    int64_t pitch = ((static_cast<int64_t>(header->biWidth) * header->biBitCount + 31) / 32) * 4;
    int64_t rows = header->biHeight < 0 ? -static_cast<int64_t>(header->biHeight) : header->biHeight;
    if (header->biWidth <= 0 || rows <= 0 || pitch * rows > static_cast<int64_t>(bitsSize)) {
        e.MarkBits.clear();
    }
}

// The edits a record asks for.
void ReadEdits(TItem& item) {
    const TBatchTaskItem& r = item.Rec;
    TChainEdits& e = item.Edits;
    e.Brightness = r.Brightness;
    e.Contrast = r.Contrast;
    e.Saturation = r.Saturation;
    e.Filter = r.Filter;
    e.Flip = r.Flip;
    e.Deinterlace = r.Deinterlace;
    std::memcpy(e.Crop, r.Crop, sizeof e.Crop);
    e.Rotation = r.Rotation;
    e.Volume = r.Volume;
    if (r.TextLayerOn == TextLayerOnMark) {
        e.TextLayer = true;
        FieldText(r.SubtitleFile, SubtitleFileUnits, e.SubtitleFile);
        e.TextOpacity = r.TextOpacity;
        std::memcpy(e.SubPicture.data(), &r.SubtitleID, 4);
        std::memcpy(e.SubPicture.data() + 4, r.SubPicture, sizeof r.SubPicture);
        std::memcpy(e.SubPicture.data() + 320, &r.TextOpacity, 4);
    }
    CopyWatermark(item);
}

// The stages of one record: decoders, then the processors with the record's edits.
struct TMemberStages {
    std::shared_ptr<void> Dvd; // the DVD decoder the stages belong to, freed after them
    std::shared_ptr<TVideoStage> Video;
    std::shared_ptr<TAudioStage> Audio;
    double Start = 0, End = 0; // source range; End 0 = to the end
};

// A DVD folder, a folder holding VIDEO_TS, an IFO file, a disc image or one title set of an
// image ("disc.iso:2", as titles of images are added).
bool IsDvdSource(const std::string& path) {
    media::dvd::TDvdPath where;
    if (!media::dvd::ResolveDvdPath(path, where)) return false;
    if (!where.IsImage || where.TitleSet > 0) return true;
    // Any other file resolves as an image: only the image's own ending makes it one here.
    size_t dot = path.rfind('.');
    return dot != std::string::npos && path.find('/', dot) == std::string::npos &&
           strcasecmp(path.c_str() + dot, ".iso") == 0;
}

bool BuildDvdMember(const std::string& source, const TBatchTaskItem& r, bool wantVideo, bool wantAudio,
                    TMemberStages& out, std::string& error) {
    QZHandle dvd = media::dvd::CreateDvdDecoder(source.c_str(), r.VideoDecParams, r.AudioDecParams, nullptr);
    if (!dvd) {
        error = "cannot read the DVD title of " + source;
        return false;
    }
    out.Dvd = std::shared_ptr<void>(nullptr, [dvd](void*) { media::dvd::DestroyDvdDecoder(dvd); });
    if (wantVideo) out.Video = LookupAs<TVideoStage>(media::dvd::DvdVideoDecoder(dvd));
    if (wantAudio) out.Audio = LookupAs<TAudioStage>(media::dvd::DvdAudioDecoder(dvd));
    return true;
}

bool BuildMember(const TItem& item, bool wantVideo, bool wantAudio, TMemberStages& out, std::string& error) {
    const TBatchTaskItem& r = item.Rec;
    std::string source;
    if (!FieldText(r.SourceFile, SourceFileUnits, source) || source.empty()) {
        error = "no source file";
        return false;
    }
    out.Start = std::isfinite(r.RangeStart) && r.RangeStart > 0 ? r.RangeStart : 0;
    out.End = std::isfinite(r.RangeEnd) && r.RangeEnd > out.Start ? r.RangeEnd : 0;
    TMemberStages dvd;
    bool isDvd = IsDvdSource(source);
    if (isDvd && !BuildDvdMember(source, r, wantVideo, wantAudio, dvd, error)) return false;
    out.Dvd = dvd.Dvd;
    TChainTarget target = ChainTargetOf(r.EncodeParam);
    if (wantVideo) {
        std::shared_ptr<TVideoStage> dec = dvd.Video;
        if (!isDvd) {
            auto file = std::make_shared<TFileVideoDecoder>();
            file->FeedEncoder(target.Size.Width, target.Size.Height);
            if (file->Open(source, r.VideoDecParams)) dec = file;
        }
        out.Video = BuildVideoChain(dec, target, item.Edits);
    }
    if (wantAudio) {
        std::shared_ptr<TAudioStage> dec = dvd.Audio;
        if (!isDvd) {
            auto file = std::make_shared<TFileAudioDecoder>();
            if (file->Open(source, r.AudioDecParams)) dec = file;
        }
        out.Audio = BuildAudioChain(dec, target, item.Edits);
    }
    if (!out.Video && !out.Audio) {
        error = "cannot read " + source;
        return false;
    }
    return true;
}

// One output file (several when split) made from one record or a group of joined records.
struct TOutputJob {
    std::vector<std::shared_ptr<void>> Dvds; // declared first: freed after the stages
    std::string OutputFile;
    std::vector<const TItem*> Members;
    std::shared_ptr<TVideoStage> Video;
    std::shared_ptr<TAudioStage> Audio;
    double Start = 0, End = 0, Length = 0;
};

// What measures a joined member: its pictures, when the output has them (its sound is cut or
// filled to their length), else the longer of its streams.
enum class TMeasure { Longest, Pictures };

// A member's length from its start to its end (the source's end when it has none).
double MemberLength(const TMemberStages& m, TMeasure measure = TMeasure::Longest) {
    double len = 0;
    if (m.Video) len = m.Video->Duration();
    if (m.Audio && !(measure == TMeasure::Pictures && m.Video && len > 0))
        len = std::max(len, m.Audio->Duration());
    return (m.End > 0 ? std::min(m.End, len > 0 ? len : m.End) : len) - m.Start;
}

class TBatch : public THandleObject {
public:
    ~TBatch() override { StopAndJoin(); }

    void Add(const TBatchTaskItem* rec) {
        auto item = std::make_shared<TItem>();
        std::memcpy(&item->Rec, rec, sizeof item->Rec);
        ReadEdits(*item);
        std::lock_guard<std::mutex> g(FLock);
        FItems.push_back(std::move(item));
    }
    int32_t Count() {
        std::lock_guard<std::mutex> g(FLock);
        return static_cast<int32_t>(FItems.size());
    }
    const TBatchTaskItem* Item(int32_t index) {
        std::lock_guard<std::mutex> g(FLock);
        return index >= 0 && index < static_cast<int32_t>(FItems.size()) ? &FItems[index]->Rec : nullptr;
    }

    bool Run(void* wnd) {
        std::lock_guard<std::mutex> tg(FThreadLock);
        {
            // The worker of the last run writes the state under FLock as it ends.
            std::lock_guard<std::mutex> g(FLock);
            if (FState == brRunning) return false;
        }
        if (FWorker.Joinable()) FWorker.Join();
        std::vector<std::shared_ptr<TItem>> items;
        {
            std::lock_guard<std::mutex> g(FLock);
            items = FItems;
            if (items.empty()) return false;
            FStop = false;
            FState = brRunning;
        }
        // Counted now, on the starting thread: batches started together see each other when
        // their codecs open, whichever worker opens first.
        auto run = std::make_shared<TRunSlot>();
        FWorker = TPooledThread(
            [this, wnd, items = std::move(items), run = std::move(run)]() mutable {
                run->Cover();
                bool ok = Convert(items, wnd);
                {
                    std::lock_guard<std::mutex> g(FLock);
                    FState = ok ? brDone : brFailed;
                }
                run.reset();
                FDone.notify_all();
            },
            TPoolKind::Work,
            [this, wnd] {
                // Told once the thread is free, so the next run started in answer takes this one.
                bool ok;
                {
                    std::lock_guard<std::mutex> g(FLock);
                    ok = FState == brDone;
                }
                Post(wnd, ok ? BCM_DONE : BCM_FAILED, 0);
            });
        return true;
    }

    void SetPaused(bool paused) {
        std::lock_guard<std::mutex> g(FLock);
        FPaused = paused;
        if (FJob) FJob->SetPaused(paused);
    }
    void Abort() {
        std::lock_guard<std::mutex> g(FLock);
        FStop = true;
        FPaused = false;
        if (FJob) FJob->RequestStop();
    }
    int32_t Wait() {
        std::unique_lock<std::mutex> g(FLock);
        FDone.wait(g, [this] { return FState != brRunning; });
        return FState;
    }
    void StopAndJoin() {
        Abort();
        std::lock_guard<std::mutex> tg(FThreadLock);
        FWorker.Join();
    }
    // A copy the caller can hold while the worker goes on.
    const char* LastError() {
        std::lock_guard<std::mutex> g(FLock);
        FErrorShown = FError;
        return FErrorShown.c_str();
    }

private:
    void Post(void* wnd, uint32_t msg, int pos) {
        TBatchPostProc post = PostProc.load();
        if (wnd && post) post(wnd, msg, 0, static_cast<intptr_t>(pos & 0xFFFF));
    }

    // The outputs of a run, from its records: a record alone, or the records of one join group.
    bool GroupByOutput(const std::vector<std::shared_ptr<TItem>>& items, std::vector<TOutputJob>& jobs) {
        std::vector<int32_t> groups; // the join group of each job, 0 for a record alone
        for (const auto& item : items) {
            std::string output;
            if (!FieldText(item->Rec.OutputFile, OutputFileUnits, output) || output.empty())
                return Fail("no output file");
            int32_t group = item->Rec.JoinGroup;
            auto it = std::find(groups.begin(), groups.end(), group);
            if (group == 0 || it == groups.end()) {
                jobs.push_back({});
                jobs.back().OutputFile = output;
                groups.push_back(group);
                it = groups.end() - 1;
            }
            TOutputJob& job = jobs[it - groups.begin()];
            if (job.OutputFile != output) return Fail("the joined records name different outputs");
            job.Members.push_back(item.get());
        }
        return true;
    }

    // Decoders and processors of every member of a job.
    bool BuildStages(TOutputJob& job, std::vector<TMemberStages>& members) {
        const uint32_t* enc = job.Members.front()->Rec.EncodeParam;
        bool copy = enc[ewFormat] == CopyFourCC();
        const TFormatMap* format = copy ? nullptr : FindFormat(enc[ewFormat]);
        bool wantVideo = enc[ewNoVideo] == 0 && (!format || !format->VideoCodecs.empty());
        bool wantAudio = enc[ewNoAudio] == 0 && (!format || !format->AudioCodecs.empty());
        for (const TItem* item : job.Members) {
            TMemberStages m;
            std::string error;
            if (!BuildMember(*item, wantVideo, wantAudio, m, error)) return Fail(error);
            if (m.Dvd) job.Dvds.push_back(m.Dvd);
            members.push_back(std::move(m));
        }
        return true;
    }

    // The streams of a job: one member's own, or the members' one after another.
    bool JoinMembers(TOutputJob& job, std::vector<TMemberStages>& members) {
        if (members.size() == 1) {
            job.Video = members[0].Video;
            job.Audio = members[0].Audio;
            job.Start = members[0].Start;
            job.End = members[0].End;
            job.Length = MemberLength(members[0]);
            return true;
        }
        // A joined output takes pictures when every member has them or black can stand in for
        // them; copied streams join only when every member is coded alike.
        bool allVideo = true, allAudio = true;
        for (const auto& m : members) {
            allVideo = allVideo && m.Video && members[0].Video &&
                       m.Video->CopyMode() == members[0].Video->CopyMode();
            allAudio = allAudio && m.Audio && members[0].Audio &&
                       m.Audio->CopyMode() == members[0].Audio->CopyMode();
        }
        if (!allVideo) allVideo = FillBlack(members);
        const TMeasure measure = allVideo ? TMeasure::Pictures : TMeasure::Longest;
        if (!allAudio) allAudio = FillSilence(job, members, measure);
        std::vector<TJoinedPart<TVideoStage>> vparts;
        std::vector<TJoinedPart<TAudioStage>> aparts;
        for (const auto& m : members) {
            double length = MemberLength(m, measure);
            if (!(length > 0)) return Fail("a joined file has no length");
            vparts.push_back({m.Video, m.Start, length});
            aparts.push_back({m.Audio, m.Start, length});
            job.Length += length;
        }
        if (allVideo) {
            auto joined = std::make_shared<TJoinedVideo>(std::move(vparts));
            if (joined->CopyMode() && !joined->SameCoding())
                return Fail("the joined files are coded differently and cannot be copied into one");
            job.Video = joined;
        }
        if (allAudio) {
            auto joined = std::make_shared<TJoinedAudio>(std::move(aparts));
            if (joined->CopyMode() && !joined->SameCoding())
                return Fail("the joined files are coded differently and cannot be copied into one");
            job.Audio = joined;
        }
        if (!job.Video && !job.Audio) return Fail("the joined files share no stream");
        return true;
    }

    // Members without pictures show black for their length, in the size and rate of the first
    // member with pictures, when the others' pictures are converted: a sound-only member must
    // not take the joined file's pictures away. False when there are none to keep.
    static bool FillBlack(std::vector<TMemberStages>& members) {
        const TMemberStages* seen = nullptr;
        for (const auto& m : members) {
            if (m.Video && m.Video->CopyMode()) return false;
            if (m.Video && !seen) seen = &m;
        }
        if (!seen) return false;
        const uint32_t* info = seen->Video->Info();
        for (TMemberStages& m : members)
            if (!m.Video) m.Video = std::make_shared<TBlackPicture>(info, m.Start + MemberLength(m));
        return true;
    }

    // Members without sound get silence for their length when the others' sound is
    // converted, so the joined file keeps its sound; false when there is none to keep.
    static bool FillSilence(const TOutputJob& job, std::vector<TMemberStages>& members, TMeasure measure) {
        const TMemberStages* voiced = nullptr;
        for (const auto& m : members) {
            if (m.Audio && m.Audio->CopyMode()) return false;
            if (m.Audio && !voiced) voiced = &m;
        }
        if (!voiced) return false;
        const uint32_t* info = voiced->Audio->Info();
        for (size_t i = 0; i < members.size(); ++i) {
            TMemberStages& m = members[i];
            if (m.Audio) continue;
            auto silence = std::make_shared<TSilentSound>(static_cast<int32_t>(info[aiSampleRate]),
                                                          static_cast<int32_t>(info[aiChannels]),
                                                          m.Start + MemberLength(m, measure));
            const TItem& item = *job.Members[i];
            m.Audio = BuildAudioChain(silence, ChainTargetOf(item.Rec.EncodeParam), item.Edits);
        }
        return true;
    }

    bool Prepare(const std::vector<std::shared_ptr<TItem>>& items, std::vector<TOutputJob>& jobs) {
        if (!GroupByOutput(items, jobs)) return false;
        for (TOutputJob& job : jobs) {
            std::vector<TMemberStages> members;
            if (!BuildStages(job, members) || !JoinMembers(job, members)) return false;
        }
        return true;
    }

    bool Fail(const std::string& why) {
        std::lock_guard<std::mutex> g(FLock);
        if (FError.empty()) FError = why;
        return false;
    }

    bool Convert(const std::vector<std::shared_ptr<TItem>>& items, void* wnd) {
        {
            std::lock_guard<std::mutex> g(FLock);
            FError.clear();
        }
        std::vector<TOutputJob> jobs;
        if (!Prepare(items, jobs)) return false;
        double total = 0;
        for (const auto& j : jobs)
            total += std::max(j.Length, 0.001);
        double done = 0;
        int last = -1;
        for (TOutputJob& job : jobs) {
            double weight = std::max(job.Length, 0.001);
            const TBatchTaskItem& first = job.Members.front()->Rec;
            TEncodeJob enc(job.Video, job.Audio);
            enc.SetOutputFile(job.OutputFile);
            enc.SetRecord(first.EncodeParam);
            // Joined stages start at 0: the members' ranges are inside them.
            enc.SetRange(job.Start, job.End);
            enc.SetSplit(first.SplitMode, first.SplitValue);
            {
                std::lock_guard<std::mutex> g(FLock);
                if (FStop) {
                    if (FError.empty()) FError = "stopped";
                    return false;
                }
                FJob = &enc;
                enc.SetPaused(FPaused);
            }
            bool ok = enc.Run([&](int pos) {
                int overall = static_cast<int>((done + weight * pos / 10000.0) / total * 10000.0);
                overall = std::clamp(overall, 0, 10000);
                if (overall > last) Post(wnd, BCM_PROGRESS, last = overall);
            });
            {
                std::lock_guard<std::mutex> g(FLock);
                FJob = nullptr;
            }
            if (!ok) return Fail(enc.LastError());
            done += weight;
        }
        return true;
    }

    std::mutex FLock; // items, state, the current job
    std::vector<std::shared_ptr<TItem>> FItems;
    int32_t FState = brIdle;
    bool FStop = false, FPaused = false;
    TEncodeJob* FJob = nullptr;
    std::condition_variable FDone;
    std::string FError, FErrorShown;
    std::mutex FThreadLock; // starting and joining the worker
    TPooledThread FWorker;  // a run's thread, taken from the pool
};

std::shared_ptr<TBatch> Batch(uint32_t h) {
    return LookupAs<TBatch>(h);
}

} // namespace

namespace media::batch {
extern "C" {

// How messages are posted (the window layer's PostMessage); set once by the program.
void BCSetPostProc(TBatchPostProc post) {
    PostProc = post;
}

uint32_t BCCreate() {
    QuietLogs();
    return RegisterHandle(std::make_shared<TBatch>());
}

// Stops a run and joins its thread before returning: no message is posted afterwards.
void BCDestroy(uint32_t h) {
    auto b = Batch(h);
    if (!b) return;
    ReleaseHandle(h);
    b->StopAndJoin();
}

// Copies the record and everything behind its handles before returning.
void BCAddTaskItem(uint32_t h, const TBatchTaskItem* item) {
    auto b = Batch(h);
    if (b && item) b->Add(item);
}

int32_t BCGetTaskCount(uint32_t h) {
    auto b = Batch(h);
    return b ? b->Count() : 0;
}

const TBatchTaskItem* BCGetTaskItem(uint32_t h, int32_t index) {
    auto b = Batch(h);
    return b ? b->Item(index) : nullptr;
}

// Starts the run in the background; nonzero when it started.
int32_t BCRun(uint32_t h, void* wnd, int32_t /*several*/) {
    auto b = Batch(h);
    return b && b->Run(wnd) ? 1 : 0;
}

void BCPause(uint32_t h) {
    if (auto b = Batch(h)) b->SetPaused(true);
}

void BCResume(uint32_t h) {
    if (auto b = Batch(h)) b->SetPaused(false);
}

void BCAbort(uint32_t h, int32_t /*reserved*/, int32_t /*reserved*/) {
    if (auto b = Batch(h)) b->Abort();
}

// Waits for the end of the run: 2 success, 5 otherwise, 0 when nothing ran.
int32_t BCWait(uint32_t h) {
    auto b = Batch(h);
    return b ? b->Wait() : 0;
}

// The reason the last run failed, UTF-8 (valid until the next run).
const char* BCGetLastError(uint32_t h) {
    auto b = Batch(h);
    return b ? b->LastError() : "";
}

} // extern "C"
} // namespace media::batch
