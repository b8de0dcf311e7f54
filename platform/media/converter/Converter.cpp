// The encoder library: an encoder over a video and an audio stage handle (either may be 0),
// run on a thread of its own, and the size estimate of an encode record.
#include "Converter.h"
#include "media/ffcommon/EncodeJob.h"
#include "rtl/Ordinals.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

using namespace media;
using namespace media::ff;

namespace {

// Run states reported by QEGetState.
enum TRunState : int32_t { rsIdle = 0, rsRunning = 1, rsDone = 2, rsFailed = 5 };

class TEncoder : public THandleObject {
public:
    TEncoder(std::shared_ptr<TVideoStage> v, std::shared_ptr<TAudioStage> a)
        : Job(std::move(v), std::move(a)) {}
    ~TEncoder() override {
        Job.RequestStop();
        Join();
    }
    void Join() {
        std::lock_guard<std::mutex> g(ThreadLock);
        if (Worker.joinable()) Worker.join();
    }
    bool Start() {
        std::lock_guard<std::mutex> g(ThreadLock);
        if (State == rsRunning) return false;
        if (Worker.joinable()) Worker.join();
        State = rsRunning;
        Position = 0;
        Job.ClearStop();
        Worker = std::thread([this] {
            bool ok = Job.Run([this](int pos) { Position = pos; });
            State = ok ? rsDone : rsFailed;
        });
        return true;
    }

    TEncodeJob Job;
    std::atomic<int32_t> State{rsIdle};
    std::atomic<int32_t> Position{0};
    std::mutex ThreadLock;
    std::thread Worker;
};

std::shared_ptr<TEncoder> Encoder(uint32_t h) {
    return LookupAs<TEncoder>(h);
}

} // namespace

namespace media::converter {
extern "C" {

uint32_t QECreate(uint32_t video, uint32_t audio) {
    auto v = LookupAs<TVideoStage>(video);
    auto a = LookupAs<TAudioStage>(audio);
    if (!v && !a) return 0;
    return RegisterHandle(std::make_shared<TEncoder>(v, a));
}

// Stops a running encode (its output is not kept) and frees the encoder.
void QEDestroy(uint32_t h) {
    if (auto e = Encoder(h)) {
        e->Job.RequestStop();
        ReleaseHandle(h);
        e->Join();
    }
}

int32_t QESetOutputFile(uint32_t h, const char* fileName) {
    auto e = Encoder(h);
    if (!e || !fileName || e->State == rsRunning) return 0;
    e->Job.SetOutputFile(fileName);
    return 1;
}

int32_t QESetEncodeParam(uint32_t h, const uint32_t* record) {
    auto e = Encoder(h);
    if (!e || !record || e->State == rsRunning) return 0;
    e->Job.SetRecord(record);
    return 1;
}

int32_t QEGetEncodeParam(uint32_t h, uint32_t* record) {
    auto e = Encoder(h);
    if (!e || !record) return 0;
    std::memcpy(record, e->Job.Record().data(), sizeof(TEncodeRecord));
    return 1;
}

// Source range in seconds for the next run (an end of 0: to the end).
int32_t QESetRange(uint32_t h, double start, double end) {
    auto e = Encoder(h);
    if (!e || e->State == rsRunning) return 0;
    e->Job.SetRange(start, end);
    return 1;
}

// Starts encoding in the background; nonzero when it started.
int32_t QEStart(uint32_t h) {
    auto e = Encoder(h);
    return e && e->Start() ? 1 : 0;
}

int32_t QEPause(uint32_t h) {
    auto e = Encoder(h);
    if (!e) return 0;
    e->Job.SetPaused(true);
    return 1;
}

int32_t QEResume(uint32_t h) {
    auto e = Encoder(h);
    if (!e) return 0;
    e->Job.SetPaused(false);
    return 1;
}

// Ends the run and waits for it; the unfinished output is removed.
int32_t QEStop(uint32_t h) {
    auto e = Encoder(h);
    if (!e) return 0;
    e->Job.SetPaused(false);
    e->Job.RequestStop();
    e->Join();
    return 1;
}

int32_t QEAbort(uint32_t h) {
    return QEStop(h);
}

// Waits for the run to end; its final state.
int32_t QEWait(uint32_t h) {
    auto e = Encoder(h);
    if (!e) return rsFailed;
    e->Join();
    return e->State;
}

// State (0 idle, 1 running, 2 done, 5 failed); the position out of 10000 when asked.
int32_t QEGetState(uint32_t h, int32_t* position) {
    auto e = Encoder(h);
    if (!e) return rsIdle;
    if (position) *position = e->Position;
    return e->State;
}

// Splits the next run's output: mode 1 every value milliseconds, mode 2 every value KiB, 0 not.
int32_t QESetSplitParam(uint32_t h, int32_t mode, int32_t value) {
    auto e = Encoder(h);
    if (!e || e->State == rsRunning) return 0;
    e->Job.SetSplit(mode, value);
    return 1;
}

// The files of the last finished run.
int32_t QEGetTargetCount(uint32_t h) {
    auto e = Encoder(h);
    return e && e->State == rsDone ? static_cast<int32_t>(e->Job.Targets().size()) : 0;
}

// Copies file index (from 0) of the last finished run, cut to fit and terminated; its length,
// 0 when there is none.
int32_t QEGetTargetFileName(uint32_t h, int32_t index, char* buffer, int32_t size) {
    auto e = Encoder(h);
    if (!e || e->State != rsDone || index < 0 || static_cast<size_t>(index) >= e->Job.Targets().size())
        return 0;
    const std::string& name = e->Job.Targets()[index];
    if (buffer && size > 0) {
        size_t n = std::min(name.size(), static_cast<size_t>(size) - 1);
        std::memcpy(buffer, name.data(), n);
        buffer[n] = 0;
    }
    return static_cast<int32_t>(name.size());
}

int32_t QEEnablePreview(uint32_t, int32_t) {
    return 0;
}
int32_t QESetThreadPriority(uint32_t, int32_t) {
    return 0;
}

uint64_t QEGetEstimateDiskSpaceEx(const uint32_t* record, double seconds) {
    return EstimateDiskSpace(record, seconds);
}

} // extern "C"
} // namespace media::converter

VC_EXPORT_ORDINALS({1, "QECreate"}, {2, "QEDestroy"});
