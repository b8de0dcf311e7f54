#pragma once
// A blocking TCP client socket with connect and read time-outs. Reads wait with poll; a reader
// on another thread is stopped by Abort, which shuts the socket down but never closes it
// under the reader.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

enum class TSocketWait { Readable, Writable };

class TTcpClientEx {
public:
    TTcpClientEx();
    ~TTcpClientEx();
    TTcpClientEx(const TTcpClientEx&) = delete;
    TTcpClientEx& operator=(const TTcpClientEx&) = delete;

    std::string RemoteHost;
    std::string RemotePort;
    int32_t ConnectTimeout = 0; // ms; 0 = no limit
    bool NoDelay = false;
    int32_t SendTimeout = 0;
    int32_t SendBufferSize = 8192;
    int32_t ReceiveTimeout = 0;
    int32_t ReceiveBufferSize = 8192;
    uint16_t LingerOnOff = 0;
    uint16_t LingerSeconds = 0;

    // Resolves RemoteHost and tries every address in turn; Error() says why it failed.
    bool Connect();
    const std::string& Error() const { return FError; }
    void Close();
    // From any thread: makes a blocked read or write of the owner fail at once.
    void Abort();
    bool Active() const { return FHandle >= 0; }
    int Handle() const { return FHandle; }
    // Waits until the socket is readable (or writable) at most Timeout ms; -1 waits forever.
    bool WaitForData(int32_t Timeout, TSocketWait Kind = TSocketWait::Readable);
    // True once the peer has ended its side (bytes may still be queued).
    bool PeerClosed();
    int32_t ReceiveBuf(void* Buffer, int32_t Count);
    int32_t PeekBuf(void* Buffer, int32_t Count);
    // Sends the whole buffer unless the connection fails; returns the bytes sent or -1.
    int32_t SendBuf(const void* Buffer, int32_t Count);

private:
    void ApplySocketOptions(int Fd);
    int ConnectOne(const void* Addr, unsigned AddrLen, int Family, int64_t DeadlineMs);
    std::atomic<int> FHandle{-1};
    std::mutex FCloseLock; // Abort never shuts down a number already closed and reused
    std::string FError;
};

// Milliseconds of a monotonic clock.
int64_t MonotonicMs();
