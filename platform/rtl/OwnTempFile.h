#pragma once
// Our own temporary files. One is made beside its target under a recognisable name
// ("<target>.<pid>-<n>.vcpart"), created exclusively and never through a link, and noted in a
// register; it replaces the target only once written, flushed and closed without error. A run
// that is killed leaves its temporaries behind: the next start removes them, and only them
// (the register names each by device and inode, and the file must still be that one).
#include <cstddef>
#include <string>
#include <sys/types.h>

class TOwnTempFile {
public:
    // Creates the file (Mode before the umask); Valid() tells whether it was made.
    explicit TOwnTempFile(std::string Target, mode_t Mode = 0666);
    // Removes the file unless it was committed.
    ~TOwnTempFile();
    TOwnTempFile(const TOwnTempFile&) = delete;
    TOwnTempFile& operator=(const TOwnTempFile&) = delete;
    TOwnTempFile(TOwnTempFile&& Other) noexcept;
    TOwnTempFile& operator=(TOwnTempFile&&) = delete;

    bool Valid() const { return !FPath.empty(); }
    int Fd() const { return FFd; }
    const std::string& Path() const { return FPath; }
    const std::string& Target() const { return FTarget; }

    // Writes every byte; false on a short or failed write.
    bool Write(const void* Data, size_t Size);
    // Flushes to the disk and closes; false when either fails (a full disk often shows only here).
    bool Close();
    // Closes (if open) and renames over the target, or over Target when given; on failure the
    // target is untouched and the temporary is removed.
    bool Commit();
    bool Commit(const std::string& Target);
    // Closes and removes the temporary.
    void Discard();

private:
    void Forget();
    std::string FTarget;
    std::string FPath;
    std::string FEntry; // the register's note of this file
    int FFd = -1;
    bool FCloseFailed = false;
};

// The register's folder; by default "<state home>/videoconverter/temp-files".
void SetOwnTempRegister(const std::string& Folder);
std::string OwnTempRegister();
// Removes what earlier runs left: files of processes that no longer run, still the very file
// made (a regular file of ours, same device and inode). Returns how many were removed.
int RemoveOwnTempLeftovers();
