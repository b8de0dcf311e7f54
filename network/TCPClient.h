#pragma once
// The transport under the HTTP client: one TCP connection, optionally through an HTTP CONNECT
// or SOCKS5 proxy, optionally wrapped in TLS.
#include <cstdint>
#include <memory>
#include <string>

#include "network/SSLClient.h"
#include "network/TcpClientEx.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

class TStream;

VC_DECLARE_EXCEPTION(ESocksProxyError, Exception)

enum TFSProxyKind : uint8_t { pkDirect = 0, pkHttp = 1, pkSocks5 = 2 };

struct TFSProxyInfo {
    uint8_t Kind = pkDirect;
    std::string Host;
    std::string Port;
    std::string UserName;
    std::string Password;
    std::string Reserved;
};

// The process-wide record every new client copies.
TFSProxyInfo& DefaultProxyInfo();

std::string Base64Encode(const std::string& Data);

class TFSTCPClient;

class TFSTCPProxy {
public:
    explicit TFSTCPProxy(TFSTCPClient* AClient) : FClient(AClient) {}
    void AssignInfo(const TFSProxyInfo& Info);
    bool ConnectThrough(const std::string& Host, const std::string& Port);
    bool HttpConnect(const std::string& Host, const std::string& Port);
    bool Socks5Connect(const std::string& Host, const std::string& Port);
    bool UsesProxy() const { return FKind != pkDirect; }
    bool IsHttpProxy() const { return FKind == pkHttp; }
    const std::string& UserName() const { return FUserName; }
    const std::string& Password() const { return FPassword; }
    uint8_t Kind() const { return FKind; }

private:
    void SocksWait();
    bool SocksReceive(uint8_t* Buffer, int32_t Count);
    TFSTCPClient* FClient;
    uint8_t FKind = pkDirect;
    std::string FHost, FPort, FUserName, FPassword;
    int32_t FTimeout = 10000;
};

enum class TSSLMode { Plain, TLS };

class TFSTCPClient {
public:
    TFSTCPClient();
    ~TFSTCPClient();
    TFSTCPClient(const TFSTCPClient&) = delete;
    TFSTCPClient& operator=(const TFSTCPClient&) = delete;

    bool Connected() const { return FSocket.Active(); }
    const std::string& Host() const { return FHost; }
    const std::string& Port() const { return FPort; }
    void SetHost(const std::string& Value);
    void SetPort(const std::string& Value);
    bool UseSSL() const { return FUseSSL; }
    void SetUseSSL(bool Value);

    bool Connect();
    // Why the last Connect failed, in words.
    const std::string& Error() const { return FError; }
    void Disconnect();
    // From another thread: stops the owner's read or write; the owner then disconnects.
    void Abort() { FSocket.Abort(); }
    bool StartSSL();
    bool WaitForData(int32_t Timeout);
    int32_t PeekBuf(void* Buffer, int32_t Count);
    int32_t ReceiveBuf(void* Buffer, int32_t Count);
    int32_t SendBuf(const void* Buffer, int32_t Count);
    int32_t SendString(const std::string& Text, const std::string& Suffix);
    int32_t SendStream(TStream& Stream);
    bool ReceiveLn(std::string& Line, int32_t Timeout, const std::string& Delimiter);

    TTcpClientEx& Socket() { return FSocket; }
    TFSTCPProxy& Proxy() { return FProxy; }
    TSSLClient* SSL() { return FSSL.get(); }
    TDateTime LastActive() const { return FLastActive; }
    // Monotonic milliseconds of the last receive or send.
    int64_t LastActiveMs() const { return FLastActiveMs; }
    // The longest line ReceiveLn accepts; a longer one fails.
    int32_t MaxLineLength = 16384;
    // Monotonic ms after which every wait fails at once (0 = none): bounds a whole exchange
    // however the peer spaces its bytes.
    int64_t DeadlineMs = 0;

private:
    void Stamp();
    TTcpClientEx FSocket;
    std::unique_ptr<TSSLClient> FSSL;
    TFSTCPProxy FProxy;
    std::string FHost;
    std::string FPort;
    bool FUseSSL = false;
    std::string FError;
    TDateTime FLastActive = 0;
    int64_t FLastActiveMs = 0;
};
