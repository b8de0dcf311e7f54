#include "Profile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OwnTempFile.h"
#include "SysUtils.h"

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

// ---- The text of one file, line by line ----------------------------------------------------

enum class TLineKind { Other, Section, Key };

struct TProfileLine {
    std::string Text; // as in the file, without "\n" (a "\r" before it stays)
    TLineKind Kind = TLineKind::Other;
    std::string Name;  // section or key name, trimmed
    std::string Value; // key value, trimmed and unquoted
};

std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

TProfileLine ParseLine(std::string text) {
    TProfileLine line;
    line.Text = std::move(text);
    std::string_view t = line.Text;
    if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
    std::string s = Trim(t);
    if (s.empty() || s[0] == ';') return line;
    if (s[0] == '[') {
        size_t close = s.find(']');
        line.Kind = TLineKind::Section;
        line.Name =
            Trim(std::string_view(s).substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    size_t eq = s.find('=');
    if (eq == std::string::npos) return line;
    line.Kind = TLineKind::Key;
    line.Name = TrimRight(std::string_view(s).substr(0, eq));
    line.Value = Unquote(TrimLeft(std::string_view(s).substr(eq + 1)));
    return line;
}

class TProfileText {
public:
    explicit TProfileText(std::string_view content) {
        if (content.substr(0, Bom.size()) == Bom) {
            FBom = true;
            content.remove_prefix(Bom.size());
        }
        size_t lf = content.find('\n');
        if (lf != std::string_view::npos && lf > 0 && content[lf - 1] == '\r') FEol = "\r";
        size_t i = 0;
        while (i < content.size()) {
            size_t end = content.find('\n', i);
            if (end == std::string_view::npos) end = content.size();
            FLines.push_back(ParseLine(std::string(content.substr(i, end - i))));
            i = end + 1;
        }
    }

    std::string Serialize() const {
        std::string out;
        if (FBom) out += Bom;
        for (const auto& l : FLines) {
            out += l.Text;
            out += '\n';
        }
        return out;
    }

    // Index of the header of the first section named Name, or -1.
    ptrdiff_t FindSection(std::string_view name) const {
        for (size_t i = 0; i < FLines.size(); ++i)
            if (FLines[i].Kind == TLineKind::Section && WideSameText(FLines[i].Name, name))
                return static_cast<ptrdiff_t>(i);
        return -1;
    }

    // One past the last line of the section whose header is at Header.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < FLines.size() && FLines[i].Kind != TLineKind::Section)
            ++i;
        return i;
    }

    ptrdiff_t FindKey(size_t header, std::string_view key) const {
        size_t end = SectionEnd(header);
        for (size_t i = header + 1; i < end; ++i)
            if (FLines[i].Kind == TLineKind::Key && WideSameText(FLines[i].Name, key))
                return static_cast<ptrdiff_t>(i);
        return -1;
    }

    const TProfileLine& Line(size_t i) const { return FLines[i]; }
    size_t Count() const { return FLines.size(); }

    // Returns true when the text changed.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value) {
        ptrdiff_t header = FindSection(section);
        if (header < 0) {
            if (!FLines.empty() && !Trim(FLines.back().Text).empty()) Append(FLines.size(), "");
            Append(FLines.size(), "[" + std::string(section) + "]");
            Append(FLines.size(), std::string(key) + "=" + std::string(value));
            return true;
        }
        ptrdiff_t k = FindKey(static_cast<size_t>(header), key);
        if (k >= 0) {
            if (FLines[k].Value == Unquote(Trim(value))) return false;
            FLines[k] = ParseLine(FLines[k].Name + "=" + std::string(value) + FEol);
            return true;
        }
        // After the section's last key, so blank lines and comments before the next
        // section stay where they are.
        size_t at = static_cast<size_t>(header) + 1;
        for (size_t i = at, end = SectionEnd(header); i < end; ++i)
            if (FLines[i].Kind == TLineKind::Key) at = i + 1;
        Append(at, std::string(key) + "=" + std::string(value));
        return true;
    }

    bool DeleteKey(std::string_view section, std::string_view key) {
        ptrdiff_t header = FindSection(section);
        if (header < 0) return false;
        ptrdiff_t k = FindKey(static_cast<size_t>(header), key);
        if (k < 0) return false;
        FLines.erase(FLines.begin() + k);
        return true;
    }

    bool DeleteSection(std::string_view section) {
        ptrdiff_t header = FindSection(section);
        if (header < 0) return false;
        FLines.erase(FLines.begin() + header, FLines.begin() + static_cast<ptrdiff_t>(SectionEnd(header)));
        return true;
    }

private:
    void Append(size_t at, std::string text) {
        FLines.insert(FLines.begin() + static_cast<ptrdiff_t>(at), ParseLine(text + FEol));
    }

    bool FBom = false;
    std::string FEol; // "\r" when the file ends its lines with CR LF
    std::vector<TProfileLine> FLines;
};

// ---- Files -----------------------------------------------------------------------------------

struct TFd {
    int Fd = -1;
    explicit TFd(int fd) : Fd(fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd() {
        if (Fd >= 0) ::close(Fd);
    }
};

bool ReadAll(int fd, std::string& out) {
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
    }
}

// The file's text; empty when it is missing or cannot be read (reads then give defaults).
std::string ReadProfileFile(const std::string& fileName) {
    std::string content;
    if (fileName.empty()) return content;
    TFd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Fd < 0) return content;
    struct stat st {};
    if (::fstat(fd.Fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadAll(fd.Fd, content)) content.clear();
    return content;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Writes go to the file a link points to, so the link survives the rename.
std::string ResolveTarget(const std::string& fileName) {
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char buf[PATH_MAX];
        if (::realpath(fileName.c_str(), buf)) return buf;
    }
    return fileName;
}

bool HasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

bool ValidNames(std::string_view section, std::string_view key) {
    if (HasLineBreakOrNul(section) || section.find(']') != section.npos) return false;
    if (HasLineBreakOrNul(key) || key.find('=') != key.npos) return false;
    std::string k = TrimLeft(key);
    return k.empty() || (k[0] != '[' && k[0] != ';');
}

// Writes Content to our own temporary file beside Target, renames it over Target with the old
// file's mode and owner, and makes the rename itself durable.
bool ReplaceFile(const std::string& target, const std::string& content, const struct stat* old) {
    TOwnTempFile temp(target, 0600);
    if (!temp.Valid()) return false;
    bool ok = temp.Write(content.data(), content.size());
    if (ok) {
        ::fchmod(temp.Fd(), old ? (old->st_mode & 07777) : 0644);
        if (old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()))
            if (::fchown(temp.Fd(), old->st_uid, old->st_gid) != 0) {
                // Kept by the writer: the file stays readable by whoever could write it.
            }
    }
    if (!ok) {
        int err = errno;
        temp.Discard();
        errno = err;
        return false;
    }
    if (!temp.Commit()) return false;
    TFd dir(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Fd >= 0) ::fsync(dir.Fd);
    return true;
}

enum class TProfileEdit { SetValue, DeleteKey, DeleteSection };

bool EditProfile(const std::string& fileName, TProfileEdit edit, std::string_view section,
                 std::string_view key, std::string_view value) {
    if (fileName.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!ValidNames(section, key) || HasLineBreakOrNul(value)) {
        errno = EINVAL;
        return false;
    }
    const std::string sectionName = Trim(section), keyName = Trim(key);
    section = sectionName;
    key = keyName;
    std::string target = ResolveTarget(fileName);
    // One writer at a time per folder, so two read-modify-write cycles cannot lose a change.
    TFd dir(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Fd < 0) return false;
    while (::flock(dir.Fd, LOCK_EX) != 0)
        if (errno != EINTR) return false;

    std::string content;
    struct stat st {};
    bool exists = false;
    TFd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Fd >= 0) {
        if (::fstat(fd.Fd, &st) != 0) return false;
        if (!S_ISREG(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        // The mode bits decide, whoever runs the program: a file marked read-only stays unchanged.
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
            errno = EACCES;
            return false;
        }
        if (!ReadAll(fd.Fd, content)) return false;
        exists = true;
    } else if (errno != ENOENT) {
        return false;
    }

    TProfileText text(content);
    bool changed = false;
    switch (edit) {
    case TProfileEdit::SetValue:
        changed = text.SetValue(section, key, value);
        break;
    case TProfileEdit::DeleteKey:
        changed = text.DeleteKey(section, key);
        break;
    case TProfileEdit::DeleteSection:
        changed = text.DeleteSection(section);
        break;
    }
    if (!changed) return true;
    return ReplaceFile(target, text.Serialize(), exists ? &st : nullptr);
}

// Adds names while the list "a\0b\0...\0" with its final "\0" fits BufferSize units.
std::vector<std::string> CutList(std::vector<std::string> names, size_t bufferSize) {
    std::vector<std::string> out;
    size_t used = 1;
    for (auto& n : names) {
        size_t need = Utf16Length(n) + 1;
        if (used + need > bufferSize) break;
        used += need;
        out.push_back(std::move(n));
    }
    return out;
}

void AddUnique(std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names)
        if (WideSameText(n, name)) return;
    names.push_back(name);
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    size_t bufferSize, const std::string& fileName) {
    if (bufferSize == 0) return {};
    TProfileText text(ReadProfileFile(fileName));
    const std::string sectionName = Trim(section), keyName = Trim(key);
    section = sectionName;
    key = keyName;
    std::string_view result = def;
    ptrdiff_t header = text.FindSection(section);
    ptrdiff_t k = header < 0 ? -1 : text.FindKey(static_cast<size_t>(header), key);
    if (k >= 0) result = text.Line(static_cast<size_t>(k)).Value;
    return CutToUtf16Units(result, bufferSize - 1);
}

std::vector<std::string> GetPrivateProfileKeys(std::string_view section, size_t bufferSize,
                                               const std::string& fileName) {
    TProfileText text(ReadProfileFile(fileName));
    std::vector<std::string> names;
    ptrdiff_t header = text.FindSection(Trim(section));
    if (header < 0) return names;
    for (size_t i = static_cast<size_t>(header) + 1, end = text.SectionEnd(header); i < end; ++i)
        if (text.Line(i).Kind == TLineKind::Key) AddUnique(names, text.Line(i).Name);
    return CutList(std::move(names), bufferSize);
}

std::vector<std::string> GetPrivateProfileSectionNames(size_t bufferSize, const std::string& fileName) {
    TProfileText text(ReadProfileFile(fileName));
    std::vector<std::string> names;
    for (size_t i = 0; i < text.Count(); ++i)
        if (text.Line(i).Kind == TLineKind::Section) AddUnique(names, text.Line(i).Name);
    return CutList(std::move(names), bufferSize);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& fileName) {
    return EditProfile(fileName, TProfileEdit::SetValue, section, key, value);
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const std::string& fileName) {
    return EditProfile(fileName, TProfileEdit::DeleteKey, section, key, {});
}

bool DeletePrivateProfileSection(std::string_view section, const std::string& fileName) {
    return EditProfile(fileName, TProfileEdit::DeleteSection, section, {}, {});
}

bool FlushPrivateProfile(const std::string&) {
    return true;
}

bool ReplaceFileContent(const std::string& fileName, const std::string& content) {
    std::string target = ResolveTarget(fileName);
    struct stat st {};
    bool exists = ::stat(target.c_str(), &st) == 0;
    return ReplaceFile(target, content, exists ? &st : nullptr);
}
