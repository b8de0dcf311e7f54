#pragma once
// A program folder of a test's own, so nothing a run writes reaches the build's program folder:
// the program and its libraries linked (they are only ever read), every other file copied (the
// program writes its settings, the format catalogue's skip flags, user formats and the log beside
// itself), and the settings and catalogues as shipped, whatever a run from the build folder left.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// A program or library: ELF files are loaded and run, never opened for writing.
inline bool IsLoadedBinary(const std::filesystem::path& File) {
    char magic[4] = {};
    std::ifstream in(File, std::ios::binary);
    return in.read(magic, 4) && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

inline void MakeProgramFolder(const std::filesystem::path& To) {
    namespace fs = std::filesystem;
    const fs::path bin = VC_PROGRAM_DIR;
    fs::create_directories(To);
    for (const auto& e : fs::directory_iterator(bin)) {
        const fs::path to = To / e.path().filename();
        const std::string name = e.path().filename().string();
        if (name == "Log") continue;
        if (name == "videoconverter") {
            // It finds its files beside its own path: a symbolic link would send it to the build's.
            std::error_code ec;
            fs::create_hard_link(e.path(), to, ec);
            if (ec) fs::copy_file(e.path(), to); // another file system
        } else if (fs::is_regular_file(e.path()) && IsLoadedBinary(e.path())) {
            fs::create_symlink(fs::canonical(e.path()), to);
        } else {
            fs::copy(e.path(), to, fs::copy_options::recursive);
        }
    }
    // As shipped: the configuration the build wrote aside, the catalogues from the checkout.
    fs::copy_file(bin / "Defaults/videoconverter.ini", To / "videoconverter.ini",
                  fs::copy_options::overwrite_existing);
    for (const char* name : {"format.dat", "profile.dat", "Config.xml"})
        fs::copy_file(fs::path(VC_SOURCE_DIR) / "data" / name, To / name,
                      fs::copy_options::overwrite_existing);
}
