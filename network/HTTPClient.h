#pragma once
// A blocking HTTP/1.1 client over one transport: GET, HEAD and POST, keep-alive, redirects,
// cookies, chunked and compressed bodies. Every call runs on the owning thread except
// Disconnect, which another thread may call to abort a running request.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "network/HttpUtil.h"
#include "network/TCPClient.h"
#include "rtl/Events.h"
#include "rtl/Object.h"
#include "rtl/Types.h"

class TStream;

using THttpProgressEvent = TEvent<void(TObject* Sender, int64_t Position, int64_t Total)>;

struct TMultiPartFormData {
    std::string Name;
    std::string FileName;
    TStream* Stream = nullptr; // owned by the caller
};

enum class THttpMethod { Get, Head };
enum class THttpRange { None, Range };

struct THttpRequestOptions {
    THttpMethod Method = THttpMethod::Get;
    int64_t Extent = 0;
    int64_t Start = 0;
    THttpRange Range = THttpRange::None;
    TDateTime IfModifiedSince = 0; // local; 0 = none
};

enum class TConditional { Off, On };

class THTTPClient : public TObject {
public:
    static constexpr int32_t MaxRedirects = 10;

    THTTPClient();
    ~THTTPClient() override;

    std::string Referer;
    std::string Accept = "*/*";
    std::string UserAgent = "Mozilla/4.0 (compatible; MSIE 6.00; Quorvex)";
    int32_t Timeout = 60000;
    THttpProgressEvent OnProgress;
    int32_t BufferSize = 8192;
    int32_t MinorVersion = 1;
    bool AutoReferer = false;
    bool KeepAlive = true;
    bool AcceptEncoding = true;
    // Caps on what a server can make the client hold.
    int32_t MaxHeaderLines = 200;
    int32_t MaxHeaderBytes = 65536;
    int64_t MaxDecodedSize = int64_t(1) << 30;
    // Raw bytes of one body, whatever its target; a longer body fails while it is read.
    int64_t MaxBodySize = int64_t(1) << 30;
    // Milliseconds for a whole request, header and body (0 = none), besides the per-wait
    // Timeout; a file download has its own, longer one.
    int32_t Deadline = 300000;
    int32_t DownloadDeadline = 3600000;

    bool OpenURL(const std::string& URL, const std::vector<TMultiPartFormData>& Parts,
                 const THttpRequestOptions& Options);
    bool OpenRequest(const std::string& URL, const std::string& PostData, const THttpRequestOptions& Options);
    bool OpenStream(const std::string& URL, const std::string& PostData, const THttpRequestOptions& Options,
                    TStream& Target);
    bool DownloadFile(const std::string& URL, const std::string& PostData, const THttpRequestOptions& Options,
                      TConditional IfModified, TConditional IfAccessedToday, const std::string& FileName);
    // Reads the body of the last response into Target; returns the raw bytes read.
    int64_t ReadResponseBody(TStream& Target);
    // From any thread: ends the running request; the connection is closed.
    void Disconnect();

    std::string GetHeaderValue(const std::string& Name, char Delimiter) const;
    std::string GetHeaderByIndex(int Index) const;
    int64_t GetHeaderInt(int Index, int64_t Default) const;
    int32_t GetKeepAliveParams(int32_t& Max) const;
    int32_t GetKeepAliveTimeout() const;

    int32_t StatusCode() const { return FStatusCode; }
    uint8_t State() const { return FState; }
    void ResetState() { FState = 0; }
    int64_t ContentLength() const { return FContentLength; }
    int64_t Position() const { return FPosition; }
    const std::vector<std::string>& Headers() const { return FHeaders; }
    // Whether the last body arrived whole (and decoded cleanly).
    bool BodyComplete() const { return FBodyComplete; }
    // Why the last request or body failed, in words; empty after a success. Each reason also
    // goes to the program's log, once.
    const std::string& LastError() const { return FLastError; }
    TFSTCPClient& Transport() { return FTcp; }
    // Connections opened so far (tests count reuse with it).
    int32_t ConnectCount() const { return FConnectCount; }

private:
    bool OpenOne(const std::string& URL, const std::vector<TMultiPartFormData>& Parts,
                 const THttpRequestOptions& Options);
    bool FollowRedirect(const std::string& URL, const std::vector<TMultiPartFormData>& Parts,
                        const THttpRequestOptions& Options);
    bool Connect(const std::string& Host, const std::string& Port, bool Secure);
    void ClearResponse();
    bool DoRequest(const std::string& HostValue, const std::string& Path,
                   const std::vector<TMultiPartFormData>& Parts, const THttpRequestOptions& Options);
    std::string BuildRequest(const std::string& HostValue, const std::string& Path,
                             const std::vector<TMultiPartFormData>& Parts, const THttpRequestOptions& Options,
                             std::vector<int64_t>& StreamStarts);
    bool SendBody(const std::vector<TMultiPartFormData>& Parts, const std::vector<int64_t>& StreamStarts);
    bool ReadResponseHeader();
    bool WaitForResponseData();
    bool KeepsConnection() const;
    int ContentCoding() const;
    void StoreCookies(const std::string& HostValue, const std::string& Path);
    bool ReadBody(TStream& Target, int64_t& Total);
    bool ReadChunkedBody(TStream& Target, int64_t& Total);
    bool ReadChunkSize(int64_t& Size);
    bool ReadChunkData(TStream& Target, int64_t Size, int64_t& Total);
    bool TakeContentLength();
    void DoProgress();
    void CloseIfAborted();
    bool OwnerThread() const;
    // Keeps the first reason of a failed request; always false.
    bool Refuse(const std::string& Reason);
    // Logs the request's failure once, with its reason; always false.
    bool Failed();
    bool RedirectSchemeAllowed(const std::string& Location);

    TFSTCPClient FTcp;
    std::atomic<bool> FAborted{false};
    std::atomic<std::thread::id> FOwner{};
    int32_t FStatusCode = 0;
    uint8_t FState = 0;
    std::vector<std::string> FHeaders;
    int64_t FContentLength = 0;
    int64_t FPosition = 0;
    bool FReused = false;
    bool FHeadRequest = false;
    bool FBodyComplete = false;
    bool FHasContentLength = false;
    int32_t FRedirects = 0;
    int32_t FConnectCount = 0;
    int32_t FPrevKeepAlive = 0;
    int64_t FBodyCap = 0;      // raw bytes the body being read may have
    int32_t FDeadlineSpan = 0; // overrides Deadline for the request under way
    std::string FURL;          // the address asked for, for the log
    std::string FLastError;
    bool FLogged = false;
};
