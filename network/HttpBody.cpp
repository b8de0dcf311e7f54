// Response bodies of the HTTP client: known length, chunked and close-delimited, decoded
// from gzip or deflate; and downloads into files.
#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "network/HTTPClient.h"
#include "network/HttpDate.h"
#include "rtl/DateUtils.h"
#include "rtl/OwnTempFile.h"
#include "rtl/ScopeGuard.h"
#include "rtl/Streams.h"

namespace {

constexpr int64_t kMaxChunkTotal = int64_t(1) << 50;
constexpr int32_t kMaxTrailerLines = 100;

bool WriteAll(TStream& Target, const void* Data, int32_t Count) {
    try {
        Target.WriteBuffer(Data, Count);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

void THTTPClient::DoProgress() {
    if (OnProgress && FPosition <= FContentLength) OnProgress(this, FPosition, FContentLength);
}

int64_t THTTPClient::ReadResponseBody(TStream& Target) {
    FPosition = 0;
    FBodyComplete = false;
    if (FStatusCode == 304) {
        if (OnProgress) OnProgress(this, 100, 100);
        FBodyComplete = true;
        return 0;
    }
    if (FHeadRequest || FStatusCode == 204) {
        FBodyComplete = true;
        return 0;
    }
    int coding = ContentCoding();
    // A compressed body waits whole in memory: it may not pass what its decoding may give
    // (plus the little a stored block adds); a plain body is its decoded self.
    FBodyCap =
        std::min(MaxBodySize, coding == 0 ? MaxDecodedSize : MaxDecodedSize + MaxDecodedSize / 1024 + 1024);
    if (FHasContentLength && FContentLength > FBodyCap) {
        FTcp.Disconnect();
        Refuse("the body of " + std::to_string(FContentLength) + " bytes passes the cap of " +
               std::to_string(FBodyCap) + " bytes");
        Failed();
        return 0;
    }
    TMemoryStream raw;
    TStream& sink = coding == 0 ? Target : raw;
    int64_t total = 0;
    bool complete =
        SameText(GetHeaderByIndex(4), "chunked") ? ReadChunkedBody(sink, total) : ReadBody(sink, total);
    if (complete && coding != 0) {
        raw.SetPosition(0);
        TZResult r = coding == 1 ? DecodeDeflateStream(raw, Target, MaxDecodedSize)
                                 : DecodeGzipStream(raw, Target, MaxDecodedSize);
        complete = r == TZResult::Ok;
        if (r == TZResult::Corrupt) Refuse("the compressed body is damaged");
        if (r == TZResult::TooLarge)
            Refuse("the decoded body passes the cap of " + std::to_string(MaxDecodedSize) + " bytes");
    }
    FBodyComplete = complete;
    if (!complete) {
        Refuse(FAborted ? "the request was stopped" : "the body ended early");
        Failed();
    }
    if (!complete || !KeepsConnection() || FAborted) FTcp.Disconnect();
    return total;
}

bool THTTPClient::ReadBody(TStream& Target, int64_t& Total) {
    std::vector<char> buf(static_cast<size_t>(std::max(BufferSize, 512)));
    for (;;) {
        if (FHasContentLength && Total >= FContentLength) return true;
        if (!WaitForResponseData()) return false;
        int32_t want = static_cast<int32_t>(buf.size());
        if (FHasContentLength) want = static_cast<int32_t>(std::min<int64_t>(want, FContentLength - Total));
        if (Total + want > FBodyCap)
            want = static_cast<int32_t>(std::min<int64_t>(want, FBodyCap - Total + 1));
        int32_t n = FTcp.ReceiveBuf(buf.data(), want);
        if (n > 0 && Total + n > FBodyCap) // longer than this request may hold
            return Refuse("the body passes the cap of " + std::to_string(FBodyCap) + " bytes");
        // Without a length the body ends when the server closes; a reset is a failure.
        if (n == 0) return !FHasContentLength && !FAborted;
        if (n < 0 || !WriteAll(Target, buf.data(), n)) return false;
        Total += n;
        FPosition += n;
        DoProgress();
    }
}

bool THTTPClient::ReadChunkSize(int64_t& Size) {
    int32_t saved = FTcp.MaxLineLength;
    FTcp.MaxLineLength = 4096;
    std::string line;
    bool ok = WaitForResponseData() && FTcp.ReceiveLn(line, Timeout, "\r\n");
    FTcp.MaxLineLength = saved;
    if (!ok) return false;
    size_t end = line.find_first_of("; \t");
    std::string digits = line.substr(0, end);
    if (digits.empty() || digits.size() > 15) return false;
    Size = 0;
    for (char c : digits) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return false;
        Size = Size * 16 + v;
    }
    return true;
}

bool THTTPClient::ReadChunkData(TStream& Target, int64_t Size, int64_t& Total) {
    std::vector<char> buf(static_cast<size_t>(std::max(BufferSize, 512)));
    int64_t left = Size;
    while (left > 0) {
        if (!WaitForResponseData()) return false;
        int32_t n = FTcp.ReceiveBuf(buf.data(), static_cast<int32_t>(std::min<int64_t>(left, buf.size())));
        if (n <= 0 || !WriteAll(Target, buf.data(), n)) return false;
        left -= n;
        Total += n;
        FPosition += n;
        DoProgress();
    }
    std::string crlf;
    return WaitForResponseData() && FTcp.ReceiveLn(crlf, Timeout, "\r\n") && crlf.empty();
}

bool THTTPClient::ReadChunkedBody(TStream& Target, int64_t& Total) {
    for (;;) {
        int64_t size;
        if (!ReadChunkSize(size)) return false;
        if (size == 0) break;
        if (FContentLength + size > kMaxChunkTotal || Total + size > FBodyCap)
            return Refuse("the body passes the cap of " + std::to_string(FBodyCap) + " bytes");
        FContentLength += size;
        if (!ReadChunkData(Target, size, Total)) return false;
    }
    // Trailer lines up to the empty line end the body.
    for (int32_t i = 0; i < kMaxTrailerLines; ++i) {
        std::string line;
        if (!WaitForResponseData() || !FTcp.ReceiveLn(line, Timeout, "\r\n")) return false;
        if (line.empty()) return true;
    }
    return false;
}

bool THTTPClient::DownloadFile(const std::string& URL, const std::string& PostData,
                               const THttpRequestOptions& Options, TConditional IfModified,
                               TConditional IfAccessedToday, const std::string& FileName) {
    bool conditional = IfModified == TConditional::On || IfAccessedToday == TConditional::On;
    THttpRequestOptions o = Options;
    o.IfModifiedSince = 0;
    struct stat st {};
    bool exists = stat(FileName.c_str(), &st) == 0;
    if (conditional && exists) {
        time_t now = time(nullptr);
        tm today{}, accessed{};
        localtime_r(&now, &today);
        localtime_r(&st.st_atime, &accessed);
        if (today.tm_year == accessed.tm_year && today.tm_yday == accessed.tm_yday) return true;
        o.IfModifiedSince = UTCToLocal(UnixToDateTime(static_cast<int64_t>(st.st_mtime)));
    }
    TemporaryChange<int32_t> deadline(FDeadlineSpan, DownloadDeadline);
    // The new file is written beside the old one and replaces it only when complete.
    TOwnTempFile temp(FileName, 0600);
    if (!temp.Valid()) {
        FURL = URL;
        FLastError = "the file " + FileName + " cannot be written";
        FLogged = false;
        return Failed();
    }
    fchmod(temp.Fd(), exists ? (st.st_mode & 0777) : 0644);
    bool ok;
    int64_t written;
    {
        THandleStream out(temp.Fd());
        ok = OpenStream(URL, PostData, o, out);
        written = out.Seek(0, soEnd);
    }
    bool replace = ok && (!conditional || written > 0);
    if (replace && !temp.Commit()) {
        replace = false;
        ok = false;
        FLastError = "the file " + FileName + " cannot be written";
        FLogged = false;
        Failed();
    }
    if (!ok) return false;
    timespec times[2];
    if (replace) {
        TDateTime modified = GMTToLocalDateTime(GetHeaderByIndex(8));
        if (modified != 0) {
            times[0].tv_nsec = UTIME_NOW;
            times[1].tv_sec = static_cast<time_t>(DateTimeToUnix(LocalToUTC(modified)));
            times[1].tv_nsec = 0;
            utimensat(AT_FDCWD, FileName.c_str(), times, 0);
        }
    } else if (exists) {
        times[0].tv_nsec = UTIME_NOW;
        times[1].tv_nsec = UTIME_OMIT;
        utimensat(AT_FDCWD, FileName.c_str(), times, 0);
    }
    return true;
}
