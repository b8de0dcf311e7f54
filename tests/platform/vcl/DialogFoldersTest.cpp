// Where the file dialogs start: the caller's folder, the last one for the same purpose, the
// user's folder for it from a user-dirs.dirs made here, the home; never the program's folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "vcl/Dialogs.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> GKept;
std::string ReadKept(const std::string& Key) {
    return GKept.count(Key) ? GKept[Key] : std::string();
}
void WriteKept(const std::string& Key, const std::string& Folder) {
    GKept[Key] = Folder;
}

class DialogFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        Home = fs::temp_directory_path() / ("vc-dialog-home-" + std::to_string(getpid()));
        fs::remove_all(Home);
        for (const char* d : {"cfg", "Filme", "Bilder", "elsewhere"})
            fs::create_directories(Home / d);
        std::ofstream(Home / "cfg/user-dirs.dirs") << "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"
                                                      "XDG_MUSIC_DIR=\"$HOME/Musik\"\n" // not made
                                                      "XDG_PICTURES_DIR=\"$HOME/Bilder/\"\n";
        Save("HOME", Home.string());
        Save("XDG_CONFIG_HOME", (Home / "cfg").string());
        GKept.clear();
        SetDialogFolderStore({&ReadKept, &WriteKept});
    }
    void TearDown() override {
        SetDialogFolderStore({});
        for (auto& [name, value] : FSaved)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        fs::remove_all(Home);
    }
    void Save(const std::string& Name, const std::string& Value) {
        const char* old = getenv(Name.c_str());
        FSaved[Name] = old ? old : "";
        setenv(Name.c_str(), Value.c_str(), 1);
    }
    fs::path Home;

private:
    std::map<std::string, std::string> FSaved;
};

} // namespace

TEST(DialogPurpose, JudgedFromTheFirstFilter) {
    struct {
        const char* Filter;
        TFolderPurpose Purpose;
    } cases[] = {
        {"Video|*.mp4;*.MKV;*.avi|All|*.*", TFolderPurpose::Video},
        {"Audio|*.mp3;*.flac;*.wav", TFolderPurpose::Audio},
        {"Pictures|*.png;*.jpg", TFolderPurpose::Pictures},
        {"All|*.*|Video|*.mp4", TFolderPurpose::Other},
        {"Lists|*.txt", TFolderPurpose::Other},
        {"", TFolderPurpose::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PurposeOfFilters(ParseFileFilter(c.Filter)), c.Purpose) << c.Filter;
}

TEST_F(DialogFoldersTest, StartsWhereThePurposeSays) {
    fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
    std::string home = Home.string(), filme = (Home / "Filme").string(), bilder = (Home / "Bilder").string();
    struct {
        TFileDialogKind Kind;
        TFolderPurpose Purpose;
        std::string Initial;
        std::string Start;
    } cases[] = {
        {TFileDialogKind::Open, TFolderPurpose::Video, "", filme},
        {TFileDialogKind::Save, TFolderPurpose::Video, "", filme},
        {TFileDialogKind::Open, TFolderPurpose::Pictures, "", bilder},
        {TFileDialogKind::Open, TFolderPurpose::Audio, "", home}, // its folder is not there
        {TFileDialogKind::Open, TFolderPurpose::Other, "", home},
        {TFileDialogKind::Folder, TFolderPurpose::Any, "", home},
        {TFileDialogKind::Open, TFolderPurpose::Video, program.string(), filme},
        {TFileDialogKind::Open, TFolderPurpose::Video, (Home / "missing").string(), filme},
        {TFileDialogKind::Open, TFolderPurpose::Video, "relative", filme},
        {TFileDialogKind::Open, TFolderPurpose::Video, (Home / "elsewhere").string(),
         (Home / "elsewhere").string()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogStartFolder(c.Kind, c.Purpose, c.Initial), c.Start) << c.Initial;

    // The folder last used for a purpose is kept in the store and wins over the user's folder.
    RememberDialogFolder(TFileDialogKind::Open, TFolderPurpose::Video, (Home / "elsewhere").string());
    EXPECT_EQ(GKept["OpenVideo"], (Home / "elsewhere").string());
    EXPECT_EQ(DialogStartFolder(TFileDialogKind::Open, TFolderPurpose::Video, ""),
              (Home / "elsewhere").string());
    EXPECT_EQ(DialogStartFolder(TFileDialogKind::Save, TFolderPurpose::Video, ""), filme)
        << "another purpose";
    GKept["Folder"] = bilder;
    EXPECT_EQ(DialogStartFolder(TFileDialogKind::Folder, TFolderPurpose::Any, ""), bilder);
    // The output folder's own: not the folder files were last taken from.
    EXPECT_EQ(DialogStartFolder(TFileDialogKind::Folder, TFolderPurpose::Output, ""), home);
    RememberDialogFolder(TFileDialogKind::Folder, TFolderPurpose::Output, filme);
    EXPECT_EQ(DialogStartFolder(TFileDialogKind::Folder, TFolderPurpose::Output, ""), filme);
    EXPECT_EQ(DialogStartFolder(TFileDialogKind::Folder, TFolderPurpose::Any, ""), bilder);
}
