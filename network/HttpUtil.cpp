#include "network/HttpUtil.h"

#include <cstdio>
#include <vector>
#include <zlib.h>

#include "rtl/Streams.h"

namespace {

// Window bits: 15 + 16 gzip, 15 zlib, -15 raw.
TZResult Inflate(TStream& Source, TStream& Target, int64_t MaxOutput, int WindowBits) {
    z_stream z{};
    int rc = inflateInit2(&z, WindowBits);
    if (rc != Z_OK) throw EZCompressionError(z.msg ? z.msg : "zlib initialisation failed");
    std::vector<unsigned char> in(32768), out(32768);
    int64_t written = 0;
    TZResult result = TZResult::Corrupt;
    bool ended = false;
    while (!ended) {
        int32_t n = Source.Read(in.data(), static_cast<int32_t>(in.size()));
        if (n <= 0) break;
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                inflateEnd(&z);
                return TZResult::Corrupt;
            }
            size_t produced = out.size() - z.avail_out;
            if (written + static_cast<int64_t>(produced) > MaxOutput) {
                inflateEnd(&z);
                return TZResult::TooLarge;
            }
            if (produced > 0) Target.WriteBuffer(out.data(), static_cast<int32_t>(produced));
            written += static_cast<int64_t>(produced);
            if (rc == Z_STREAM_END) {
                // gzip may hold further members; anything else ends here.
                if (WindowBits > 15 && z.avail_in > 0) {
                    inflateReset(&z);
                    continue;
                }
                ended = true;
                result = TZResult::Ok;
                break;
            }
        } while (z.avail_in > 0 || z.avail_out == 0);
    }
    if (!ended && WindowBits > 15 && rc == Z_STREAM_END) result = TZResult::Ok;
    inflateEnd(&z);
    return result;
}

} // namespace

bool HasHeaderBreak(const std::string& Text) {
    for (char c : Text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

bool SplitURL(const std::string& URL, TSplitURL& Out) {
    Out = TSplitURL{};
    std::string lower = LowerCase(URL);
    size_t start = 0;
    std::string defPort;
    if (lower.rfind("http://", 0) == 0) {
        start = 7;
    } else if (lower.rfind("https://", 0) == 0) {
        start = 8;
        defPort = "443";
    }
    size_t colon = std::string::npos, firstSlash = std::string::npos, lastSlash = std::string::npos;
    bool query = false;
    for (size_t i = start; i < URL.size(); ++i) {
        char c = URL[i];
        if (c == '?') query = true;
        if (c == ':' && !query && colon == std::string::npos && firstSlash == std::string::npos) colon = i;
        if (c == '/') {
            if (firstSlash == std::string::npos) firstSlash = i;
            lastSlash = i;
        }
    }
    size_t hostEnd = firstSlash == std::string::npos ? URL.size() : firstSlash;
    Out.HostAndPort = URL.substr(start, hostEnd - start);
    if (colon != std::string::npos && colon < hostEnd) {
        Out.Host = URL.substr(start, colon - start);
        Out.Port = URL.substr(colon + 1, hostEnd - colon - 1);
    } else {
        Out.Host = Out.HostAndPort;
    }
    if (Out.Port.empty()) Out.Port = defPort;
    Out.Path = firstSlash == std::string::npos ? "/" : URL.substr(firstSlash);
    if (lastSlash != std::string::npos) Out.LastSegment = URL.substr(lastSlash + 1);
    return true;
}

std::string URLEncodePath(const std::string& Path) {
    std::string out;
    out.reserve(Path.size());
    for (char c : Path) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%.2x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

TZResult DecodeGzipStream(TStream& Source, TStream& Target, int64_t MaxOutput) {
    return Inflate(Source, Target, MaxOutput, 15 + 16);
}

TZResult DecodeDeflateStream(TStream& Source, TStream& Target, int64_t MaxOutput) {
    unsigned char head[2] = {0, 0};
    int64_t start = Source.Position();
    int32_t n = Source.Read(head, 2);
    Source.SetPosition(start);
    bool zlibHeader = n == 2 && (head[0] & 0x0F) == 8 && ((head[0] << 8) | head[1]) % 31 == 0;
    return Inflate(Source, Target, MaxOutput, zlibHeader ? 15 : -15);
}
