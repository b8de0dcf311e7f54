#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include "../platform/rtl/TestFiles.h"
#include "NetTestServer.h"
#include "network/HttpThreadPool.h"
#include "network/LiveUpdateMgr.h"
#include "network/SSLClient.h"
#include "rtl/Threads.h"
#include "tests/common/EventWait.h"
#include "tests/common/LocalHttpsServer.h"

namespace {

template <class F> bool PumpUntil(F Done, int BoundMs = kEventWaitSeconds * 1000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(BoundMs);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        CheckSynchronize(5);
    }
    return true;
}

std::string Answer(const std::string& Body) {
    return HttpResponse(200, "OK", {"Content-Length: " + std::to_string(Body.size()), "Connection: close"},
                        Body);
}

// Answers each path from a table (404 for the rest), one request per connection.
TTestServer Paths(std::map<std::string, std::string> Bodies,
                  std::shared_ptr<std::atomic<bool>> Gate = nullptr) {
    return TTestServer([Bodies, Gate](TTestConn& c, int) {
        std::string req;
        if (!c.ReadRequest(req, 5000)) return;
        c.Server->Record(req);
        while (Gate && !Gate->load())
            usleep(1000);
        std::string path = req.substr(4, req.find(' ', 4) - 4);
        auto it = Bodies.find(path);
        c.Send(it != Bodies.end()
                   ? Answer(it->second)
                   : HttpResponse(404, "Not Found", {"Content-Length: 0", "Connection: close"}, ""));
    });
}

struct TCatcher : TObject {
    std::vector<int> Results;
    std::vector<std::string> ExeUrls, Files;
    void CheckDone(TObject*, uint8_t Result, TUpdateResponse* Response) {
        Results.push_back(Result);
        ExeUrls.push_back(Response->ExeUrl);
    }
    void DownloadDone(TObject*, uint8_t Result, const std::string& FileName) {
        Results.push_back(Result);
        Files.push_back(FileName);
    }
};

xmlDocPtr Parse(const std::string& Xml) {
    return xmlReadMemory(Xml.data(), static_cast<int>(Xml.size()), nullptr, nullptr, XML_PARSE_NONET);
}

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMainThread();
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        SetSSLLibraryPath(std::string(VC_PROGRAM_DIR) + "/SSL.so");
    }
    void TearDown() override {
        WindDown();
        ::unsetenv("TMPDIR");
        SetSSLExtraCAFile("");
    }
    // Every transfer ends and what it handed to this thread has run.
    static void WindDown() {
        FreeHttpThreadPool();
        while (CheckSynchronize(0)) {
        }
    }
    // Installers come only over https: a server of the test's own CA.
    TLocalHttpsServer& Https() {
        if (!FHttps) {
            FHttps = std::make_unique<TLocalHttpsServer>(Tmp / "https");
            SetSSLExtraCAFile(FHttps->CAFile());
        }
        return *FHttps;
    }
    std::unique_ptr<TLocalHttpsServer> FHttps;
    std::string Folder() const { return TLiveUpdateMgr::DownloadFolder(); }
    std::vector<std::string> FolderFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Folder()))
            names.push_back(e.path().filename().string());
        return names;
    }
    TTestFolder Tmp{"vc-update"};
};

const std::string Installer = std::string(3000, 'I') + "the installer";

std::string AnswerFor(const std::string& ExeUrl, const std::string& Digest) {
    return "<?xml version=\"1.0\"?><Update ExeUrl=\"" + ExeUrl + "\" ExeSha256=\"" + Digest +
           "\"><WhatNews><V Version=\"2.1\" Text=\"Faster\"/></WhatNews></Update>";
}

std::string Sha256Of(const std::string& Text, const TTestFolder& Dir) {
    WriteWholeFile(Dir / "digest-input", Text);
    return FileSha256(Dir / "digest-input");
}

} // namespace

TEST(UpdateResponse, VersionsNotesAndEscapes) {
    xmlDocPtr doc =
        Parse("<?xml version=\"1.0\"?><Answer ExeUrl=\"https://h/s.exe\"><!-- c -->"
              "<WhatNews>text<Item Version=\"2.1\" Text=\"Fast &lt;x&gt; &amp; y&#13;&#10;&#10;Small\"/>"
              "<!-- skipped --><Other Version=\"2.0\"/></WhatNews>"
              "<WhatNews><Ignored Version=\"9\"/></WhatNews></Answer>");
    ASSERT_NE(doc, nullptr);
    TUpdateResponse r;
    r.LoadFromXML(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    EXPECT_EQ(r.ExeUrl, "https://h/s.exe");
    ASSERT_EQ(r.Versions.Count(), 2);
    EXPECT_EQ(r.GetLatestVersion(), "2.1");
    EXPECT_EQ(r.Versions.GetItem(1)->Text, "");
    EXPECT_EQ(r.GetWhatsNewHtml(), "<b>Version: 2.1</b>\r\n<b><br>What's new:<br></b>\r\n"
                                   "<ul><li>Fast &lt;x&gt; &amp; y</li><li>Small</li></ul>"
                                   "<b>Version: 2.0</b>\r\n<b><br>What's new:<br></b>\r\n<ul></ul>");
    int seen = 0;
    for (auto e = r.Versions.GetEnumerator(); e.MoveNext();)
        seen += e.GetCurrent() != nullptr;
    EXPECT_EQ(seen, 2);

    r.LoadFromXML(nullptr); // no root: unchanged
    EXPECT_EQ(r.Versions.Count(), 2);
    doc = Parse("<Answer/>");
    r.LoadFromXML(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    EXPECT_EQ(r.ExeUrl, "");
    EXPECT_EQ(r.GetLatestVersion(), "");
    EXPECT_EQ(r.GetWhatsNewHtml(), "");
}

TEST(UpdateResponse, InstallerFileNames) {
    EXPECT_EQ(TLiveUpdateMgr::InstallerFileName("https://h/x/setup.exe?token=1#a"), "setup.exe");
    EXPECT_EQ(TLiveUpdateMgr::InstallerFileName("https://h/"), "update-setup");
    EXPECT_EQ(TLiveUpdateMgr::InstallerFileName("https://h/.."), "update-setup..");
    EXPECT_EQ(TLiveUpdateMgr::InstallerFileName("C:\\a\\b.exe"), "b.exe");
}

TEST_F(UpdateTest, NewerVersionNoneAndMalformedAnswers) {
    TTestServer s =
        Paths({{"/new", "<?xml version=\"1.0\"?><U ExeUrl=\"https://h/setup.exe\"><WhatNews>"
                        "<V Version=\"2.1\" Text=\"a\"/></WhatNews></U>"},
               {"/none", "<?xml version=\"1.0\"?><U><WhatNews/></U>"},
               {"/bad", "<?xml version=\"1.0\"?><U ExeUrl=\"x\"><WhatNews>"},
               {"/noversion", "<U ExeUrl=\"https://h/setup.exe\"><WhatNews><V Text=\"a\"/></WhatNews></U>"},
               {"/huge", "<U ExeUrl=\"x\">" + std::string(17 << 20, ' ') + "<WhatNews/></U>"}});
    TCatcher c;
    TLiveUpdateMgr m;
    EXPECT_TRUE(m.CheckUpdate(s.Url("/new"), MakeEvent<&TCatcher::CheckDone>(&c)));
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 1; }));
    EXPECT_EQ(c.Results[0], 1);
    EXPECT_EQ(c.ExeUrls[0], "https://h/setup.exe");
    EXPECT_EQ(m.Response()->GetLatestVersion(), "2.1");

    m.CheckUpdate(s.Url("/none"), MakeEvent<&TCatcher::CheckDone>(&c));
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 2; }));
    EXPECT_EQ(c.Results[1], 1);
    EXPECT_EQ(c.ExeUrls[1], "");

    m.CheckUpdate(s.Url("/new"), MakeEvent<&TCatcher::CheckDone>(&c));
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 3; }));
    m.CheckUpdate(s.Url("/bad"), MakeEvent<&TCatcher::CheckDone>(&c));
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 4; }));
    EXPECT_EQ(c.Results[3], 2);
    EXPECT_EQ(c.ExeUrls[3], ""); // the earlier answer is gone
    EXPECT_EQ(m.Response()->Versions.Count(), 0);

    // Failures: no answer, an installer without a version, an answer past the size cap.
    // Each says why, for the update window.
    const std::pair<const char*, const char*> failing[] = {
        {"/missing", "404"}, {"/noversion", "no version"}, {"/huge", "passes the cap"}};
    for (const auto& [path, says] : failing) {
        size_t before = c.Results.size();
        m.CheckUpdate(s.Url(path), MakeEvent<&TCatcher::CheckDone>(&c));
        ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == before + 1; })) << path;
        EXPECT_EQ(c.Results.back(), 2) << path;
        EXPECT_EQ(c.ExeUrls.back(), "") << path;
        EXPECT_NE(m.LastError().find(says), std::string::npos) << path << ": " << m.LastError();
    }
}

TEST_F(UpdateTest, ASecondCheckCancelsTheFirst) {
    auto gate = std::make_shared<std::atomic<bool>>(false);
    TTestServer slow =
        Paths({{"/u", "<U ExeUrl=\"https://h/first\"><WhatNews><V Version=\"2\"/></WhatNews></U>"}}, gate);
    TTestServer fast =
        Paths({{"/u", "<U ExeUrl=\"https://h/second\"><WhatNews><V Version=\"2\"/></WhatNews></U>"}});
    TCatcher c;
    TLiveUpdateMgr m;
    m.CheckUpdate(slow.Url("/u"), MakeEvent<&TCatcher::CheckDone>(&c));
    ASSERT_TRUE(PumpUntil([&] { return slow.Requests().size() == 1; }));
    m.CheckUpdate(fast.Url("/u"), MakeEvent<&TCatcher::CheckDone>(&c));
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 1; }));
    *gate = true;
    PumpUntil([] { return false; }, 200);
    ASSERT_EQ(c.Results.size(), 1u);
    EXPECT_EQ(c.ExeUrls[0], "https://h/second");
}

TEST_F(UpdateTest, DownloadIsVerifiedAndReplacesAnOlderFile) {
    ASSERT_TRUE(Https().Ok());
    Https().Serve("/setup.exe", Installer);
    TTestServer answer = Paths({{"/u", AnswerFor(Https().Url("/setup.exe"), Sha256Of(Installer, Tmp))}});
    TCatcher c;
    TLiveUpdateMgr m;
    m.CheckUpdate(answer.Url("/u"), MakeEvent<&TCatcher::CheckDone>(&c));
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 1; }));
    ASSERT_EQ(c.Results[0], 1);
    ASSERT_FALSE(Folder().empty());
    WriteWholeFile(Folder() + "setup.exe", "old installer");
    EXPECT_TRUE(m.DownloadUpdate(MakeEvent<&TCatcher::DownloadDone>(&c), nullptr));
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 2; }));
    EXPECT_EQ(c.Results[1], 1);
    EXPECT_EQ(c.Files[0], Folder() + "setup.exe");
    EXPECT_EQ(ReadWholeFile(c.Files[0]), Installer);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"setup.exe"});
}

TEST_F(UpdateTest, RefusedDownloadsLeaveNothing) {
    ASSERT_TRUE(Https().Ok());
    Https().Serve("/setup.exe", Installer);
    struct {
        const char* Why;
        std::string Digest;
        int64_t Limit;
        const char* Says;
    } cases[] = {
        {"digest mismatch", Sha256Of(Installer + "x", Tmp), TLiveUpdateMgr::DefaultMaxInstallerSize,
         "SHA-256 differs"},
        {"no digest", "", TLiveUpdateMgr::DefaultMaxInstallerSize, "no SHA-256"},
        {"not a digest", std::string(64, 'z'), TLiveUpdateMgr::DefaultMaxInstallerSize, "no SHA-256"},
        {"too large", Sha256Of(Installer, Tmp), 1000, "larger than 1000 bytes"}};
    for (const auto& k : cases) {
        TTestServer answer = Paths({{"/u", AnswerFor(Https().Url("/setup.exe"), k.Digest)}});
        TCatcher c;
        TLiveUpdateMgr m;
        m.MaxInstallerSize = k.Limit;
        m.CheckUpdate(answer.Url("/u"), MakeEvent<&TCatcher::CheckDone>(&c));
        ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 1; })) << k.Why;
        WriteWholeFile(Folder() + "setup.exe", "old installer");
        EXPECT_TRUE(m.DownloadUpdate(MakeEvent<&TCatcher::DownloadDone>(&c), nullptr));
        ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 2; })) << k.Why;
        EXPECT_EQ(c.Results[1], 2) << k.Why;
        EXPECT_EQ(c.Files[0], "") << k.Why;
        EXPECT_NE(m.LastError().find(k.Says), std::string::npos) << k.Why << ": " << m.LastError();
        // A transfer stopped for its size winds down without leaving its file.
        WindDown();
        std::vector<std::string> left = FolderFiles();
        EXPECT_TRUE(left.empty()) << k.Why << ": " << left[0];
    }
}

TEST_F(UpdateTest, NoInstallerNoDownload) {
    TLiveUpdateMgr m;
    TCatcher c;
    EXPECT_FALSE(m.DownloadUpdate(MakeEvent<&TCatcher::DownloadDone>(&c), nullptr));
    EXPECT_TRUE(c.Results.empty());
}

TEST_F(UpdateTest, AnInstallerAddressThatIsNotHttpsIsRefused) {
    const std::string digest(64, 'a');
    TTestServer answer = Paths({{"/plain", AnswerFor("http://127.0.0.1:9/setup.exe", digest)},
                                {"/ftp", AnswerFor("ftp://127.0.0.1/setup.exe", digest)},
                                {"/tls", AnswerFor("https://127.0.0.1:9/setup.exe", digest)}});
    TCatcher c;
    TLiveUpdateMgr m;
    const std::pair<const char*, int> cases[] = {{"/plain", 2}, {"/ftp", 2}, {"/tls", 1}};
    for (const auto& [path, result] : cases) {
        size_t before = c.Results.size();
        m.CheckUpdate(answer.Url(path), MakeEvent<&TCatcher::CheckDone>(&c));
        ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == before + 1; })) << path;
        EXPECT_EQ(c.Results.back(), result) << path;
        if (result == 2) {
            EXPECT_EQ(c.ExeUrls.back(), "") << path;
            EXPECT_NE(m.LastError().find("not https"), std::string::npos) << m.LastError();
        }
    }
}

TEST_F(UpdateTest, ACancelledDownloadLeavesNothing) {
    ASSERT_TRUE(Https().Ok());
    const std::string big(8 << 20, 'B');
    Https().Serve("/setup.exe", big);
    TTestServer answer = Paths({{"/u", AnswerFor(Https().Url("/setup.exe"), Sha256Of(big, Tmp))}});
    TCatcher c;
    {
        TLiveUpdateMgr m;
        m.CheckUpdate(answer.Url("/u"), MakeEvent<&TCatcher::CheckDone>(&c));
        ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 1; }));
        ASSERT_EQ(c.Results[0], 1);
        EXPECT_TRUE(m.DownloadUpdate(MakeEvent<&TCatcher::DownloadDone>(&c), nullptr));
        m.Cancel();
    }
    WindDown();
    EXPECT_EQ(c.Results.size(), 1u) << "a cancelled download reports nothing";
    EXPECT_TRUE(FolderFiles().empty()) << FolderFiles()[0];
}
