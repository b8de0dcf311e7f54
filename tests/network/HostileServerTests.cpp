// Servers on 127.0.0.1 that try to make the client hold too much or wait for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "NetTestServer.h"
#include "network/Cookies.h"
#include "network/HTTPClient.h"
#include "network/HttpTasks.h"
#include "rtl/Streams.h"

namespace {

std::string Noise(size_t N) {
    std::mt19937 rng(7);
    std::string s(N, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Answers every request with Head and then Piece over and over (up to Limit bytes), counting
// what it sent until the client hung up.
struct TEndlessServer {
    std::atomic<int64_t> Sent{0};
    TTestServer Server;
    TEndlessServer(std::string Head, std::string Piece, int64_t Limit)
        : Server([this, Head, Piece, Limit](TTestConn& c, int) {
              std::string req;
              if (!c.ReadRequest(req) || !c.Send(Head)) return;
              while (Sent < Limit && c.Send(Piece))
                  Sent += static_cast<int64_t>(Piece.size());
          }) {}
};

// Sends Head, then one byte of Tail every 20 ms.
TTestServer DripServer(std::string Head, std::string Tail) {
    return TTestServer([Head, Tail](TTestConn& c, int) {
        std::string req;
        if (!c.ReadRequest(req) || !c.Send(Head)) return;
        for (char ch : Tail) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!c.Send(std::string(1, ch))) return;
        }
    });
}

class HostileServer : public ::testing::Test {
protected:
    void SetUp() override {
        CookieManager().Clear();
        Client.Timeout = 5000;
        Client.Transport().Socket().ConnectTimeout = 2000;
    }
    bool Get(const std::string& Url, TStringStream& Out) { return Client.OpenStream(Url, "", {}, Out); }
    THTTPClient Client;
};

std::string Chunk(const std::string& Data) {
    char size[32];
    snprintf(size, sizeof size, "%zx\r\n", Data.size());
    return size + Data + "\r\n";
}

} // namespace

TEST_F(HostileServer, EndlessCompressedBodyStopsAtTheCap) {
    // A gzip header and then incompressible chunks without end.
    std::string gz = Compress(Noise(1 << 16), 31, 0);
    TEndlessServer s(HttpResponse(200, "OK", {"Content-Encoding: gzip", "Transfer-Encoding: chunked"}, "") +
                         Chunk(gz.substr(0, gz.size() - 8)),
                     Chunk(Noise(1 << 16)), int64_t(64) << 20);
    Client.MaxDecodedSize = 1 << 20;
    TStringStream out;
    EXPECT_FALSE(Get(s.Server.Url("/gz"), out));
    EXPECT_FALSE(Client.BodyComplete());
    s.Server.Stop();
    EXPECT_LT(s.Sent.load(), int64_t(16) << 20); // the client hung up near its cap
}

TEST_F(HostileServer, PlainBodiesStopAtTheCapWhileReading) {
    TEndlessServer endless(HttpResponse(200, "OK", {"Connection: close"}, ""), Noise(1 << 16),
                           int64_t(64) << 20);
    TTestServer declared = TTestServer([](TTestConn& c, int) {
        std::string req;
        if (c.ReadRequest(req)) c.Send(HttpResponse(200, "OK", {"Content-Length: 4194304"}, "abc"));
        c.WaitClosed(3000);
    });
    Client.MaxBodySize = 1 << 20;
    TStringStream out;
    EXPECT_FALSE(Get(endless.Server.Url("/plain"), out));
    EXPECT_LE(out.Size(), int64_t(1) << 20);
    endless.Server.Stop();
    EXPECT_LT(endless.Sent.load(), int64_t(16) << 20);
    TStringStream none;
    EXPECT_FALSE(Get(declared.Url("/big"), none)); // refused from its header
    EXPECT_EQ(none.Size(), 0);
    // A download has the same cap, and leaves no file.
    TEndlessServer file(HttpResponse(200, "OK", {"Connection: close"}, ""), Noise(1 << 16),
                        int64_t(64) << 20);
    std::string path = testing::TempDir() + "/capped.bin";
    std::remove(path.c_str());
    EXPECT_FALSE(
        Client.DownloadFile(file.Server.Url("/f"), "", {}, TConditional::Off, TConditional::Off, path));
    EXPECT_FALSE(std::ifstream(path).good());
    file.Server.Stop();
    EXPECT_LT(file.Sent.load(), int64_t(16) << 20);
}

TEST_F(HostileServer, XmlFetchStopsAtItsLimitAndLeavesTheClientsCaps) {
    TEndlessServer s(HttpResponse(200, "OK", {"Connection: close"}, "") + "<a>", std::string(1 << 16, ' '),
                     int64_t(64) << 20);
    THttpGetXMLTask task(s.Server.Url("/doc.xml"), "", nullptr, nullptr, nullptr);
    int64_t body = Client.MaxBodySize, decoded = Client.MaxDecodedSize;
    EXPECT_FALSE(task.Execute(Client));
    EXPECT_LE(task.Stream->Size(), THttpGetXMLTask::MaxDocumentSize);
    s.Server.Stop();
    EXPECT_LT(s.Sent.load(), THttpGetXMLTask::MaxDocumentSize + (int64_t(8) << 20));
    EXPECT_EQ(Client.MaxBodySize, body);
    EXPECT_EQ(Client.MaxDecodedSize, decoded);
}

TEST_F(HostileServer, DrippingServerMeetsTheDeadline) {
    // Every byte comes well within the per-wait time-out; only the whole request's clock ends it.
    TTestServer header = DripServer("", "HTTP/1.1 200 OK\r\nX-Slow: " + std::string(2000, 'a'));
    TTestServer body =
        DripServer(HttpResponse(200, "OK", {"Content-Length: 2000"}, ""), std::string(2000, 'b'));
    Client.Deadline = 400;
    for (TTestServer* s : {&header, &body}) {
        auto start = std::chrono::steady_clock::now();
        TStringStream out;
        EXPECT_FALSE(Get(s->Url("/slow"), out));
        EXPECT_EQ(Client.State(), 2); // a time-out
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        Client.ResetState();
    }
    // A download keeps its own clock, and still ends.
    std::string file = testing::TempDir() + "/dripped.bin";
    std::remove(file.c_str());
    Client.DownloadDeadline = 400;
    TTestServer again =
        DripServer(HttpResponse(200, "OK", {"Content-Length: 2000"}, ""), std::string(2000, 'c'));
    EXPECT_FALSE(Client.DownloadFile(again.Url("/f"), "", {}, TConditional::Off, TConditional::Off, file));
    EXPECT_FALSE(std::ifstream(file).good());
}

TEST_F(HostileServer, DifferingContentLengthsAreRefused) {
    struct TCase {
        std::vector<std::string> Headers;
        bool Accepted;
    };
    const TCase cases[] = {
        {{"Content-Length: 3", "Content-Length: 10"}, false},
        {{"Content-Length: 10, 3"}, false},
        {{"Content-Length: 10", "content-length:10"}, true},
        {{"Content-Length: 10, 10"}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Headers[0]);
        TTestServer s = TTestServer([&c](TTestConn& conn, int) {
            std::string req;
            if (conn.ReadRequest(req)) conn.Send(HttpResponse(200, "OK", c.Headers, "0123456789"));
            conn.WaitClosed(3000);
        });
        TStringStream out;
        EXPECT_EQ(Get(s.Url("/"), out), c.Accepted);
        EXPECT_EQ(out.DataString(), c.Accepted ? "0123456789" : "");
    }
    // A download answered so keeps the file it had.
    std::string file = testing::TempDir() + "/kept.bin";
    std::ofstream(file) << "old contents";
    TTestServer s = TTestServer([](TTestConn& conn, int) {
        std::string req;
        if (conn.ReadRequest(req))
            conn.Send(HttpResponse(200, "OK", {"Content-Length: 3", "Content-Length: 10"}, "new"));
        conn.WaitClosed(3000);
    });
    EXPECT_FALSE(Client.DownloadFile(s.Url("/f"), "", {}, TConditional::Off, TConditional::Off, file));
    std::string kept;
    std::getline(std::ifstream(file), kept);
    EXPECT_EQ(kept, "old contents");
}

TEST(PublicSuffixCookies, DomainsAnyoneMayRegisterAreRefused) {
    struct TCase {
        const char* Host;
        const char* Domain;
        bool Stored;
    };
    const TCase cases[] = {
        {"a.co.uk", "co.uk", false},
        {"www.example.co.uk", "example.co.uk", true},
        {"www.example.com", "com", false},
        {"x.github.io", "github.io", false},
        {"www.example.com", "example.com", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Host) + " " + c.Domain);
        TCookieManager m;
        m.ParseSetCookie(c.Host, std::string("a=1; path=/; domain=") + c.Domain);
        EXPECT_EQ(m.CookieCount(), c.Stored ? 1u : 0u);
    }
}
