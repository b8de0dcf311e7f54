#include <gtest/gtest.h>
#include <mutex>
#include <random>

#include "NetTestServer.h"
#include "network/Cookies.h"
#include "network/HTTPClient.h"
#include "rtl/Streams.h"

namespace {

std::string Mutate(std::string S, std::mt19937& Rng) {
    static const char* const kTokens[] = {"\r\n",      ":",
                                          ";",         " ",
                                          "0",         "ffffffff",
                                          "-1",        "\r\n\r\n",
                                          "chunked",   "Content-Length: ",
                                          "HTTP/1.1 ", "\n",
                                          "\0",        "999999999999999999999"};
    int edits = 1 + static_cast<int>(Rng() % 4);
    for (int i = 0; i < edits && !S.empty(); ++i) {
        size_t at = Rng() % S.size();
        switch (Rng() % 5) {
        case 0:
            S[at] = static_cast<char>(Rng());
            break;
        case 1:
            S.erase(at, 1 + Rng() % 8);
            break;
        case 2:
            S.insert(at, kTokens[Rng() % (sizeof kTokens / sizeof *kTokens)]);
            break;
        case 3:
            S.resize(at);
            break;
        default:
            S.insert(at, S.substr(Rng() % S.size(), Rng() % 16));
            break;
        }
    }
    return S;
}

} // namespace

// Mutated answers (status line, headers, chunk sizes, compressed bodies) end in a clean
// result: no crash, no exception, and a success only with a whole body.
TEST(HttpFuzz, MutatedResponsesFailCleanly) {
    const std::string body = "The quick brown fox jumps over the lazy dog.";
    const std::vector<std::string> seeds = {
        HttpResponse(200, "OK", {"Content-Length: 44", "Set-Cookie: a=b; path=/; domain=127.0.0.1"}, body),
        HttpResponse(200, "OK", {"Transfer-Encoding: chunked"},
                     "a;x=y\r\n" + body.substr(0, 10) + "\r\n22\r\n" + body.substr(10) +
                         "\r\n0\r\nT: 1\r\n\r\n"),
        HttpResponse(
            200, "OK",
            {"Content-Encoding: gzip", "Content-Length: " + std::to_string(Compress(body, 31, 6).size())},
            Compress(body, 31, 6)),
        HttpResponse(206, "Partial", {"Keep-Alive: timeout=1, max=5", "Connection: close"}, body),
        HttpResponse(302, "Found", {"Location: /next", "Content-Length: 0"}, ""),
    };
    std::mutex lock;
    std::string next;
    TTestServer server([&](TTestConn& c, int) {
        std::string req;
        if (!c.ReadRequest(req, 2000)) return;
        std::string answer;
        {
            std::lock_guard g(lock);
            answer = next;
        }
        c.Send(answer);
    });
    std::mt19937 rng(20240517);
    THTTPClient client;
    client.Timeout = 50;
    client.KeepAlive = false;
    int successes = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string answer = Mutate(seeds[i % seeds.size()], rng);
        {
            std::lock_guard g(lock);
            next = answer;
        }
        TStringStream out;
        bool ok = false;
        EXPECT_NO_THROW(ok = client.OpenStream(server.Url("/f"), "", {}, out)) << i;
        if (ok) {
            ++successes;
            EXPECT_TRUE(client.BodyComplete());
        }
        client.Transport().Disconnect();
        client.ResetState();
    }
    CookieManager().Clear();
    EXPECT_GT(successes, 0);
}
