#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <memory>
#include <unistd.h>

#include "NetTestServer.h"
#include "network/HttpThreadPool.h"
#include "rtl/Streams.h"
#include "rtl/Threads.h"
#include "tests/common/EventWait.h"

namespace {

// Services the interface thread until Done holds or a generous bound passes.
template <class F> bool PumpUntil(F Done, int BoundMs = kEventWaitSeconds * 1000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(BoundMs);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        CheckSynchronize(5);
    }
    return true;
}

const std::string kXml = "<?xml version=\"1.0\"?><Update ExeUrl=\"x\"><WhatNews/></Update>";

std::string XmlAnswer(const std::string& Body, bool Keep = true) {
    std::vector<std::string> h = {"Content-Length: " + std::to_string(Body.size())};
    if (Keep) {
        h.push_back("Connection: Keep-Alive");
        h.push_back("Keep-Alive: timeout=5");
    }
    return HttpResponse(200, "OK", h, Body);
}

// Answers every request on a connection with Answer while the connection lasts.
TTestServer::TScript ServingScript(std::string Answer, std::shared_ptr<std::atomic<bool>> Gate = nullptr) {
    return [Answer, Gate](TTestConn& c, int) {
        for (;;) {
            std::string req;
            if (!c.ReadRequest(req, 5000)) return;
            c.Server->Record(req);
            while (Gate && !Gate->load())
                usleep(1000);
            if (!c.Send(Answer)) return;
        }
    };
}

TTestServer Serving(std::string Answer, std::shared_ptr<std::atomic<bool>> Gate = nullptr) {
    return TTestServer(ServingScript(std::move(Answer), std::move(Gate)));
}

struct TCatcher : TObject {
    std::vector<int> Results;
    std::vector<bool> OnMainThread;
    std::vector<std::string> Roots;
    int Retries = 0;
    int ProgressCalls = 0;
    bool ProgressOffMain = false;
    void XmlDone(THttpGetXMLTask*, uint8_t Result, xmlDocPtr Doc) {
        Results.push_back(Result);
        OnMainThread.push_back(IsMainThread());
        xmlNodePtr root = Doc ? xmlDocGetRootElement(Doc) : nullptr;
        Roots.push_back(root ? reinterpret_cast<const char*>(root->name) : "");
    }
    void FileDone(THttpGetFileTask*, uint8_t Result, const std::string&) {
        Results.push_back(Result);
        OnMainThread.push_back(IsMainThread());
    }
    void Retry(THttpTask*, uint8_t& Answer) {
        EXPECT_TRUE(IsMainThread());
        if (Retries++ == 0) Answer = 2;
    }
    void Progress(TObject*, int64_t, int64_t) {
        ++ProgressCalls;
        if (!IsMainThread()) ProgressOffMain = true;
    }
};

THttpGetXMLTask* XmlTask(const std::string& Url, TCatcher& C) {
    auto* t = new THttpGetXMLTask(Url, "", nullptr, nullptr, nullptr);
    t->OnDone = MakeEvent<&TCatcher::XmlDone>(&C);
    return t;
}

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMainThread();
        Pool = std::make_unique<THttpThreadPool>();
        Pool->IdleLimit = 200;
        Pool->ClientTimeout = 2000;
    }
    void TearDown() override {
        Pool.reset();
        while (CheckSynchronize(0)) {
        }
    }
    std::unique_ptr<THttpThreadPool> Pool;
};

} // namespace

TEST_F(PoolTest, TwoTasksForOneHostShareAWorkerAndAConnection) {
    TTestServer s = Serving(XmlAnswer(kXml));
    TCatcher c;
    Pool->AddTask(XmlTask(s.Url("/a"), c), TWake::Wake);
    Pool->AddTask(XmlTask(s.Url("/b"), c), TWake::Wake);
    EXPECT_EQ(Pool->WorkerCount(), 1);
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 2; }));
    EXPECT_EQ(c.Results, (std::vector<int>{1, 1}));
    EXPECT_EQ(c.OnMainThread, (std::vector<bool>{true, true}));
    EXPECT_EQ(c.Roots[0], "Update");
    EXPECT_EQ(s.Connections(), 1);
}

TEST_F(PoolTest, EleventhDestinationWaitsInTheSharedQueue) {
    auto gate = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::unique_ptr<TTestServer>> servers;
    for (int i = 0; i < 11; ++i)
        servers.push_back(std::make_unique<TTestServer>(ServingScript(XmlAnswer(kXml, false), gate)));
    TCatcher c;
    for (auto& s : servers)
        Pool->AddTask(XmlTask(s->Url("/"), c), TWake::Wake);
    EXPECT_EQ(Pool->WorkerCount(), 10);
    EXPECT_FALSE(Pool->SharedQueueEmpty());
    *gate = true;
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 11; }));
    EXPECT_EQ(c.Results, std::vector<int>(11, 1));
    EXPECT_TRUE(Pool->SharedQueueEmpty());
}

TEST_F(PoolTest, CancelByObjectDropsQueuedAndRunningTasks) {
    auto gate = std::make_shared<std::atomic<bool>>(false);
    TTestServer s = Serving(XmlAnswer(kXml), gate);
    TCatcher cancelled, kept;
    Pool->AddTask(XmlTask(s.Url("/1"), cancelled), TWake::Wake);
    Pool->AddTask(XmlTask(s.Url("/2"), cancelled), TWake::Wake);
    Pool->AddTask(XmlTask(s.Url("/3"), kept), TWake::Wake);
    ASSERT_TRUE(PumpUntil([&] { return s.Requests().size() == 1; }));
    EXPECT_TRUE(Pool->CancelTasksOf(&cancelled));
    *gate = true;
    ASSERT_TRUE(PumpUntil([&] { return kept.Results.size() == 1; }));
    EXPECT_EQ(kept.Results[0], 1);
    EXPECT_TRUE(cancelled.Results.empty());
    EXPECT_FALSE(Pool->CancelTasks(TMethod{}));
}

TEST_F(PoolTest, RetryAnsweredTwoRunsTheRequestAgain) {
    TTestServer s = Serving(XmlAnswer(kXml));
    TCatcher c;
    auto* t = XmlTask(s.Url("/r"), c);
    t->OnRetry = MakeEvent<&TCatcher::Retry>(&c);
    Pool->AddTask(t, TWake::Wake);
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 1; }));
    EXPECT_EQ(c.Results[0], 1);
    EXPECT_EQ(c.Retries, 2);
    EXPECT_EQ(s.Requests().size(), 2u);
}

TEST_F(PoolTest, SilenceAndBadXmlBothFailAnXmlFetchAndTheStateIsPerTask) {
    Pool->ClientTimeout = 100;
    TTestServer silent([](TTestConn& c, int) { c.WaitClosed(3000); });
    TTestServer bad = Serving(XmlAnswer("<a><b></a>", false));
    TTestServer good = Serving(XmlAnswer(kXml));
    TCatcher c;
    Pool->AddTask(XmlTask(silent.Url("/"), c), TWake::Wake);
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 1 && Pool->IdleWorkerCount() == 1; }));
    // The same worker (now idle, unconnected) takes the next destinations.
    Pool->AddTask(XmlTask(bad.Url("/"), c), TWake::Wake);
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 2 && Pool->IdleWorkerCount() == 1; }));
    Pool->AddTask(XmlTask(good.Url("/"), c), TWake::Wake);
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 3; }));
    // A timed-out XML fetch has no document: it reports a failure like a bad answer.
    EXPECT_EQ(c.Results, (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(Pool->WorkerCount(), 1);
}

TEST_F(PoolTest, XmlNeverReachesTheNetworkNorExpandsEntities) {
    TTestServer outside = Serving(XmlAnswer("<x/>"));
    std::string doc =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"" + outside.Url("/e") + "\">]><r>&e;</r>";
    TTestServer s = Serving(XmlAnswer(doc));
    TCatcher c;
    Pool->AddTask(XmlTask(s.Url("/"), c), TWake::Wake);
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 1; }));
    EXPECT_EQ(outside.Connections(), 0);
}

TEST_F(PoolTest, IdleWorkerEndsAndANewOneStarts) {
    Pool->IdleLimit = 50;
    TTestServer s = Serving(XmlAnswer(kXml, false));
    TCatcher c;
    Pool->AddTask(XmlTask(s.Url("/"), c), TWake::Wake);
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 1 && Pool->WorkerCount() == 0; }));
    Pool->AddTask(XmlTask(s.Url("/"), c), TWake::Wake);
    EXPECT_EQ(Pool->WorkerCount(), 1);
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 2; }));
}

TEST_F(PoolTest, FileDownloadWithProgressOnTheInterfaceThread) {
    std::string body(100000, 'z');
    TTestServer s = Serving(XmlAnswer(body));
    char dir[] = "/tmp/vcpoolXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/setup.bin";
    TCatcher c;
    auto* t = new THttpGetFileTask(s.Url("/f"), "", nullptr, MakeEvent<&TCatcher::Progress>(&c), nullptr);
    t->OnDone = MakeEvent<&TCatcher::FileDone>(&c);
    t->FileName = file;
    Pool->AddTask(t, TWake::Wake);
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 1; }));
    while (CheckSynchronize(0)) {
    }
    EXPECT_EQ(c.Results[0], 1);
    EXPECT_GT(c.ProgressCalls, 0);
    EXPECT_FALSE(c.ProgressOffMain);
    FILE* f = fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    fseek(f, 0, SEEK_END);
    EXPECT_EQ(ftell(f), 100000);
    fclose(f);
    unlink(file.c_str());
    rmdir(dir);
}

TEST_F(PoolTest, FacadeUsesTheProcessPool) {
    TTestServer s = Serving(XmlAnswer(kXml));
    TCatcher c;
    HttpThreadPool().IdleLimit = 100;
    EXPECT_TRUE(THttpGet::GetXML(s.Url("/"), "", MakeEvent<&TCatcher::XmlDone>(&c)));
    ASSERT_TRUE(PumpUntil([&] { return c.Results.size() == 1; }));
    EXPECT_EQ(c.Results[0], 1);
    THttpGet::Cancel(&c);
    FreeHttpThreadPool();
}
