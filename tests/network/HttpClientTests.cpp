#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "NetTestServer.h"
#include "network/Cookies.h"
#include "network/HTTPClient.h"
#include "network/HttpDate.h"
#include "rtl/DateUtils.h"
#include "rtl/Streams.h"

namespace {

std::string Body(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

enum class TSendMode { Whole, Bytewise };

// Answers requests from a list, one per request, keeping the connection while the answer
// says Keep-Alive; every request is recorded.
TTestServer Scripted(std::vector<std::string> Answers, TSendMode Mode = TSendMode::Whole) {
    auto answers = std::make_shared<std::vector<std::string>>(std::move(Answers));
    auto next = std::make_shared<std::atomic<size_t>>(0);
    return TTestServer([answers, next, Mode](TTestConn& c, int) {
        for (;;) {
            std::string req;
            if (!c.ReadRequest(req, 3000)) return;
            c.Server->Record(req);
            size_t i = next->fetch_add(1);
            if (i >= answers->size()) return;
            const std::string& a = (*answers)[i];
            if (Mode == TSendMode::Bytewise)
                c.SendBytewise(a);
            else
                c.Send(a);
            if (a.find("Connection: Keep-Alive") == std::string::npos) return;
        }
    });
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        CookieManager().Clear();
        Client.Timeout = 2000;
        Client.Transport().Socket().ConnectTimeout = 2000;
    }
    std::string Get(const std::string& Url, bool* Ok = nullptr, THttpRequestOptions Options = {}) {
        TStringStream out;
        bool ok = Client.OpenStream(Url, "", Options, out);
        if (Ok) *Ok = ok;
        return out.DataString();
    }
    THTTPClient Client;
};

const std::string kKeep = "Connection: Keep-Alive";

} // namespace

TEST_F(HttpTest, RequestBytesAndHeaderOrder) {
    TTestServer s = Scripted({HttpResponse(200, "OK", {"Content-Length: 2"}, "hi")});
    CookieManager().ParseSetCookie("127.0.0.1", "sid=42; path=/");
    Client.Referer = "http://ref.example/";
    THttpRequestOptions o;
    o.Range = THttpRange::Range;
    o.Start = 100;
    o.Extent = 50;
    TDateTime since = EncodeDate(2024, 1, 15) + EncodeTime(10, 0, 0, 0);
    o.IfModifiedSince = since;
    bool ok;
    EXPECT_EQ(Get(s.Url("/a b/c?x=1"), &ok, o), "hi");
    EXPECT_TRUE(ok);
    ASSERT_EQ(s.Requests().size(), 1u);
    std::string expected = "GET /a%20b/c?x=1 HTTP/1.1\r\n"
                           "Host: 127.0.0.1:" +
                           s.PortText() +
                           "\r\n"
                           "Accept: */*\r\n"
                           "Pragma: no-cache\r\n"
                           "Cache-Control: no-cache\r\n"
                           "Range: bytes=100-149\r\n"
                           "Referer: http://ref.example/\r\n"
                           "User-Agent: Mozilla/4.0 (compatible; MSIE 6.00; Quorvex)\r\n"
                           "Cookie: sid=42\r\n"
                           "Connection: Keep-Alive\r\n"
                           "Accept-Encoding: gzip,deflate\r\n"
                           "If-Modified-Since:" +
                           LocalDateTimeToHttpStr(since) + "\r\n\r\n";
    EXPECT_EQ(s.Requests()[0], expected);
}

TEST_F(HttpTest, PostBodiesFormOctetAndMultipart) {
    TTestServer s =
        Scripted({HttpResponse(200, "OK", {"Content-Length: 0", kKeep, "Keep-Alive: timeout=5"}, ""),
                  HttpResponse(200, "OK", {"Content-Length: 0", kKeep, "Keep-Alive: timeout=5"}, ""),
                  HttpResponse(200, "OK", {"Content-Length: 0"}, "")});
    Client.UserAgent = "";
    Client.AcceptEncoding = false;
    ASSERT_TRUE(Client.OpenRequest(s.Url("/form"), "a=1&b=2", {}));
    TMemoryStream bin;
    bin.WriteBuffer("\x01\x02\x03", 3);
    bin.SetPosition(0);
    ASSERT_TRUE(Client.OpenURL(s.Url("/bin"), {{"", "", &bin}}, {}));
    auto r = s.Requests();
    ASSERT_EQ(r.size(), 2u);
    std::string head =
        "Host: 127.0.0.1:" + s.PortText() +
        "\r\nAccept: */*\r\nPragma: no-cache\r\nCache-Control: no-cache\r\nConnection: Keep-Alive\r\n";
    EXPECT_EQ(r[0],
              "POST /form HTTP/1.1\r\n" + head +
                  "Content-Type:application/x-www-form-urlencoded; charset=UTF-8\r\nContent-Length: 7\r\n\r\n"
                  "a=1&b=2");
    EXPECT_EQ(r[1], "POST /bin HTTP/1.1\r\n" + head +
                        "Content-Type:application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n"
                        "Content-Length: 3\r\n\r\n\x01\x02\x03");
    EXPECT_EQ(s.Connections(), 1);
}

TEST_F(HttpTest, MultipartBodyBytes) {
    std::string seen;
    TTestServer s([&seen](TTestConn& c, int) {
        std::string head, len, body;
        if (!c.ReadUntil("boundary=---------------------------7d7da1b60556\r\n", head)) return;
        if (!c.ReadUntil("\r\n\r\n", len)) return;
        size_t n = std::stoul(len.substr(len.find(':') + 1));
        if (!c.ReadExact(n, body)) return;
        seen = len + body;
        c.Send(HttpResponse(200, "OK", {"Content-Length: 0"}, ""));
    });
    TStringStream f1("one"), f2("<two>");
    ASSERT_TRUE(Client.OpenURL(s.Url("/multi"), {{"n1", "", &f1}, {"n&2", "f\".txt", &f2}}, {}));
    const std::string b = "-----------------------------7d7da1b60556";
    std::string body = b + "\r\n" + "Content-Disposition: form-data; name=\"n1\"\r\n\r\none\r\n" + b +
                       "\r\n" +
                       "Content-Disposition: form-data; name=\"n&amp;2\"; filename=\"f&quot;.txt\"\r\n"
                       "Content-Type:file\r\n\r\n<two>\r\n" +
                       b + "--\r\n";
    EXPECT_EQ(seen, "Content-Length:" + std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST_F(HttpTest, ResponsesSplitAtEveryByte) {
    std::string chunked =
        HttpResponse(200, "OK", {"Transfer-Encoding: chunked", kKeep, "Keep-Alive: timeout=5"},
                     "1a;name=x\r\n" + Body(26) +
                         "\r\n3 ; ext\r\nxyz\r\n0\r\nTrailer-A: 1\r\n"
                         "Trailer-B: 2\r\n\r\n");
    std::string plain =
        HttpResponse(200, "OK", {"Content-Length: 10", "Set-Cookie: k=v; path=/"}, "0123456789");
    TTestServer s = Scripted({chunked, plain}, TSendMode::Bytewise);
    bool ok;
    EXPECT_EQ(Get(s.Url("/c"), &ok), Body(26) + "xyz");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Client.ContentLength(), 29);
    EXPECT_EQ(Get(s.Url("/p"), &ok), "0123456789");
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.Connections(), 1); // the trailers were consumed: the second answer was read cleanly
    EXPECT_EQ(CookieManager().GetCookieHeader("127.0.0.1", "/"), "k=v");
}

TEST_F(HttpTest, CompressedBodies) {
    const std::string text = Body(100000);
    std::string gz = Compress(text, 31), zl = Compress(text, 15), raw = Compress(text, -15);
    std::string bad = gz;
    bad[bad.size() - 6] ^= 0x55; // the CRC no longer matches
    std::string bomb = Compress(std::string(4 << 20, '\0'), 31);
    auto answer = [](const std::string& coding, const std::string& body) {
        return HttpResponse(200, "OK",
                            {"Content-Encoding: " + coding, "Content-Length: " + std::to_string(body.size()),
                             kKeep, "Keep-Alive: timeout=5"},
                            body);
    };
    TTestServer s = Scripted({answer("gzip", gz), answer("deflate", zl), answer("deflate", raw),
                              answer("gzip", bad), answer("gzip", bomb)});
    Client.MaxDecodedSize = 1 << 20;
    bool ok;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Get(s.Url("/z"), &ok), text);
        EXPECT_TRUE(ok);
    }
    Get(s.Url("/bad"), &ok);
    EXPECT_FALSE(ok);
    std::string capped = Get(s.Url("/bomb"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_LE(capped.size(), size_t(1) << 20);
}

TEST_F(HttpTest, KeepAliveReuseAndOneRetry) {
    // The server keeps the first connection for one answer, then closes it without a word:
    // the second request fails on it and is sent again on a new connection.
    TTestServer s([](TTestConn& c, int index) {
        std::string req;
        if (!c.ReadRequest(req)) return;
        c.Server->Record(req);
        c.Send(HttpResponse(200, "OK", {"Content-Length: 1", kKeep, "Keep-Alive: timeout=5"}, "x"));
        if (index == 0) {
            if (!c.ReadRequest(req)) return;
            c.Server->Record(req);
            c.Send(HttpResponse(200, "OK", {"Content-Length: 1", kKeep, "Keep-Alive: timeout=5"}, "y"));
        }
    });
    bool ok;
    EXPECT_EQ(Get(s.Url("/1"), &ok), "x");
    EXPECT_EQ(Get(s.Url("/2"), &ok), "y");
    EXPECT_EQ(s.Connections(), 1);
    EXPECT_EQ(Get(s.Url("/3"), &ok), "x");
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.Connections(), 2);
    EXPECT_EQ(Client.ConnectCount(), 2);
}

TEST_F(HttpTest, WithoutKeepAliveHeaderTheConnectionCloses) {
    TTestServer s = Scripted({HttpResponse(200, "OK", {"Content-Length: 1"}, "a"),
                              HttpResponse(200, "OK", {"Content-Length: 1"}, "b")});
    EXPECT_EQ(Get(s.Url("/1")), "a");
    EXPECT_EQ(Get(s.Url("/2")), "b");
    EXPECT_EQ(s.Connections(), 2);
}

TEST_F(HttpTest, RedirectChainsLoopsAndCookiesOnlyAfterSuccess) {
    TTestServer s([](TTestConn& c, int) {
        std::string req;
        if (!c.ReadRequest(req)) return;
        c.Server->Record(req);
        std::string path = req.substr(4, req.find(' ', 4) - 4);
        if (path == "/loop")
            c.Send(HttpResponse(302, "Found", {"Location: /loop", "Content-Length: 0"}, ""));
        else if (path.rfind("/r", 0) == 0 && path.size() == 3 && path[2] < '5')
            c.Send(HttpResponse(300 + (path[2] == '1'   ? 1
                                       : path[2] == '2' ? 7
                                       : path[2] == '3' ? 8
                                                        : 3),
                                "R",
                                {"Location: /r" + std::string(1, char(path[2] + 1)),
                                 "Set-Cookie: no=1; path=/", "Content-Length: 0"},
                                ""));
        else
            c.Send(HttpResponse(200, "OK", {"Content-Length: 4", "Set-Cookie: yes=1; path=/"}, "done"));
    });
    bool ok;
    EXPECT_EQ(Get(s.Url("/r1"), &ok), "done");
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.Requests().size(), 5u);
    EXPECT_EQ(CookieManager().GetCookieHeader("127.0.0.1", "/"), "yes=1");
    Get(s.Url("/loop"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.Requests().size(), 5u + 1 + THTTPClient::MaxRedirects);
}

TEST_F(HttpTest, ConditionalAndRangeAnswers) {
    TTestServer s =
        Scripted({HttpResponse(304, "Not Modified", {kKeep, "Keep-Alive: timeout=5"}, ""),
                  HttpResponse(304, "Not Modified", {kKeep, "Keep-Alive: timeout=5"}, ""),
                  HttpResponse(206, "Partial", {"Content-Length: 3", "Content-Range: bytes 2-4/10"}, "cde"),
                  HttpResponse(404, "NF", {"Content-Length: 0", "Set-Cookie: nf=1; path=/"}, "")});
    std::vector<std::pair<int64_t, int64_t>> progress;
    struct Sink : TObject {
        std::vector<std::pair<int64_t, int64_t>>* P;
        void On(TObject*, int64_t a, int64_t b) { P->push_back({a, b}); }
    } sink;
    sink.P = &progress;
    Client.OnProgress = MakeEvent<&Sink::On>(&sink);
    THttpRequestOptions o;
    o.IfModifiedSince = 45000;
    bool ok;
    EXPECT_EQ(Get(s.Url("/c"), &ok, o), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{{100, 100}}));
    Get(s.Url("/c"), &ok); // 304 without a condition is no success
    EXPECT_FALSE(ok);
    o = {};
    o.Range = THttpRange::Range;
    o.Start = 2;
    o.Extent = 3;
    EXPECT_EQ(Get(s.Url("/r"), &ok, o), "cde");
    EXPECT_TRUE(ok);
    EXPECT_NE(s.Requests().back().find("Range: bytes=2-4\r\n"), std::string::npos);
    Get(s.Url("/404"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Client.StatusCode(), 404);
    EXPECT_EQ(CookieManager().GetCookieHeader("127.0.0.1", "/"), "");
}

TEST_F(HttpTest, ResetMidBodyAndSilenceTimesOut) {
    TTestServer s([](TTestConn& c, int index) {
        std::string req;
        if (!c.ReadRequest(req)) return;
        if (index == 0) {
            c.Send(HttpResponse(200, "OK", {"Content-Length: 100"}, "partial"));
            c.Reset();
        } else if (index == 1) {
            c.Send(HttpResponse(200, "OK", {"Transfer-Encoding: chunked"}, "10\r\nabc"));
            c.Reset();
        } else {
            c.WaitClosed(3000); // says nothing
        }
    });
    Client.Timeout = 150;
    bool ok;
    Get(s.Url("/1"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Client.State(), 0);
    Get(s.Url("/2"), &ok);
    EXPECT_FALSE(ok);
    Get(s.Url("/3"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Client.State(), 2);
    EXPECT_FALSE(Client.Transport().Connected());
}

TEST_F(HttpTest, HostileHeadersFailCleanly) {
    TTestServer s =
        Scripted({"HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a') + "\r\n\r\n",
                  HttpResponse(200, "OK", {"Content-Length: 99999999999999999999999"}, "x"),
                  HttpResponse(200, "OK", {"Transfer-Encoding: chunked"}, "fffffffffffffffff\r\n"),
                  "garbage\r\n\r\n"});
    bool ok;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Get(s.Url("/h"), &ok);
        EXPECT_FALSE(ok);
    }
    // Nothing of an address can break a request line or add a header.
    EXPECT_FALSE(Client.OpenRequest("http://127.0.0.1\r\nX-Evil: 1/", "", {}));
    EXPECT_EQ(URLEncodePath("/a b\r\nX: y"), "/a%20b%0d%0aX:%20y");
}

TEST_F(HttpTest, DisconnectFromAnotherThreadAbortsTheRequest) {
    TTestServer s([](TTestConn& c, int) {
        std::string req;
        if (!c.ReadRequest(req)) return;
        c.Send(HttpResponse(200, "OK", {"Content-Length: 100"}, "part"));
        c.WaitClosed(3000);
    });
    Client.Timeout = 5000;
    std::thread killer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Client.Disconnect();
    });
    auto t0 = std::chrono::steady_clock::now();
    bool ok;
    Get(s.Url("/slow"), &ok);
    killer.join();
    EXPECT_FALSE(ok);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
    EXPECT_FALSE(Client.Transport().Connected());
}

TEST_F(HttpTest, DownloadReplacesTheFileOnlyWhenComplete) {
    char dir[] = "/tmp/vcnetXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/f.bin";
    { std::ofstream(file) << "old"; }
    TTestServer s([](TTestConn& c, int index) {
        std::string req;
        if (!c.ReadRequest(req)) return;
        if (index == 0) {
            c.Send(HttpResponse(200, "OK", {"Content-Length: 50"}, "broken"));
            c.Reset();
        } else {
            c.Send(HttpResponse(
                200, "OK", {"Content-Length: 3", "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT"}, "new"));
        }
    });
    auto read = [&file] {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_FALSE(Client.DownloadFile(s.Url("/f"), "", {}, TConditional::Off, TConditional::Off, file));
    EXPECT_EQ(read(), "old");
    EXPECT_TRUE(Client.DownloadFile(s.Url("/f"), "", {}, TConditional::Off, TConditional::Off, file));
    EXPECT_EQ(read(), "new");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 784111777);
    std::string cmd = std::string("rm -rf ") + dir;
    EXPECT_EQ(system(cmd.c_str()), 0);
}

TEST_F(HttpTest, ConditionalDownloadKeepsTheFileOnNotModified) {
    char dir[] = "/tmp/vcnetXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/c.xml";
    { std::ofstream(file) << "kept"; }
    // Last read two days ago, written at a known moment.
    timespec times[2];
    times[0].tv_sec = time(nullptr) - 2 * 86400;
    times[0].tv_nsec = 0;
    times[1].tv_sec = 784111777;
    times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    TTestServer s = Scripted({HttpResponse(304, "Not Modified", {}, "")});
    EXPECT_TRUE(Client.DownloadFile(s.Url("/c"), "", {}, TConditional::On, TConditional::On, file));
    ASSERT_EQ(s.Requests().size(), 1u);
    EXPECT_NE(s.Requests()[0].find("If-Modified-Since:Sun, 06 Nov 1994 08:49:37 GMT\r\n"), std::string::npos);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    // Read today: no request at all.
    EXPECT_TRUE(Client.DownloadFile(s.Url("/c"), "", {}, TConditional::On, TConditional::On, file));
    EXPECT_EQ(s.Requests().size(), 1u);
    std::string cmd = std::string("rm -rf ") + dir;
    EXPECT_EQ(system(cmd.c_str()), 0);
}

TEST_F(HttpTest, ProxyCredentialsGoOnlyToTheProxy) {
    // The proxy grants the tunnel and then plays the origin on the same connection.
    TTestServer proxy([](TTestConn& c, int) {
        std::string connect, req;
        if (!c.ReadRequest(connect)) return;
        c.Server->Record(connect);
        c.SendBytewise("HTTP/1.1 200 Connection established\r\nVia: test\r\n\r\n");
        if (!c.ReadRequest(req)) return;
        c.Server->Record(req);
        c.Send(HttpResponse(200, "OK", {"Content-Length: 2"}, "ok"));
    });
    Client.Transport().Proxy().AssignInfo({pkHttp, "127.0.0.1", proxy.PortText(), "u", "secret", ""});
    bool ok;
    EXPECT_EQ(Get("http://origin.example/p", &ok), "ok");
    EXPECT_TRUE(ok);
    auto r = proxy.Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], "CONNECT origin.example:80 HTTP/1.0\r\nProxy-Authorization: Basic dTpzZWNyZXQ=\r\n\r\n");
    EXPECT_EQ(r[1].rfind("GET /p HTTP/1.1\r\nHost: origin.example\r\n", 0), 0u);
    EXPECT_EQ(r[1].find("Proxy-Authorization"), std::string::npos);
}

TEST(HttpUrl, SplitURLCases) {
    struct Case {
        const char* Url;
        const char* HostAndPort;
        const char* Host;
        const char* Port;
        const char* Path;
        const char* Last;
    } cases[] = {
        {"http://h.example/a/b.xml", "h.example", "h.example", "", "/a/b.xml", "b.xml"},
        {"HTTPS://h.example", "h.example", "h.example", "443", "/", ""},
        {"https://h.example:8443/x", "h.example:8443", "h.example", "8443", "/x", "x"},
        {"http://h:8080/q?x=1:2/3", "h:8080", "h", "8080", "/q?x=1:2/3", "3"},
        {"http://h/q?x=a:b", "h", "h", "", "/q?x=a:b", "q?x=a:b"},
        {"/relative/path", "", "", "", "/relative/path", "path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        TSplitURL u;
        ASSERT_TRUE(SplitURL(c.Url, u));
        EXPECT_EQ(u.HostAndPort, c.HostAndPort);
        EXPECT_EQ(u.Host, c.Host);
        EXPECT_EQ(u.Port, c.Port);
        EXPECT_EQ(u.Path, c.Path);
        EXPECT_EQ(u.LastSegment, c.Last);
    }
}

TEST_F(HttpTest, HeaderLookupsAndKeepAliveParameters) {
    TTestServer s = Scripted(
        {HttpResponse(200, "OK",
                      {"Content-Length: 0", "Content-Length-Extra: 7", "connection: keep-alive",
                       "Keep-Alive: timeout=7, max=99", "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT"},
                      "")});
    bool ok;
    Get(s.Url("/"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Client.GetHeaderByIndex(0), "200 OK");
    EXPECT_EQ(Client.GetHeaderInt(2, -1), 0);
    EXPECT_EQ(Client.GetHeaderValue("Content-Length-Extra", ':'), "7");
    int32_t max;
    EXPECT_EQ(Client.GetKeepAliveParams(max), 7);
    EXPECT_EQ(max, 99);
    EXPECT_TRUE(Client.Transport().Connected());
    EXPECT_GE(Client.GetKeepAliveTimeout(), 6);
    EXPECT_EQ(Client.GetHeaderByIndex(8), "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST_F(HttpTest, CookiesFromAnswersFollowPathsAndRefuseOtherDomains) {
    TTestServer s([](TTestConn& c, int) {
        for (;;) {
            std::string req;
            if (!c.ReadRequest(req)) return;
            c.Server->Record(req);
            c.Send(HttpResponse(200, "OK",
                                {"Content-Length: 0", "Connection: Keep-Alive", "Keep-Alive: timeout=5",
                                 "Set-Cookie: docs=1; path=/docs",
                                 "Set-Cookie: evil=1; domain=other.example; path=/",
                                 "Set-Cookie: all=1; path=/"},
                                ""));
        }
    });
    Get(s.Url("/docs/a"));
    Get(s.Url("/docs/b"));
    Get(s.Url("/img/c"));
    auto r = s.Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].find("Cookie:"), std::string::npos);
    EXPECT_NE(r[1].find("\r\nCookie: docs=1; all=1\r\n"), std::string::npos);
    EXPECT_NE(r[2].find("\r\nCookie: all=1\r\n"), std::string::npos);
    EXPECT_EQ(CookieManager().GetCookieHeader("other.example", "/"), "");
}
