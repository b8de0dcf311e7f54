#pragma once
// Helpers of the task tests: a source whose times and streams the test sets itself, and the
// media library folder pointed at the program folder.
#include "engine/MediaLibs.h"
#include "engine/MediaTables.h"
#include "engine/MediaTaskPro.h"

#include <cstdlib>
#include <dlfcn.h>
#include <vector>

#include <gtest/gtest.h>

namespace tasktest {

class TFakeSource : public engine::TMediaTaskMediaSource {
public:
    explicit TFakeSource(double seconds, const std::string& file = "clip.mp4", int w = 320, int h = 240) {
        FileName = file;
        TotalTime = seconds;
        EndTime = seconds;
        Loaded = HasVideo = HasAudio = true;
        VideoProps[0] = static_cast<uint32_t>(w);
        VideoProps[1] = static_cast<uint32_t>(h);
    }
    engine::TMediaTaskMediaSource* NewInstance() const override { return new TFakeSource(0); }
};

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override { engine::SetMediaLibraryFolder(VC_PROGRAM_DIR); }
    void TearDown() override { engine::SetMediaLibraryFolder(""); }
};

// A root task of the manager over a fake source.
inline engine::TMediaBaseTask* AddRoot(engine::TMediaTaskMgr& mgr, double seconds,
                                       const std::string& file = "clip.mp4") {
    auto* t = new engine::TMediaBaseTask(mgr.Tasks(), new TFakeSource(seconds, file), file);
    mgr.Tasks()->Add(t);
    return t;
}

// A decoded picture, 32 bits per pixel, rows bottom-up as the decoder library gives them.
struct TFrame {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Bgra;
    const uint8_t* At(int x, int y) const { // y counted from the top
        return Bgra.data() + (static_cast<size_t>(Height - 1 - y) * Width + x) * 4;
    }
};

// The next picture of a decoder or processor handle, through the decoder library.
inline bool NextFrame(uint32_t handle, TFrame& f) {
    struct THeader {
        uint32_t Size;
        int32_t Width, Height;
        uint16_t Planes, BitCount;
        uint32_t Rest[6];
    } h{};
    static_assert(sizeof(THeader) == 40);
    using TNext = int32_t (*)(uint32_t, int32_t, THeader*, const uint8_t**, double*);
    auto next = reinterpret_cast<TNext>(dlsym(engine::DecMgrTable.Handle.load(), "QVDGetNextFrame"));
    const uint8_t* bits = nullptr;
    double t = 0;
    if (!next || next(handle, 32, &h, &bits, &t) != 1) return false;
    f.Width = h.Width;
    f.Height = std::abs(h.Height);
    f.Bgra.assign(bits, bits + static_cast<size_t>(f.Width) * f.Height * 4);
    return true;
}

inline int PixelDiff(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Whether `flipped` is `plain` upside down, judged on the samples where the picture differs
// from its own mirror image (at least 200 of them).
inline ::testing::AssertionResult IsUpsideDown(const TFrame& flipped, const TFrame& plain) {
    if (flipped.Width != plain.Width || flipped.Height != plain.Height)
        return ::testing::AssertionFailure() << "sizes differ";
    int telling = 0, same = 0, mirrored = 0;
    for (int y = 0; y < plain.Height; y += 4)
        for (int x = 0; x < plain.Width; x += 4) {
            const uint8_t* m = plain.At(x, plain.Height - 1 - y);
            if (PixelDiff(plain.At(x, y), m) < 90) continue;
            ++telling;
            same += PixelDiff(flipped.At(x, y), plain.At(x, y)) < 30;
            mirrored += PixelDiff(flipped.At(x, y), m) < 30;
        }
    if (telling > 200 && mirrored > telling * 9 / 10 && same < telling / 10)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << telling << " telling samples, " << mirrored << " mirrored, " << same << " unchanged";
}

} // namespace tasktest
