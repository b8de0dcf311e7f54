#pragma once
// Disk images mounted through loop devices (tests that run as root): a lazily unmounted one lets
// go of its image only once the last file open on it closes.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

// Whether a loop device reads the image now.
inline bool LoopDeviceReads(const std::string& Image) {
    std::error_code ec;
    const std::string image = std::filesystem::canonical(Image, ec).string();
    if (ec) return false;
    for (const auto& e : std::filesystem::directory_iterator("/sys/block", ec)) {
        std::ifstream in(e.path() / "loop/backing_file");
        std::string backing(std::istreambuf_iterator<char>(in), {});
        while (!backing.empty() && backing.back() == '\n')
            backing.pop_back();
        if (backing == image) return true;
    }
    return false;
}

// Waits until no loop device reads the image; false when it is still read after that many
// seconds. Mounted again before that, the old file system would be taken up as it is.
inline bool LoopImageLetGo(const std::string& Image, int Seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    for (; LoopDeviceReads(Image); std::this_thread::sleep_for(std::chrono::milliseconds(20))) // a look
        if (std::chrono::steady_clock::now() > until) return false;
    return true;
}
