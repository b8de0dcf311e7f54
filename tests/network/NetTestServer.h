#pragma once
// A scripted TCP server on 127.0.0.1 for the network tests: each accepted connection runs the
// script on its own thread; every wait is bounded.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TTestServer;

class TTestConn {
public:
    TTestConn(int Fd, TTestServer* AServer) : Server(AServer), FFd(Fd) {}
    TTestServer* Server;
    // Reads one request: the header through the empty line and a Content-Length body.
    bool ReadRequest(std::string& Request, int TimeoutMs = 5000);
    // Reads up to the text (inclusive) or fails after the time-out.
    bool ReadUntil(const std::string& Marker, std::string& Out, int TimeoutMs = 5000);
    bool ReadExact(size_t Count, std::string& Out, int TimeoutMs = 5000);
    bool Send(const std::string& Data);
    // Sends one byte at a time so that every split point is crossed.
    bool SendBytewise(const std::string& Data);
    // Closes with a reset instead of an orderly end.
    void Reset();
    // Waits until the peer closes (or the time-out passes).
    bool WaitClosed(int TimeoutMs = 5000);
    int Fd() const { return FFd; }
    std::string Pending; // bytes read beyond the last request

private:
    bool Fill(int TimeoutMs);
    int FFd;
};

class TTestServer {
public:
    using TScript = std::function<void(TTestConn&, int Index)>;
    explicit TTestServer(TScript Script);
    ~TTestServer();
    int Port() const { return FPort; }
    std::string PortText() const { return std::to_string(FPort); }
    std::string Url(const std::string& Path) const { return "http://127.0.0.1:" + PortText() + Path; }
    int Connections() const { return FConnections.load(); }
    std::vector<std::string> Requests();
    void Record(const std::string& Request);
    void Stop();

private:
    void AcceptLoop();
    TScript FScript;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::thread FThread;
    std::mutex FLock;
    std::vector<std::thread> FWorkers;
    std::vector<int> FOpen;
    std::vector<std::string> FRequests;
};

std::string HttpResponse(int Status, const std::string& Reason, const std::vector<std::string>& Headers,
                         const std::string& Body);

// zlib output made at test time: WindowBits 31 gzip, 15 zlib, -15 raw deflate.
std::string Compress(const std::string& Data, int WindowBits, int Level = 9);
