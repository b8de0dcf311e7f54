#pragma once
// Shared pieces of the DVD builder and burn tests: the interface thread's pump, fixtures made
// by ffmpeg (DVD-compliant titles, pictures), file reading.
#include "engine/MediaLibs.h"
#include "rtl/Threads.h"
#include "tests/common/EventWait.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace dvdtest {

// Runs the worker's synchronized and queued calls until done() holds or the bound passes.
inline bool PumpUntil(const std::function<bool()>& done, int seconds = kEventWaitSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < end)
        CheckSynchronize(20);
    return done();
}

inline std::vector<uint8_t> ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A short DVD-compliant title: MPEG-2 program stream, PAL or NTSC, with AC-3 sound.
inline std::string DvdTitle(const std::string& name, double seconds, const char* target = "pal-dvd") {
    const bool ntsc = std::string(target) == "ntsc-dvd";
    return media::test::GeneratedFile(
        name,
        {"-f", "lavfi", "-i",
         std::string("testsrc=size=720x") + (ntsc ? "480" : "576") + ":rate=" + (ntsc ? "30000/1001" : "25") +
             ":duration=" + std::to_string(seconds),
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds),
         "-target", target, "-aspect", "4:3", "-shortest"});
}

// A one-colour PNG picture.
inline std::string Picture(const std::string& name, const std::string& colour, int w, int h) {
    return media::test::GeneratedFile(
        name,
        {"-f", "lavfi", "-i", "color=c=" + colour + ":size=" + std::to_string(w) + "x" + std::to_string(h),
         "-frames:v", "1", "-pix_fmt", "rgba"});
}

// Names in dir (without "." and "..").
inline std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> r;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") r.push_back(e->d_name);
        closedir(d);
    }
    return r;
}

// Child processes of this process that are still there.
inline int ChildProcessCount() {
    int n = 0;
    for (const auto& task : Entries("/proc/self/task")) {
        std::ifstream in("/proc/self/task/" + task + "/children");
        std::string pid;
        while (in >> pid)
            ++n;
    }
    return n;
}

class DvdTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMainThread();
        engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
        Dir = media::test::MakeTempFolder("dvd");
    }
    void TearDown() override {
        CheckSynchronize(0);
        engine::SetMediaLibraryFolder("");
        media::test::RemoveFolder(Dir);
    }
    std::string Dir;
};

} // namespace dvdtest
