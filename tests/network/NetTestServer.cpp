#include "NetTestServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

bool TTestConn::Fill(int TimeoutMs) {
    pollfd p{FFd, POLLIN, 0};
    if (poll(&p, 1, TimeoutMs) <= 0) return false;
    char buf[4096];
    ssize_t n = recv(FFd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    Pending.append(buf, static_cast<size_t>(n));
    return true;
}

bool TTestConn::ReadUntil(const std::string& Marker, std::string& Out, int TimeoutMs) {
    for (;;) {
        size_t p = Pending.find(Marker);
        if (p != std::string::npos) {
            Out = Pending.substr(0, p + Marker.size());
            Pending.erase(0, p + Marker.size());
            return true;
        }
        if (!Fill(TimeoutMs)) return false;
    }
}

bool TTestConn::ReadExact(size_t Count, std::string& Out, int TimeoutMs) {
    while (Pending.size() < Count)
        if (!Fill(TimeoutMs)) return false;
    Out = Pending.substr(0, Count);
    Pending.erase(0, Count);
    return true;
}

bool TTestConn::ReadRequest(std::string& Request, int TimeoutMs) {
    if (!ReadUntil("\r\n\r\n", Request, TimeoutMs)) return false;
    size_t p = Request.find("\r\nContent-Length:");
    if (p != std::string::npos && Request.find("multipart/") == std::string::npos) {
        size_t len = std::strtoul(Request.c_str() + Request.find(':', p) + 1, nullptr, 10);
        std::string body;
        if (!ReadExact(len, body, TimeoutMs)) return false;
        Request += body;
    }
    return true;
}

bool TTestConn::Send(const std::string& Data) {
    size_t sent = 0;
    while (sent < Data.size()) {
        ssize_t n = send(FFd, Data.data() + sent, Data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool TTestConn::SendBytewise(const std::string& Data) {
    int one = 1;
    setsockopt(FFd, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof one);
    for (char c : Data) {
        if (send(FFd, &c, 1, MSG_NOSIGNAL) != 1) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

void TTestConn::Reset() {
    linger l{1, 0};
    setsockopt(FFd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    shutdown(FFd, SHUT_RDWR);
}

bool TTestConn::WaitClosed(int TimeoutMs) {
    for (;;) {
        pollfd p{FFd, POLLIN, 0};
        if (poll(&p, 1, TimeoutMs) <= 0) return false;
        char buf[4096];
        ssize_t n = recv(FFd, buf, sizeof buf, 0);
        if (n <= 0) return true;
    }
}

TTestServer::TTestServer(TScript Script) : FScript(std::move(Script)) {
    // The test's own TLS servers write through OpenSSL's plain socket calls.
    signal(SIGPIPE, SIG_IGN);
    FListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(FListen, 64);
    socklen_t len = sizeof a;
    getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
    FThread = std::thread([this] { AcceptLoop(); });
}

TTestServer::~TTestServer() {
    Stop();
}

void TTestServer::AcceptLoop() {
    while (!FStop) {
        pollfd p{FListen, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        int fd = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int index = FConnections++;
        std::lock_guard lock(FLock);
        FOpen.push_back(fd);
        FWorkers.emplace_back([this, fd, index] {
            TTestConn c(fd, this);
            FScript(c, index);
            shutdown(fd, SHUT_WR);
        });
    }
}

std::vector<std::string> TTestServer::Requests() {
    std::lock_guard lock(FLock);
    return FRequests;
}

void TTestServer::Record(const std::string& Request) {
    std::lock_guard lock(FLock);
    FRequests.push_back(Request);
}

void TTestServer::Stop() {
    if (FStop.exchange(true)) return;
    FThread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(FLock);
        workers.swap(FWorkers);
        for (int fd : FOpen)
            shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : workers)
        t.join();
    for (int fd : FOpen)
        close(fd);
    close(FListen);
}

std::string HttpResponse(int Status, const std::string& Reason, const std::vector<std::string>& Headers,
                         const std::string& Body) {
    std::string r = "HTTP/1.1 " + std::to_string(Status) + " " + Reason + "\r\n";
    for (const auto& h : Headers)
        r += h + "\r\n";
    return r + "\r\n" + Body;
}

std::string Compress(const std::string& Data, int WindowBits, int Level) {
    z_stream z{};
    deflateInit2(&z, Level, Z_DEFLATED, WindowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, Data.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
    z.avail_in = static_cast<uInt>(Data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}
