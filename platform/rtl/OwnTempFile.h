#pragma once
// Our own temporary files. One is made beside its target under a recognisable name
// ("<target>.<pid>-<n>.vcpart"), created exclusively and never through a link, and noted in a
// register; it replaces the target only once written, flushed and closed without error. A run
// that is killed leaves its temporaries behind: the next start removes them, and only them
// (the register names each by device and inode, and the file must still be that one).
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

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

// A note in the same register of something made by other means: a part file or a folder of
// ours. A killed run leaves the note, and the next clean-up removes what it names if that is still
// the very file or folder. A note of a place that is not there now (a device not mounted, or
// mounted elsewhere) waits for a later one.
//
// The register deletes nothing but these shapes, each a regular file or folder of this user,
// the one noted (device and inode), reached from its resolved folder without following links:
//   - "<target>.<pid>-<n>.vcpart": a file of TOwnTempFile, beside its target;
//   - "<name>.partXXXXXX": a part file (a device copy's), beside its target;
//   - ".<name>.build-XXXXXX": a folder a DVD build stages in, beside its output;
//   - "vc-work-XXXXXX": a run's own work folder (TOwnWorkFolder), inside the folder chosen;
//   - "DVDMenuThumbImage": the menu thumbnails, only inside a private folder of this user.
// Two more notes of their own below: a commit's (TOwnCommitNote) touches only the very files it
// noted and their "<target>.<pid>-<n>.vckeep" second names, and a DVD folder's (TOwnFolderNote)
// removes only an empty "yyyymmddhhnnss" folder the run made.
// Anything else a note names is dropped and logged, never removed.
enum class TOwnTempKind { File, Folder };

class TOwnTempNote {
public:
    TOwnTempNote() = default;
    // Notes Path, which must exist and be one of the shapes above; Valid() tells whether it was.
    TOwnTempNote(const std::string& Path, TOwnTempKind Kind);
    // Drops the note (what it names stays).
    ~TOwnTempNote();
    TOwnTempNote(const TOwnTempNote&) = delete;
    TOwnTempNote& operator=(const TOwnTempNote&) = delete;
    TOwnTempNote(TOwnTempNote&& Other) noexcept;
    TOwnTempNote& operator=(TOwnTempNote&& Other) noexcept;

    bool Valid() const { return !FEntry.empty(); }
    void Drop();
    // What the note names could not be removed now (its disk went away): the note is left to
    // the next clean-up, of this run or a later one, as if its run had ended.
    void Leave();

private:
    std::string FEntry;
};

// A folder of the run's own inside a folder the user chose: "<Parent>/vc-work-XXXXXX", made fresh
// with mode 0700 and noted. It goes whole when this object goes (or at the next start after a
// kill); the chosen folder and whatever else it holds are never touched.
class TOwnWorkFolder {
public:
    TOwnWorkFolder() = default;
    // Makes the folder (Parent must exist); Valid() tells whether it was made.
    explicit TOwnWorkFolder(const std::string& Parent);
    ~TOwnWorkFolder();
    TOwnWorkFolder(const TOwnWorkFolder&) = delete;
    TOwnWorkFolder& operator=(const TOwnWorkFolder&) = delete;
    TOwnWorkFolder(TOwnWorkFolder&& Other) noexcept;
    TOwnWorkFolder& operator=(TOwnWorkFolder&& Other) noexcept;

    bool Valid() const { return !FPath.empty(); }
    const std::string& Path() const { return FPath; }
    // Removes the folder with what was written into it, if it is still the one made.
    void Remove();

private:
    std::string FPath;
    unsigned long long FDev = 0, FIno = 0;
    TOwnTempNote FNote;
};

// A second name for a file about to be replaced, "<Target>.<pid>-<n>.vckeep", made beside it as a
// hard link (nothing is replaced); "" when none could be made.
std::string KeepAsideName(const std::string& Target);

// Several temporaries put over their targets as one: noted in the register before the first
// rename, with each target's file then (device and inode) and each new part's. A run killed half
// way leaves the note, and the next clean-up undoes the commit: a replaced file kept aside
// (KeepAsideName) goes back under its name, and a part put where nothing was goes, each only while
// it is still the very file noted. A commit that had put every part in is finished instead (the
// second names go). What cannot be undone so is left and told (OwnTempNotes).
class TOwnCommitNote {
public:
    struct TPart {
        std::string Target; // whole and resolved, as TOwnTempFile keeps it
        std::string Temp;   // the temporary that goes over it
    };
    TOwnCommitNote() = default;
    // Notes the parts; Valid() tells whether they were.
    explicit TOwnCommitNote(const std::vector<TPart>& Parts);
    // Drops the note: the commit ended, done or undone.
    ~TOwnCommitNote();
    TOwnCommitNote(const TOwnCommitNote&) = delete;
    TOwnCommitNote& operator=(const TOwnCommitNote&) = delete;

    bool Valid() const { return !FEntry.empty(); }
    void Drop();

private:
    std::string FEntry;
};

// What the last clean-up did or could not do that the user should hear of, once: lines for the
// log, and texts for the user (a file left under another name).
struct TOwnTempNews {
    std::vector<std::string> Log;
    std::vector<std::string> User;
};
TOwnTempNews TakeOwnTempNews();

// A DVD folder of the user's to be made inside a folder the user chose: noted before it is made,
// and told by Made() that the run made it (its device and inode), so that a run killed before the
// folder was filled leaves nothing; the next clean-up removes it only if Made() said so and it is
// still that folder, empty, this user's and of the shape the program gives it ("yyyymmddhhnnss"
// or "yyyymmddhhnnss-<n>"). A folder of that name that was there before is never the run's, even
// when the kill comes before its note is dropped. Drop() once it holds what the user asked for (or
// is gone).
class TOwnFolderNote {
public:
    TOwnFolderNote() = default;
    explicit TOwnFolderNote(const std::string& Path);
    ~TOwnFolderNote();
    // The folder was made: its device and inode go into the note.
    void Made();
    TOwnFolderNote(const TOwnFolderNote&) = delete;
    TOwnFolderNote& operator=(const TOwnFolderNote&) = delete;
    TOwnFolderNote(TOwnFolderNote&& Other) noexcept;
    TOwnFolderNote& operator=(TOwnFolderNote&& Other) noexcept;

    bool Valid() const { return !FEntry.empty(); }
    void Drop();

private:
    std::string FEntry, FPath;
};

// The register's folder; by default "<state home>/videoconverter/temp-files". It is noted in and
// cleaned only while neither it nor its parent is a link and it is this user's folder.
void SetOwnTempRegister(const std::string& Folder);
std::string OwnTempRegister();
// Removes what earlier runs left: the shapes above noted by processes that no longer run, each
// still the very one noted. A temporary whose process was killed before it noted the file's
// identity is removed while it is still empty. Returns how many were removed.
int RemoveOwnTempLeftovers();
