#pragma once
// The ISO/UDF image of a folder, made by genisoimage run by argument vector (no shell).
// A folder with VIDEO_TS becomes a DVD-Video image; any other folder a UDF bridge data image.
#include "QzBurn.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace media::burner {

// The callback and the cancel state of one job.
class TJobSink {
public:
    TJobSink(TQzBurnCallback cb, void* user) : FCallback(cb), FUser(user) {}
    void Progress(int64_t total, int64_t done);
    // Asks the caller whether to stop; true once it said so.
    bool Cancelled();

private:
    TQzBurnCallback FCallback;
    void* FUser;
    bool FCancelled = false;
};

// ISO 9660 volume identifiers take upper-case letters, digits and "_", at most 32.
std::string IsoVolumeLabel(const std::string& label);
// The label as the UDF file system keeps it: whole, cut only to genisoimage's 32 bytes
// (at a character boundary).
std::string UdfVolumeLabel(const std::string& label);

// genisoimage writes one label into both file systems; the ISO 9660 copy (the primary volume
// descriptor's identifier, 32 bytes at 32808) is then replaced by the valid form. Patches the
// part of that field inside bytes [offset, offset + size) of the image.
constexpr int64_t IsoVolumeIdOffset = 16 * 2048 + 40;
void PatchIsoVolumeId(uint8_t* bytes, int64_t offset, size_t size, const std::string& isoLabel);
// The same on a written image file; false when it holds no primary volume descriptor.
bool PatchIsoVolumeIdInFile(const std::string& image, const std::string& isoLabel);

// A running genisoimage; its progress lines are read from a pipe.
class TImageProcess {
public:
    ~TImageProcess();
    // Starts writing the image of folder to output, or to a pipe (StdoutFd) when output is empty.
    bool Start(const std::string& folder, const std::string& label, const std::string& output);
    int StdoutFd() const { return FOut; }
    // Reads what genisoimage said within timeoutMs; returns the last percentage seen or -1.
    double ReadProgress(int timeoutMs);
    // Waits for the end; true when it succeeded.
    bool Wait();
    // Waits at most ms, then stops the program; true when it ended with success in time.
    bool WaitFor(int ms);
    void Kill();
    void ReleaseStdout() { FOut = -1; }
    // True once the program closed its messages (it has ended or is about to).
    bool Ended() const { return FErr < 0; }

private:
    pid_t FPid = -1;
    int FErr = -1;
    int FOut = -1;
    std::string FPending;
};

// Size in bytes the image of folder will have, -1 when it cannot be made.
int64_t ImageSize(const std::string& folder, const std::string& label);
// Absolute folder path, empty when folder is no folder.
std::string FolderPath(const std::string& folder);

} // namespace media::burner
