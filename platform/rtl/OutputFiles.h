#pragma once
// The files an output writes and the files a task reads, as the file system tells them apart:
// part names of a split output, the parts already in its folder, and one file reached by two
// paths (links, hard links, "..") told by device and inode.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// "<stem>_<n><ext>": the name of part n (from 1) of an output split into several files.
std::string PartFileName(const std::string& Output, size_t N);

// The files in the output's folder that a split of Output would write over: its part names
// ("<stem>_<n><ext>", n from 1 without leading zeros) that exist now, by part number.
std::vector<std::string> ExistingPartFiles(const std::string& Output);

// A file as the system knows it, after following links; nothing when it cannot be reached.
struct TFileId {
    unsigned long long Dev = 0, Ino = 0;
    bool operator==(const TFileId&) const = default;
};
std::optional<TFileId> FileIdOf(const std::string& Path);

// Both paths reach one existing file (a link, a hard link or another spelling of one path).
bool SameFile(const std::string& A, const std::string& B);

// The last part of a stored output name made safe to join to its folder: a path separator becomes
// '_', and "", "." and ".." become "_", so the joined path can never leave the folder.
std::string OutputLeafName(const std::string& Name);
