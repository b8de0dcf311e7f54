// What the skinned file dialog lists, how it sorts and how the path box completes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "controls/FileChooserForm.h"

namespace fs = std::filesystem;

namespace {
class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        Root = fs::temp_directory_path() / ("vc-chooser-list-" + std::to_string(getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root / "Beta");
        fs::create_directories(Root / "alpha");
        fs::create_directories(Root / "album");
        for (auto [name, size] :
             {std::pair{"b.MP4", 300}, {"a.mp4", 10}, {"c.mkv", 20}, {".hidden.mp4", 1}, {"notes.txt", 5}})
            std::ofstream(Root / name) << std::string(size, 'x');
        fs::create_symlink(Root / "gone", Root / "dangling.mp4");
    }
    void TearDown() override { fs::remove_all(Root); }
    std::vector<std::string> Names(const std::vector<TChooserEntry>& E) {
        std::vector<std::string> out;
        for (const auto& e : E)
            out.push_back(e.Name);
        return out;
    }
    fs::path Root;
};
} // namespace

TEST_F(FileChooserTest, ListsFoldersFirstThenMatchingFiles) {
    TFileFilter video{"Video", {"*.mp4", "*.mkv"}};
    auto e = ListChooserFolder(Root.string(), TFileDialogKind::Open, video, THiddenFiles::Hide);
    EXPECT_EQ(Names(e), (std::vector<std::string>{"album", "alpha", "Beta", "a.mp4", "b.MP4", "c.mkv"}));
    EXPECT_EQ(e[3].Size, 10u);
    EXPECT_EQ(e[4].Type, "MP4");
    EXPECT_TRUE(e[0].Folder);
    e = ListChooserFolder(Root.string(), TFileDialogKind::Open, video, THiddenFiles::Show);
    EXPECT_EQ(e.size(), 7u) << "the hidden file shows on request";
    e = ListChooserFolder(Root.string(), TFileDialogKind::Folder, video, THiddenFiles::Hide);
    EXPECT_EQ(Names(e), (std::vector<std::string>{"album", "alpha", "Beta"}));

    struct {
        TChooserSort Sort;
        bool Descending;
        std::vector<std::string> Files;
    } sorts[] = {
        {TChooserSort::Name, true, {"c.mkv", "b.MP4", "a.mp4"}},
        {TChooserSort::Size, false, {"a.mp4", "c.mkv", "b.MP4"}},
        {TChooserSort::Type, false, {"c.mkv", "a.mp4", "b.MP4"}},
    };
    for (const auto& s : sorts) {
        e = ListChooserFolder(Root.string(), TFileDialogKind::Open, video, THiddenFiles::Hide);
        SortChooserEntries(e, s.Sort, s.Descending);
        std::vector<std::string> names = Names(e);
        std::vector<std::string> files(names.begin() + 3, names.end());
        EXPECT_EQ(files, s.Files) << static_cast<int>(s.Sort);
        EXPECT_TRUE(e[0].Folder && e[1].Folder && e[2].Folder) << "folders stay first";
    }
}

TEST_F(FileChooserTest, PathBoxCompletesToTheSharedStart) {
    std::string root = Root.string();
    struct {
        std::string Typed;
        std::string Done;
    } cases[] = {
        {root + "/Be", root + "/Beta/"},
        {root + "/al", root + "/al"}, // "album" and "alpha" share nothing more
        {root + "/alp", root + "/alpha/"},
        {"not", "notes.txt"}, // relative to the folder shown
        {root + "/zzz", root + "/zzz"},
        {"/nowhere/at/all", "/nowhere/at/all"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompleteChooserPath(c.Typed, root), c.Done) << c.Typed;
}
