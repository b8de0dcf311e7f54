#pragma once
// A program folder of a test's own, so a run's settings and log stay out of the build's: the
// program linked (it finds its files beside itself), the configuration copied, the rest of the
// build's program folder linked.
#include <filesystem>
#include <string>
#include <system_error>

inline void MakeProgramFolder(const std::filesystem::path& To) {
    namespace fs = std::filesystem;
    fs::create_directories(To);
    for (const auto& e : fs::directory_iterator(VC_PROGRAM_DIR)) {
        const fs::path to = To / e.path().filename();
        const std::string name = e.path().filename().string();
        if (name == "videoconverter") {
            std::error_code ec;
            fs::create_hard_link(e.path(), to, ec);
            if (ec) fs::copy_file(e.path(), to); // another file system
        } else if (e.path().extension() == ".ini") {
            fs::copy_file(e.path(), to);
        } else if (name != "Log") {
            fs::create_symlink(e.path(), to);
        }
    }
}
