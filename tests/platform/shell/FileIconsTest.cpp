// The desktop's icon of a file from a small made-up MIME database and icon theme.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../rtl/TestFiles.h"
#include "shell/FileIcons.h"

namespace {
// The XDG data folders point at a test folder for one test.
class FileIconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"XDG_DATA_HOME", "XDG_DATA_DIRS"})
            if (const char* old = std::getenv(v)) Saved.emplace_back(v, old);
        setenv("XDG_DATA_HOME", (Dir.Path() + "/home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (Dir.Path() + "/system").c_str(), 1);
        std::filesystem::create_directories(Dir.Path() + "/system/mime");
        WriteWholeFile(Dir.Path() + "/system/mime/globs2", "# generated\n"
                                                           "80:application/x-special:special*.bin\n"
                                                           "50:video/mp4:*.mp4\n"
                                                           "50:video/x-matroska:*.mkv\n"
                                                           "50:image/png:*.png\n"
                                                           "50:application/x-compressed-tar:*.tar.gz\n"
                                                           "50:application/gzip:*.gz\n"
                                                           "50:text/x-makefile:Makefile:cs\n");
        WriteWholeFile(Dir.Path() + "/system/mime/generic-icons", "image/png:image-x-generic\n");
        for (const char* icon : {"16x16/mimetypes/video-x-generic", "48x48/mimetypes/video-x-generic",
                                 "256x256/mimetypes/video-x-generic", "32x32/mimetypes/image-x-generic",
                                 "32x32/mimetypes/application-x-generic", "32x32/places/folder"})
            Icon(std::string("/system/icons/hicolor/") + icon);
        Icon("/home/icons/Adwaita/32x32/mimetypes/video-x-matroska");
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
        for (auto& [name, value] : Saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    void Icon(const std::string& Rel) {
        std::string p = Dir.Path() + Rel + ".png";
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        WriteWholeFile(p, "png");
    }
    std::string Rel(const std::string& Path) { return Path.empty() ? "" : Path.substr(Dir.Path().size()); }
    TTestFolder Dir{"vc-icons"};
    std::vector<std::pair<std::string, std::string>> Saved;
};
} // namespace

TEST_F(FileIconsTest, TypesByName) {
    struct {
        const char* Name;
        const char* Type;
    } cases[] = {{"/videos/Clip.MP4", "video/mp4"},
                 {"a.tar.gz", "application/x-compressed-tar"},
                 {"b.gz", "application/gzip"},
                 {"special-7.bin", "application/x-special"},
                 {"Makefile", "text/x-makefile"},
                 {"makefile", ""},
                 {"notes", ""}};
    for (auto& c : cases)
        EXPECT_EQ(shell::MimeTypeOf(c.Name), c.Type) << c.Name;
    EXPECT_EQ(shell::MimeTypeOf(Dir.Path()), "inode/directory");
}

TEST_F(FileIconsTest, IconsByTypeGenericIconAndSize) {
    struct {
        const char* Name;
        int Size;
        const char* Icon;
    } cases[] = {
        {"x.mkv", 16, "/home/icons/Adwaita/32x32/mimetypes/video-x-matroska.png"}, // the type's own first
        {"x.mp4", 16, "/system/icons/hicolor/16x16/mimetypes/video-x-generic.png"},
        {"x.mp4", 40, "/system/icons/hicolor/48x48/mimetypes/video-x-generic.png"}, // larger before smaller
        {"x.mp4", 1000, "/system/icons/hicolor/256x256/mimetypes/video-x-generic.png"},
        {"x.png", 16, "/system/icons/hicolor/32x32/mimetypes/image-x-generic.png"}, // generic-icons
        {"x.unknown", 16, "/system/icons/hicolor/32x32/mimetypes/application-x-generic.png"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Rel(shell::FileIconPath(c.Name, c.Size)), c.Icon) << c.Name << " at " << c.Size;
    EXPECT_EQ(Rel(shell::FileIconPath(Dir.Path() + "/home", 32)),
              "/system/icons/hicolor/32x32/places/folder.png");
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_DATA_DIRS", "/nonexistent", 1);
    EXPECT_EQ(shell::FileIconPath("x.mp4", 16), "") << "no theme: no icon";
}
