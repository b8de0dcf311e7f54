#pragma once
// Helpers of the task tests: a source whose times and streams the test sets itself, and the
// media library folder pointed at the program folder.
#include "engine/MediaLibs.h"
#include "engine/MediaTaskPro.h"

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

} // namespace tasktest
