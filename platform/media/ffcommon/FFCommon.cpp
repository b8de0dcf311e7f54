#include "FFCommon.h"
#include "TimeJumps.h"

#include "rtl/SysUtils.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace media::ff {

TFramePtr NewFrame() {
    return TFramePtr(av_frame_alloc());
}
TPacketPtr NewPacket() {
    return TPacketPtr(av_packet_alloc());
}

std::string ErrorText(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

void QuietLogs() {
    static std::once_flag once;
    // FFmpeg's own messages only when asked for (they go to standard error).
    std::call_once(once,
                   [] { av_log_set_level(std::getenv("VC_MEDIA_LOG") ? AV_LOG_WARNING : AV_LOG_FATAL); });
}

namespace {

// The input's I/O layer keeps its own copy of the interrupt callback from the open on, so the
// callback reaches its deadline through a link that lives as long as the input: an input kept
// for another opener answers to that opener's deadline.
struct TDeadlineLink {
    TInputDeadline* Deadline = nullptr;
};

int InterruptCallback(void* opaque) {
    const TInputDeadline* d = opaque ? static_cast<TDeadlineLink*>(opaque)->Deadline : nullptr;
    return d && std::chrono::steady_clock::now() > d->Until ? 1 : 0;
}

constexpr std::chrono::seconds ProbedInputKept{60};

struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = -1;
    timespec Changed{};
    bool operator==(const TFileIdentity& o) const {
        return Device == o.Device && Inode == o.Inode && Size == o.Size &&
               Changed.tv_sec == o.Changed.tv_sec && Changed.tv_nsec == o.Changed.tv_nsec;
    }
};

bool IdentityOf(const std::string& fileName, TFileIdentity& id) {
    struct stat st {};
    if (stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    id = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    return true;
}

struct TKeptInput {
    std::mutex Lock;
    std::string FileName;
    TFileIdentity Identity;
    std::chrono::steady_clock::time_point Until;
    TFormatInput Input;
};

TKeptInput& Kept() {
    static TKeptInput kept;
    return kept;
}

// The kept input of the file when it is still the one probed; one kept too long is closed.
TFormatInput TakeProbedInput(const std::string& fileName) {
    TKeptInput& k = Kept();
    TFormatInput input;
    TFileIdentity probed;
    {
        std::lock_guard<std::mutex> held(k.Lock);
        const bool old = std::chrono::steady_clock::now() > k.Until;
        if (!k.Input || (k.FileName != fileName && !old)) return nullptr;
        input = std::move(k.Input);
        probed = k.Identity;
        k.FileName.clear();
        if (old) return nullptr;
    }
    TFileIdentity now;
    if (!IdentityOf(fileName, now) || !(now == probed)) return nullptr;
    return input;
}

TDeadlineLink* LinkOf(AVFormatContext* ctx) {
    return ctx->interrupt_callback.callback == InterruptCallback
               ? static_cast<TDeadlineLink*>(ctx->interrupt_callback.opaque)
               : nullptr;
}

} // namespace

void WatchDeadline(AVFormatContext* ctx, TInputDeadline* deadline) {
    if (deadline) deadline->Touch();
    if (TDeadlineLink* link = LinkOf(ctx)) link->Deadline = deadline;
}

void CloseInput(AVFormatContext* c) {
    TDeadlineLink* link = c ? LinkOf(c) : nullptr;
    avformat_close_input(&c);
    delete link;
}

void KeepProbedInput(const std::string& fileName, TFormatInput input) {
    TFileIdentity id;
    if (!input || !IdentityOf(fileName, id)) return;
    // The deadline it was opened with ends with its opener.
    WatchDeadline(input.get(), nullptr);
    TFormatInput replaced;
    TKeptInput& k = Kept();
    std::lock_guard<std::mutex> held(k.Lock);
    replaced = std::move(k.Input);
    k.FileName = fileName;
    k.Identity = id;
    k.Until = std::chrono::steady_clock::now() + ProbedInputKept;
    k.Input = std::move(input);
}

TFormatInput OpenInput(const std::string& fileName, TInputDeadline* deadline, TProbeStreams probe) {
    QuietLogs();
    if (probe == TProbeStreams::All) {
        if (TFormatInput kept = TakeProbedInput(fileName)) {
            WatchDeadline(kept.get(), deadline);
            return kept;
        }
    }
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) return nullptr;
    auto link = std::make_unique<TDeadlineLink>();
    ctx->interrupt_callback.callback = InterruptCallback;
    ctx->interrupt_callback.opaque = link.get();
    WatchDeadline(ctx, deadline);
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "probesize", "20000000", 0);
    av_dict_set(&opts, "analyzeduration", "20000000", 0);
    // Only local files: no protocol may reach elsewhere from a name in a task.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    int r = avformat_open_input(&ctx, fileName.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (r < 0) return nullptr; // ctx freed by avformat_open_input
    link.release();            // closed with the input
    TFormatInput input(ctx);
    // Only streams the header lists can be left out; a file without a header finds its
    // streams while probing.
    if (probe == TProbeStreams::SoundOnly && !(ctx->ctx_flags & AVFMTCTX_NOHEADER)) {
        for (unsigned i = 0; i < ctx->nb_streams; ++i)
            if (ctx->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
                ctx->streams[i]->discard = AVDISCARD_ALL;
    }
    if (avformat_find_stream_info(ctx, nullptr) < 0) return nullptr;
    MeasureJumpedLength(ctx);
    return input;
}

double StreamFrameRate(const AVStream* st) {
    AVRational r = st->avg_frame_rate;
    if (r.num <= 0 || r.den <= 0) r = st->r_frame_rate;
    if (r.num <= 0 || r.den <= 0) return 0;
    double fps = av_q2d(r);
    return fps > 0 && fps < 1000 ? fps : 0;
}

uint32_t MakeFourCC(const char* text) {
    uint8_t b[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && text && text[i]; ++i)
        b[i] = static_cast<uint8_t>(text[i]);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

std::string FourCCText(uint32_t code) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
    return s;
}

void PutUtf16(void* field, size_t units, const std::string& utf8) {
    if (units == 0) return;
    std::u16string w = Utf8ToUtf16(CutToUtf16Units(utf8, units - 1));
    std::memset(field, 0, units * 2);
    std::memcpy(field, w.data(), w.size() * 2);
}

std::string GetUtf16(const void* field, size_t units) {
    std::u16string w;
    const auto* p = static_cast<const uint8_t*>(field);
    for (size_t i = 0; i < units; ++i) {
        char16_t c = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        if (!c) break;
        w.push_back(c);
    }
    return Utf16ToUtf8(w);
}

} // namespace media::ff
