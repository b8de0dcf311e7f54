// Whole responses (status line, headers, chunked, compressed and close-delimited bodies) from a
// server on 127.0.0.1 that answers every request with the input.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <thread>

#include "network/HTTPClient.h"
#include "rtl/Streams.h"

namespace {

std::mutex gLock;
std::string gAnswer;

void Serve(int Listen) {
    for (;;) {
        int c = accept(Listen, nullptr, nullptr);
        if (c < 0) continue;
        std::string request;
        char buf[4096];
        pollfd p{c, POLLIN, 0};
        while (request.find("\r\n\r\n") == std::string::npos && poll(&p, 1, 1000) > 0) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        std::string answer;
        {
            std::lock_guard g(gLock);
            answer = gAnswer;
        }
        send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        shutdown(c, SHUT_WR);
        close(c);
    }
}

int StartServer() {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 16) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        __builtin_trap();
    std::thread(Serve, s).detach();
    return ntohs(a.sin_port);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static const int port = StartServer();
    std::string answer(reinterpret_cast<const char*>(Data), std::min<size_t>(Size, 1 << 16));
    // Redirects stay on this server: a foreign "Location" would send the client elsewhere.
    std::string lower = answer;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    for (size_t at = lower.find("location"); at != std::string::npos; at = lower.find("location", at + 1))
        answer[at] = 'X';
    {
        std::lock_guard g(gLock);
        gAnswer = answer;
    }
    THTTPClient client;
    client.Timeout = 200;
    client.Deadline = 2000;
    client.KeepAlive = false;
    client.MaxBodySize = 1 << 20;
    client.MaxDecodedSize = 1 << 20;
    client.Transport().Socket().ConnectTimeout = 1000;
    TMemoryStream out;
    try {
        client.OpenStream("http://127.0.0.1:" + std::to_string(port) + "/f", "", {}, out);
    } catch (const Exception&) {
    }
    if (out.Size() > (1 << 20)) __builtin_trap(); // the caps hold
    return 0;
}
