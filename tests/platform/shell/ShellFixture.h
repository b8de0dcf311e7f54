#pragma once
// A fake system tree for the shell layer: mount table, block devices and labels in a
// temporary folder, put in place for one test and taken away after it.
#include <filesystem>
#include <string>

#include "../rtl/TestFiles.h"
#include "shell/ShellRoots.h"

class TFakeSystem {
public:
    TFakeSystem() : FDir("vc-shell") {
        std::filesystem::create_directories(FDir / "sys/block");
        std::filesystem::create_directories(FDir / "by-label");
        std::filesystem::create_directories(FDir / "proc");
        shell::TShellRoots r;
        r.MountInfo = FDir / "mountinfo";
        r.SysBlock = FDir / "sys/block";
        r.DiskByLabel = FDir / "by-label";
        r.Proc = FDir / "proc";
        shell::SetShellRoots(r);
    }
    ~TFakeSystem() { shell::ResetShellRoots(); }

    void MountTable(const std::string& text) { WriteWholeFile(FDir / "mountinfo", text); }
    // A disk in the block tree, with optional partitions, removable flag and SCSI type.
    void Disk(const std::string& name, bool removable, int scsiType = 0, const std::string& partition = "") {
        std::string d = FDir / ("sys/block/" + name);
        std::filesystem::create_directories(d + "/device");
        WriteWholeFile(d + "/removable", removable ? "1\n" : "0\n");
        WriteWholeFile(d + "/device/type", std::to_string(scsiType) + "\n");
        if (!partition.empty()) std::filesystem::create_directories(d + "/" + partition);
    }
    void Label(const std::string& escapedName, const std::string& device) {
        std::filesystem::create_symlink("../../" + device, FDir / ("by-label/" + escapedName));
    }
    std::string Path(const std::string& rel) const { return FDir / rel; }

private:
    TTestFolder FDir;
};
