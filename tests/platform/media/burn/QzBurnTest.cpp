#include "QzBurn.h"
#include "DVDReader.h"
#include "DvdFixture.h"
#include "rtl/OwnTempFile.h"
#include "rtl/SysUtils.h"
#include "tests/platform/rtl/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace dvdtest;

namespace {

// What a job told its callback.
struct TRecorder {
    int Progress = 0;
    int Polls = 0;
    int64_t LastTotal = 0, LastDone = 0;
    bool Monotonic = true;
    int CancelAtPoll = -1; // answer -1 at this poll
    static int32_t Callback(int32_t msg, void* user, void* p1, void* p2) {
        auto* r = static_cast<TRecorder*>(user);
        if (msg == qmProgress) {
            int64_t total = *static_cast<int64_t*>(p1), done = *static_cast<int64_t*>(p2);
            if (done < r->LastDone || done > total) r->Monotonic = false;
            r->LastTotal = total;
            r->LastDone = done;
            ++r->Progress;
        } else if (msg == qmPoll) {
            if (r->Polls++ == r->CancelAtPoll) *static_cast<int32_t*>(p1) = -1;
        }
        return 0;
    }
};

int TitleCountOf(const std::string& image) {
    uint32_t h = IFOOpen(Utf8ToUtf16(image).c_str());
    int n = IFOGetTitleCount(h);
    IFOClose(h);
    return n;
}

std::string VolumeOf(const std::string& image) {
    char label[40] = {};
    return QzBurn_GetImageVolumeName(image.c_str(), label, sizeof label) == qbOK ? label : "<none>";
}

class QzBurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The part files' register, the library's and this program's, in a folder of the test's.
        static const std::string state = NewTempFolder("state");
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        if (!DvdFixture().Ok) GTEST_FAIL() << DvdFixture().Error;
    }
};

} // namespace

TEST_F(QzBurnTest, TreeToImageGivesAnImageTheReaderOpens) {
    std::string image = NewTempFolder("img") + "/out.iso";
    TRecorder rec;
    ASSERT_EQ(QzBurn_FromTreeToImage(DvdFixture().Root.c_str(), image.c_str(), "Holiday",
                                     &TRecorder::Callback, &rec),
              qbOK);
    EXPECT_EQ(TitleCountOf(image), static_cast<int>(DvdFixture().Titles.size()));
    EXPECT_GT(rec.Progress, 0);
    EXPECT_GT(rec.Polls, 0);
    EXPECT_TRUE(rec.Monotonic);
    EXPECT_EQ(rec.LastDone, rec.LastTotal);
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(image)), rec.LastTotal);
    EXPECT_EQ(FolderNames(fs::path(image).parent_path()), std::vector<std::string>{"out.iso"});
}

TEST_F(QzBurnTest, VolumeLabelsAreMadeValidForIso9660) {
    struct Case {
        const char* Label;
        const char* Want;
    } cases[] = {
        {"MyDVD", "MYDVD"},
        {"My dvd: été 2026", "MY_DVD_T_2026"},
        {"", "DVD"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
        {"-o /tmp/x", "_O_TMPX"},
    };
    std::string dir = NewTempFolder("labels");
    int i = 0;
    for (const auto& c : cases) {
        std::string image = dir + "/l" + std::to_string(i++) + ".iso";
        ASSERT_EQ(QzBurn_FromTreeToImage(DvdFixture().Root.c_str(), image.c_str(), c.Label, nullptr, nullptr),
                  qbOK)
            << c.Label;
        EXPECT_EQ(VolumeOf(image), c.Want) << c.Label;
    }
}

// The UDF file system (what players and desktops show) keeps the label as given.
TEST_F(QzBurnTest, UdfKeepsTheWholeLabel) {
    std::string dir = NewTempFolder("udf");
    std::string image = dir + "/u.iso", disc = dir + "/d.img";
    ASSERT_EQ(
        QzBurn_FromTreeToImage(DvdFixture().Root.c_str(), image.c_str(), "Summer 2026", nullptr, nullptr),
        qbOK);
    ASSERT_EQ(QzBurn_FromTreeToDisc(DvdFixture().Root.c_str(), ("stdio:" + disc).c_str(), "Summer 2026",
                                    nullptr, nullptr),
              qbOK);
    for (const auto& file : {image, disc}) {
        EXPECT_EQ(Utf16ToUtf8(ISOGetISOVolumeName(Utf8ToUtf16(file).c_str())), "Summer 2026") << file;
        EXPECT_EQ(VolumeOf(file), "SUMMER_2026") << file;
    }
}

TEST_F(QzBurnTest, CancelledImageLeavesNothingBehind) {
    std::string image = NewTempFolder("cancel") + "/out.iso";
    TRecorder rec;
    rec.CancelAtPoll = 0;
    EXPECT_EQ(
        QzBurn_FromTreeToImage(DvdFixture().Root.c_str(), image.c_str(), "X", &TRecorder::Callback, &rec),
        qbCancelled);
    EXPECT_TRUE(fs::is_empty(fs::path(image).parent_path()));
}

TEST_F(QzBurnTest, BadArgumentsFailWithoutOutput) {
    std::string dir = NewTempFolder("badargs");
    std::string image = dir + "/out.iso";
    EXPECT_EQ(QzBurn_FromTreeToImage("/nonexistent/folder", image.c_str(), "X", nullptr, nullptr),
              qbBadArgument);
    EXPECT_EQ(QzBurn_FromTreeToImage(nullptr, image.c_str(), "X", nullptr, nullptr), qbBadArgument);
    EXPECT_EQ(QzBurn_FromTreeToImage(DvdFixture().Root.c_str(), nullptr, "X", nullptr, nullptr),
              qbBadArgument);
    EXPECT_EQ(QzBurn_FromTreeToImage(DvdFixture().Root.c_str(), (dir + "/no/such/dir/x.iso").c_str(), "X",
                                     nullptr, nullptr),
              qbImageFailed);
    EXPECT_FALSE(fs::exists(image));
    EXPECT_EQ(QzBurn_GetDeviceInformation(nullptr, nullptr), qbBadArgument);
    TQzBurnDeviceInfo info{};
    EXPECT_EQ(QzBurn_GetDeviceInformation("/dev/nonexistent-drive", &info), qbNoDrive);
    EXPECT_EQ(QzBurn_Eject("/dev/nonexistent-drive"), qbNoDrive);
}

TEST_F(QzBurnTest, StdioDriveTakesTheTreeWithProgress) {
    std::string target = NewTempFolder("stdio") + "/disc.img";
    std::string drive = "stdio:" + target;

    TQzBurnDeviceInfo dev{};
    ASSERT_EQ(QzBurn_GetDeviceInformation(drive.c_str(), &dev), qbOK);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&dev);
    bool writes = false;
    for (int at : {106, 107, 108, 109, 113, 114, 115})
        writes = writes || b[at];
    EXPECT_TRUE(writes);
    EXPECT_LT(std::strlen(dev.Vendor), 32u);

    TQzBurnDiscInfo disc{};
    ASSERT_EQ(QzBurn_GetDiscInformation(drive.c_str(), &disc), qbOK);
    EXPECT_EQ(disc.HasData, 0);
    TQzBurnDiscSpace space{};
    ASSERT_EQ(QzBurn_GetDiscSpace(drive.c_str(), &space), qbOK);
    EXPECT_GT(space.Free, 0);

    TRecorder rec;
    ASSERT_EQ(
        QzBurn_FromTreeToDisc(DvdFixture().Root.c_str(), drive.c_str(), "Burnt", &TRecorder::Callback, &rec),
        qbOK);
    EXPECT_GT(rec.Progress, 0);
    EXPECT_TRUE(rec.Monotonic);
    EXPECT_EQ(rec.LastDone, rec.LastTotal);
    EXPECT_EQ(TitleCountOf(target), static_cast<int>(DvdFixture().Titles.size()));
    EXPECT_EQ(VolumeOf(target), "BURNT");
}

TEST_F(QzBurnTest, StdioBurnHonoursCancel) {
    std::string target = NewTempFolder("stdiocancel") + "/disc.img";
    std::string drive = "stdio:" + target;
    TRecorder rec;
    rec.CancelAtPoll = 0;
    EXPECT_EQ(
        QzBurn_FromTreeToDisc(DvdFixture().Root.c_str(), drive.c_str(), "X", &TRecorder::Callback, &rec),
        qbCancelled);
    EXPECT_FALSE(fs::exists(target)) << "a target made by the cancelled job is removed";
}

TEST_F(QzBurnTest, ImageToStdioDrive) {
    const std::string& image = DvdFixtureImage();
    ASSERT_FALSE(image.empty());
    std::string target = NewTempFolder("imgdisc") + "/disc.img";
    TRecorder rec;
    ASSERT_EQ(QzBurn_FromImageToDisc(image.c_str(), ("stdio:" + target).c_str(), &TRecorder::Callback, &rec),
              qbOK);
    EXPECT_EQ(TitleCountOf(target), static_cast<int>(DvdFixture().Titles.size()));
}

// Overwritable media read as blank to libburn: what they hold is told by the file system at
// their start, and erasing clears it. Bytes that are no file system are no data.
TEST_F(QzBurnTest, APseudoDiscWithAFileSystemHoldsDataUntilErased) {
    const std::string& image = DvdFixtureImage();
    ASSERT_FALSE(image.empty());
    const std::string folder = NewTempFolder("rewrite");
    const std::string target = folder + "/disc.img", drive = "stdio:" + target;
    TRecorder rec;
    ASSERT_EQ(QzBurn_FromImageToDisc(image.c_str(), drive.c_str(), &TRecorder::Callback, &rec), qbOK);

    TQzBurnDiscInfo disc{};
    ASSERT_EQ(QzBurn_GetDiscInformation(drive.c_str(), &disc), qbOK);
    EXPECT_EQ(disc.HasData, 1);
    EXPECT_EQ(disc.Erasable, 1);
    EXPECT_EQ(disc.Blank, 0);

    ASSERT_EQ(QzBurn_Erase(drive.c_str()), qbOK);
    ASSERT_EQ(QzBurn_GetDiscInformation(drive.c_str(), &disc), qbOK);
    EXPECT_EQ(disc.HasData, 0);
    EXPECT_EQ(VolumeOf(target), "<none>");
    ASSERT_EQ(QzBurn_FromImageToDisc(image.c_str(), drive.c_str(), &TRecorder::Callback, &rec), qbOK);
    EXPECT_EQ(TitleCountOf(target), static_cast<int>(DvdFixture().Titles.size()));

    const std::string noise = folder + "/noise.img";
    std::ofstream(noise) << std::string(256 * 1024, 'x');
    ASSERT_EQ(QzBurn_GetDiscInformation(("stdio:" + noise).c_str(), &disc), qbOK);
    EXPECT_EQ(disc.HasData, 0);
}

// An image that does not fit the disk of its folder is told as such, and leaves nothing. The
// child's file size limit stands in for the full disk.
TEST_F(QzBurnTest, AnImageWithoutRoomSaysSo) {
    const std::string folder = NewTempFolder("noroom");
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            64 * 1024, 64 * 1024
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        TRecorder rec;
        _exit(QzBurn_FromTreeToImage(DvdFixture().Root.c_str(), (folder + "/x.iso").c_str(), "X",
                                     &TRecorder::Callback, &rec));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), qbNoSpace);
    EXPECT_TRUE(fs::is_empty(folder));
}

namespace {
// The children of Parent that run Program: from the kernel's list of its main thread's children
// where it keeps one (cheap enough to look again at once), else from the whole process table.
std::vector<pid_t> ChildrenRunning(pid_t Parent, const std::string& Program) {
    std::vector<pid_t> found;
    const std::string self = "/proc/" + std::to_string(Parent);
    if (std::ifstream kids(self + "/task/" + std::to_string(Parent) + "/children"); kids) {
        for (pid_t pid = 0; kids >> pid;) {
            std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
            std::string comm;
            if (std::getline(in, comm) && comm == Program) found.push_back(pid);
        }
        return found;
    }
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        const std::string comm = stat.substr(stat.find('(') + 1, close - stat.find('(') - 1);
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == Parent &&
            comm == Program)
            found.push_back(std::stoi(name));
    }
    return found;
}

} // namespace

// The program killed while the image tool writes: the tool ends with it instead of writing the
// whole image, and the part file it leaves goes at the next start.
TEST_F(QzBurnTest, AKilledImageRunLeavesNoToolAndItsPartGoesAtTheNextStart) {
    const std::string tree = NewTempFolder("bigtree"), folder = NewTempFolder("killed");
    const int64_t big = int64_t(2) << 30; // sparse: costs the source disk nothing
    { std::ofstream(tree + "/big.bin"); }
    fs::resize_file(tree + "/big.bin", static_cast<uintmax_t>(big));
    // The tool, orphaned by the kill, becomes this process's child: how it ended can be seen.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t run = fork();
    if (run == 0) {
        close(ready[0]);
        struct TSay {
            int Fd;
            static int32_t Callback(int32_t msg, void* user, void*, void*) {
                // The tool runs once the first progress is told.
                if (msg == qmProgress) (void)!write(static_cast<TSay*>(user)->Fd, "x", 1);
                return 0;
            }
        } say{ready[1]};
        QzBurn_FromTreeToImage(tree.c_str(), (folder + "/a.iso").c_str(), "X", &TSay::Callback, &say);
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the image run did not start";
    close(ready[0]);
    // The first progress can come before the forked tool has become the tool (a loaded machine).
    std::vector<pid_t> tools;
    const auto seen = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Looked for without pause: the sooner it is held, the less it writes.
    while ((tools = ChildrenRunning(run, "genisoimage")).empty() && std::chrono::steady_clock::now() < seen)
        sched_yield();
    ASSERT_EQ(tools.size(), 1u);
    // Held where it stands, so that neither a quick disk nor a full one can end it before the kill:
    // only the death of its program may.
    kill(tools[0], SIGSTOP);
    kill(run, SIGKILL);
    waitpid(run, nullptr, 0);
    // The bound is the failure only: the tool ends at once with its parent.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(tools[0], &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        usleep(20000);
    if (ended == 0) kill(tools[0], SIGKILL);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_EQ(ended, tools[0]) << "the image tool writes on after its program was killed";
    // Killed with its program, not ended later by a broken pipe or a finished image.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::vector<std::string> left = FolderNames(folder);
    ASSERT_EQ(left.size(), 1u) << "the part file is there until the next start";
    EXPECT_LT(static_cast<int64_t>(fs::file_size(folder + "/" + left[0])), big) << "the tool stopped";
    EXPECT_EQ(left[0].rfind("a.iso.", 0), 0u) << left[0];
    EXPECT_GE(RemoveOwnTempLeftovers(), 1);
    EXPECT_TRUE(fs::is_empty(folder));
}
