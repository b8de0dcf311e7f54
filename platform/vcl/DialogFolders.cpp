// Where the file dialogs start: the caller's folder, the last one used for the same purpose,
// the user's folder for it, the home; never the program's own folder.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

#include "shell/UserFolders.h"
#include "vcl/Dialogs.h"

namespace fs = std::filesystem;

namespace {

TDialogFolderStore GStore;

std::map<std::string, std::string>& RunFolders() {
    static auto* m = new std::map<std::string, std::string>;
    return *m;
}

std::string Key(TFileDialogKind Kind, TFolderPurpose Purpose) {
    if (Kind == TFileDialogKind::Folder) return Purpose == TFolderPurpose::Output ? "FolderOutput" : "Folder";
    std::string k = Kind == TFileDialogKind::Save ? "Save" : "Open";
    switch (Purpose) {
    case TFolderPurpose::Video:
        return k + "Video";
    case TFolderPurpose::Audio:
        return k + "Audio";
    case TFolderPurpose::Pictures:
        return k + "Pictures";
    default:
        return k;
    }
}

bool IsFolder(const std::string& Path) {
    std::error_code ec;
    return !Path.empty() && Path[0] == '/' && fs::is_directory(Path, ec);
}

bool IsProgramFolder(const std::string& Path) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    return fs::equivalent(exe.parent_path(), Path, ec);
}

const char* const VideoTypes[] = {"mp4", "m4v",  "mkv", "avi",  "mov", "wmv",  "asf",
                                  "flv", "webm", "mpg", "mpeg", "vob", "ts",   "m2ts",
                                  "mts", "3gp",  "3g2", "ogv",  "rm",  "rmvb", "dv"};
const char* const AudioTypes[] = {"mp3",  "wav", "wma", "aac", "m4a", "flac", "ogg", "oga",
                                  "opus", "ac3", "mp2", "ape", "amr", "aiff", "aif", "mka"};
const char* const PictureTypes[] = {"png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff", "ico", "webp"};

template <size_t N> bool Among(const std::string& Ext, const char* const (&Types)[N]) {
    return std::any_of(std::begin(Types), std::end(Types), [&](const char* t) { return Ext == t; });
}

} // namespace

TFolderPurpose PurposeOfFilters(const std::vector<TFileFilter>& Filters) {
    if (Filters.empty()) return TFolderPurpose::Other;
    int video = 0, audio = 0, pictures = 0;
    for (const std::string& p : Filters.front().Patterns) {
        size_t dot = p.rfind("*.");
        if (dot != 0) continue;
        std::string ext = p.substr(2);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        video += Among(ext, VideoTypes);
        audio += Among(ext, AudioTypes);
        pictures += Among(ext, PictureTypes);
    }
    if (video > audio && video > pictures) return TFolderPurpose::Video;
    if (audio > video && audio > pictures) return TFolderPurpose::Audio;
    if (pictures > video && pictures > audio) return TFolderPurpose::Pictures;
    return TFolderPurpose::Other;
}

void SetDialogFolderStore(const TDialogFolderStore& Store) {
    GStore = Store;
}

std::string DialogStartFolder(TFileDialogKind Kind, TFolderPurpose Purpose, const std::string& Initial) {
    if (IsFolder(Initial) && !IsProgramFolder(Initial)) return Initial;
    std::string key = Key(Kind, Purpose);
    std::string last = GStore.Read ? GStore.Read(key) : std::string();
    if (!IsFolder(last)) {
        auto it = RunFolders().find(key);
        last = it != RunFolders().end() ? it->second : std::string();
    }
    if (IsFolder(last)) return last;
    if (Kind != TFileDialogKind::Folder) {
        std::string user;
        if (Purpose == TFolderPurpose::Video) user = shell::GetUserFolder(shell::TUserFolder::Videos);
        if (Purpose == TFolderPurpose::Audio) user = shell::GetUserFolder(shell::TUserFolder::Music);
        if (Purpose == TFolderPurpose::Pictures) user = shell::GetUserFolder(shell::TUserFolder::Pictures);
        if (IsFolder(user)) return user;
    }
    std::string home = shell::HomeFolder();
    return IsFolder(home) ? home : std::string("/");
}

void RememberDialogFolder(TFileDialogKind Kind, TFolderPurpose Purpose, const std::string& Folder) {
    if (!IsFolder(Folder)) return;
    std::string key = Key(Kind, Purpose);
    RunFolders()[key] = Folder;
    if (GStore.Write) GStore.Write(key, Folder);
}
