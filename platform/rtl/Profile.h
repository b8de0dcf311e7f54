#pragma once
// The private-profile calls: reading and writing keys of INI files.
//
// Every call goes to the file itself: there is no cache, so a read sees whatever any writer
// (this process or another) last wrote. Sections and keys are compared without regard to
// case and the first match wins. Values are trimmed and lose one pair of matching double or
// single quotes. Lines the engine does not understand (comments, blank lines, stray text)
// are kept as they are when the file is rewritten.
//
// A write replaces the file atomically (a temporary file in the same folder, flushed to disk,
// then renamed over the old one), so the old file stays intact when a write fails. Writes of
// several writers to files of one folder are serialized by an advisory lock on the folder.
//
// Buffer sizes count UTF-16 units, as the platform's profile buffers did; a character is
// never split. Failing calls return false and leave the reason in errno (GetLastError).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Reads Key of Section. The value (or Default when the key is missing) is cut to
// BufferSize - 1 units.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    size_t bufferSize, const std::string& fileName);

// The key names of Section in file order (each name once). Only whole names that fit a list
// of BufferSize units ("name\0" each, plus a final "\0") are returned.
std::vector<std::string> GetPrivateProfileKeys(std::string_view section, size_t bufferSize,
                                               const std::string& fileName);

// The section names in file order (each name once), cut as GetPrivateProfileKeys.
std::vector<std::string> GetPrivateProfileSectionNames(size_t bufferSize, const std::string& fileName);

// Sets Key of Section to Value, adding the key (and the section) when missing; creates the file
// when it does not exist (not its folder). Fails with EINVAL when the section, key or value
// holds a line break or a NUL, when the key holds "=" or begins with "[" or ";", or when the
// section holds "]": such text would add or hide keys on the next read. Fails with EACCES on a
// read-only file.
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& fileName);

// Removes the first key named Key of Section; true (and no write) when there is none.
bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const std::string& fileName);

// Removes the first section named Section with everything up to the next section.
bool DeletePrivateProfileSection(std::string_view section, const std::string& fileName);

// Writes pending changes of FileName to disk. Every write already reaches the disk before it
// returns, so this only reports success.
bool FlushPrivateProfile(const std::string& fileName);

// Replaces a whole file safely: the content goes to one of our own temporary files beside it
// (OwnTempFile.h), is flushed to disk and renamed over the target, so a failed write (a full
// disk) leaves the old file whole and no temporary behind. A link is written through. False
// with errno set on failure.
bool ReplaceFileContent(const std::string& fileName, const std::string& content);
