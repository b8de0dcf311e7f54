#include "network/TcpClientEx.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TTcpClientEx::TTcpClientEx() = default;

TTcpClientEx::~TTcpClientEx() {
    Close();
}

void TTcpClientEx::ApplySocketOptions(int Fd) {
    auto setMs = [Fd](int Opt, int32_t Ms) {
        timeval tv{Ms / 1000, (Ms % 1000) * 1000};
        setsockopt(Fd, SOL_SOCKET, Opt, &tv, sizeof tv);
    };
    if (SendTimeout != 0) setMs(SO_SNDTIMEO, SendTimeout);
    if (ReceiveTimeout != 0) setMs(SO_RCVTIMEO, ReceiveTimeout);
    setsockopt(Fd, SOL_SOCKET, SO_SNDBUF, &SendBufferSize, sizeof SendBufferSize);
    setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &ReceiveBufferSize, sizeof ReceiveBufferSize);
    int nd = NoDelay ? 1 : 0;
    setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &nd, sizeof nd);
    linger l{LingerOnOff != 0, LingerSeconds};
    setsockopt(Fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

int TTcpClientEx::ConnectOne(const void* Addr, unsigned AddrLen, int Family, int64_t DeadlineMs) {
    int fd = socket(Family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    ApplySocketOptions(fd);
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = connect(fd, static_cast<const sockaddr*>(Addr), AddrLen);
    if (r != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    if (r != 0) {
        for (;;) {
            int wait = -1;
            if (DeadlineMs >= 0) {
                int64_t left = DeadlineMs - MonotonicMs();
                if (left <= 0) {
                    close(fd);
                    errno = ETIMEDOUT;
                    return -1;
                }
                wait = static_cast<int>(left);
            }
            pollfd p{fd, POLLOUT, 0};
            int n = poll(&p, 1, wait);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(fd);
                errno = n == 0 ? ETIMEDOUT : errno;
                return -1;
            }
            break;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            close(fd);
            errno = err;
            return -1;
        }
    }
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool TTcpClientEx::Connect() {
    if (Active()) return true;
    FError.clear();
    if (RemoteHost.empty()) {
        FError = "no host to connect to";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const char* port = RemotePort.empty() ? "0" : RemotePort.c_str();
    int rc = getaddrinfo(RemoteHost.c_str(), port, &hints, &list);
    if (rc != 0 || !list) {
        FError = "the host " + RemoteHost + " cannot be found: " + gai_strerror(rc);
        return false;
    }
    int64_t deadline = ConnectTimeout > 0 ? MonotonicMs() + ConnectTimeout : -1;
    int fd = -1, why = 0;
    for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
        errno = 0;
        fd = ConnectOne(a->ai_addr, a->ai_addrlen, a->ai_family, deadline);
        if (fd < 0) why = errno;
    }
    freeaddrinfo(list);
    if (fd < 0) {
        FError = "no connection to " + RemoteHost + ":" + port + ": " + std::strerror(why ? why : EIO);
        return false;
    }
    FHandle = fd;
    return true;
}

void TTcpClientEx::Close() {
    std::lock_guard lock(FCloseLock);
    int fd = FHandle.exchange(-1);
    if (fd >= 0) close(fd);
}

void TTcpClientEx::Abort() {
    std::lock_guard lock(FCloseLock);
    int fd = FHandle.load();
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

bool TTcpClientEx::WaitForData(int32_t Timeout, TSocketWait Kind) {
    int fd = FHandle.load();
    if (fd < 0) return false;
    int64_t deadline = Timeout >= 0 ? MonotonicMs() + Timeout : -1;
    for (;;) {
        int wait = -1;
        if (deadline >= 0) wait = static_cast<int>(std::max<int64_t>(0, deadline - MonotonicMs()));
        pollfd p{fd, static_cast<short>(Kind == TSocketWait::Readable ? POLLIN : POLLOUT), 0};
        int n = poll(&p, 1, wait);
        if (n < 0 && errno == EINTR) continue;
        // A hang-up or error counts as readable: the next read reports it.
        return n > 0;
    }
}

bool TTcpClientEx::PeerClosed() {
    int fd = FHandle.load();
    if (fd < 0) return true;
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int32_t TTcpClientEx::ReceiveBuf(void* Buffer, int32_t Count) {
    int fd = FHandle.load();
    if (fd < 0 || Count <= 0) return fd < 0 ? -1 : 0;
    ssize_t n;
    do {
        n = recv(fd, Buffer, static_cast<size_t>(Count), 0);
    } while (n < 0 && errno == EINTR);
    return static_cast<int32_t>(n);
}

int32_t TTcpClientEx::PeekBuf(void* Buffer, int32_t Count) {
    int fd = FHandle.load();
    if (fd < 0 || Count <= 0) return fd < 0 ? -1 : 0;
    ssize_t n;
    do {
        n = recv(fd, Buffer, static_cast<size_t>(Count), MSG_PEEK);
    } while (n < 0 && errno == EINTR);
    return static_cast<int32_t>(n);
}

int32_t TTcpClientEx::SendBuf(const void* Buffer, int32_t Count) {
    int fd = FHandle.load();
    if (fd < 0) return -1;
    const char* p = static_cast<const char*>(Buffer);
    int32_t sent = 0;
    while (sent < Count) {
        ssize_t n = send(fd, p + sent, static_cast<size_t>(Count - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return sent > 0 ? sent : -1;
        sent += static_cast<int32_t>(n);
    }
    return sent;
}
