// A processing library that writes down every call it receives, in order, so tests can check
// what the edit parameters send to a processor.
#include "media/core/HandleRegistry.h"
#include "rtl/Ordinals.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
std::string Log;

void Add(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Add(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    Log += buf;
    Log += ';';
}

std::string Utf16(const char16_t* p, size_t max) {
    std::string s;
    for (size_t i = 0; i < max && p[i]; ++i)
        s += static_cast<char>(p[i] < 128 ? p[i] : '?');
    return s;
}

struct TSubPicture {
    uint32_t ID, NoSubtitle;
    char16_t Font[128];
    int32_t Size;
    uint32_t Style, Color;
    uint8_t Reserved[32];
    int32_t Value, X, Y, Opacity;
};
static_assert(sizeof(TSubPicture) == 324);
} // namespace

extern "C" {
const char* RecLog() {
    return Log.c_str();
}
void RecClear() {
    Log.clear();
}
uint32_t RecCreateVideo(uint32_t source, const int32_t* size, double rate) {
    Add("video(%d,%d,%g)", size ? size[0] : -1, size ? size[1] : -1, rate);
    return source ? 501 : 0;
}
void RecDestroyVideo(uint32_t) {}
uint32_t RecCreateAudio(uint32_t source, int32_t rate, int32_t channels, int32_t bits, int32_t keep) {
    Add("audio(%d,%d,%d,%d)", rate, channels, bits, keep);
    return source ? 502 : 0;
}
void RecDestroyAudio(uint32_t) {}
int32_t RecCropEx(uint32_t, const int32_t* r, int32_t mode) {
    Add("crop(%d,%d,%d,%d,%d)", r[0], r[1], r[2], r[3], mode);
    return 1;
}
int32_t PCSetVideoBrightness(uint32_t, int32_t v) {
    Add("bright(%d)", v);
    return 1;
}
int32_t PCSetContrast(uint32_t, int32_t v) {
    Add("contrast(%d)", v);
    return 1;
}
int32_t PCSetVideoSaturation(uint32_t, int32_t v) {
    Add("sat(%d)", v);
    return 1;
}
int32_t PCSetExFilterFlag(uint32_t, uint32_t v) {
    Add("filter(%u)", v);
    return 1;
}
int32_t PCSetFlipFlag(uint32_t, uint32_t v) {
    Add("flip(%u)", v);
    return 1;
}
int32_t PCSetRotation(uint32_t, int32_t d, int32_t r) {
    Add("rotate(%d,%d)", d, r);
    return 1;
}
int32_t PCSetVideoDeintelace(uint32_t, int32_t v) {
    Add("deint(%d)", v);
    return 1;
}
int32_t PCSetUserSubPicture(uint32_t, const void* rec, int32_t opacity) {
    if (!rec) {
        Add("sub(none,%d)", opacity);
        return 1;
    }
    TSubPicture s;
    std::memcpy(&s, rec, sizeof s);
    Add("sub(%u,%d,%s,%d,%d,%d,%d,%d)", s.ID, s.NoSubtitle ? 1 : 0, Utf16(s.Font, 128).c_str(), s.Size, s.X,
        s.Y, s.Opacity, opacity);
    return 1;
}
int32_t PCSetSubPicEx(uint32_t, const void* rec, int32_t opacity) {
    uint32_t block;
    std::memcpy(&block, rec, 4);
    size_t size = 0;
    auto* name = static_cast<const char16_t*>(media::BlockData(block, &size));
    TSubPicture s{};
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 4, static_cast<const uint8_t*>(rec) + 4, 316);
    Add("subfile(%s,%d,%d,%d)", name ? Utf16(name, size / 2).c_str() : "?", s.Size, s.X, opacity);
    return 1;
}
int32_t PCSetUserWatermarkImage(uint32_t, const void* info, const void* bits, int32_t opacity,
                                const float* r) {
    Add("mark(%d,%d,%d,%.2f,%.2f,%.2f,%.2f)", info ? 1 : 0, bits ? 1 : 0, opacity, r[0], r[1], r[2], r[3]);
    return 1;
}
int32_t PCSetVolum(uint32_t, int32_t v) {
    Add("volume(%d)", v);
    return 1;
}
}

VC_EXPORT_ORDINALS({1, "RecCreateVideo"}, {2, "RecDestroyVideo"}, {3, "RecCreateAudio"},
                   {4, "RecDestroyAudio"}, {23, "RecCropEx"});
