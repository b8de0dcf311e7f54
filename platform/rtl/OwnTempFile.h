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

// A note in the same register of something made by other means: a file or a folder of ours,
// or a folder whose contents are all ours while the note stands. A killed run leaves the note,
// and the next clean-up removes what it names if that is still the very file or folder. A
// note of a place that is not there now (a device that is not mounted) waits for a later one.
enum class TOwnTempKind { File, Folder, Contents };

class TOwnTempNote {
public:
    TOwnTempNote() = default;
    // Notes Path, which must exist; Valid() tells whether it was noted.
    TOwnTempNote(const std::string& Path, TOwnTempKind Kind);
    // Drops the note (what it names stays).
    ~TOwnTempNote();
    TOwnTempNote(const TOwnTempNote&) = delete;
    TOwnTempNote& operator=(const TOwnTempNote&) = delete;
    TOwnTempNote(TOwnTempNote&& Other) noexcept;
    TOwnTempNote& operator=(TOwnTempNote&& Other) noexcept;

    bool Valid() const { return !FEntry.empty(); }
    void Drop();

private:
    std::string FEntry;
};

// The register's folder; by default "<state home>/videoconverter/temp-files".
void SetOwnTempRegister(const std::string& Folder);
std::string OwnTempRegister();
// Removes what earlier runs left: files, folders and folder contents noted by processes that no
// longer run, each still the very one noted (ours, same device and inode). A temporary whose
// process was killed before it noted the file's identity is removed while it is still empty.
// Returns how many were removed.
int RemoveOwnTempLeftovers();
