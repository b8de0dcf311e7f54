#include "network/HTTPClient.h"

#include <cmath>

#include "foundation/Log.h"
#include "network/Cookies.h"
#include "network/HttpDate.h"
#include "rtl/Streams.h"

namespace {

const char kBoundary[] = "---------------------------7d7da1b60556";

// A whole decimal number of at most 18 digits; false for anything else.
bool ParseDecimal(const std::string& Text, int64_t& Value) {
    std::string t = TrimBlanks(Text);
    if (t.empty() || t.size() > 18) return false;
    Value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        Value = Value * 10 + (c - '0');
    }
    return true;
}

bool IsMultipart(const std::vector<TMultiPartFormData>& Parts) {
    return Parts.size() > 1 || (!Parts.empty() && !Parts[0].Name.empty());
}

std::string PartHeader(const TMultiPartFormData& Part) {
    std::string h = "Content-Disposition: form-data; name=\"" + XmlEscape(Part.Name) + "\"";
    if (!Part.FileName.empty())
        h += "; filename=\"" + XmlEscape(Part.FileName) + "\"\r\nContent-Type:file\r\n\r\n";
    else
        h += "\r\n\r\n";
    return h;
}

} // namespace

THTTPClient::THTTPClient() {
    FTcp.SetPort("80");
}

THTTPClient::~THTTPClient() {
    FAborted = true;
    FTcp.Disconnect();
}

bool THTTPClient::OwnerThread() const {
    // Before its first request the client has no owner and holds no connection to close.
    return FOwner.load() == std::this_thread::get_id();
}

void THTTPClient::Disconnect() {
    FAborted = true;
    if (OwnerThread())
        FTcp.Disconnect();
    else
        FTcp.Abort(); // the owner closes it once it has left its read or write
}

bool THTTPClient::Refuse(const std::string& Reason) {
    if (FLastError.empty()) FLastError = Reason;
    return false;
}

bool THTTPClient::Failed() {
    if (FLastError.empty()) FLastError = FAborted ? "the request was stopped" : "the request failed";
    if (!FLogged) {
        FLogged = true;
        WriteLog("HTTP: " + FURL + ": " + FLastError);
    }
    return false;
}

void THTTPClient::CloseIfAborted() {
    if (FAborted) FTcp.Disconnect();
}

void THTTPClient::ClearResponse() {
    FHeaders.clear();
    FContentLength = 0;
    FHasContentLength = false;
    FStatusCode = 0;
    FAborted = false;
}

// ---- headers -------------------------------------------------------------------------------

std::string THTTPClient::GetHeaderValue(const std::string& Name, char Delimiter) const {
    std::string name = UpperCase(Name);
    for (const std::string& line : FHeaders) {
        if (UpperCase(line.substr(0, name.size())) != name) continue;
        size_t p = line.find(Delimiter, name.size());
        if (p == std::string::npos) continue;
        // "Name:" only, not a longer name that begins the same way.
        if (Delimiter == ':' && !TrimBlanks(line.substr(name.size(), p - name.size())).empty()) continue;
        return TrimBlanks(line.substr(p + 1));
    }
    return {};
}

std::string THTTPClient::GetHeaderByIndex(int Index) const {
    switch (Index) {
    case 0:
        return GetHeaderValue("HTTP/", ' ');
    case 1:
        return GetHeaderValue("Connection", ':');
    case 2:
        return GetHeaderValue("Content-Length", ':');
    case 4:
        return GetHeaderValue("Transfer-Encoding", ':');
    case 6:
        return GetHeaderValue("Content-Encoding", ':');
    case 7:
        return GetHeaderValue("Keep-Alive", ':');
    case 8:
        return GetHeaderValue("Last-Modified", ':');
    default:
        return {};
    }
}

int64_t THTTPClient::GetHeaderInt(int Index, int64_t Default) const {
    std::string v = GetHeaderByIndex(Index);
    size_t b = v.find_first_of("0123456789");
    if (b == std::string::npos) return Default;
    size_t e = v.find_first_not_of("0123456789", b);
    int64_t n;
    return ParseDecimal(v.substr(b, e - b), n) ? n : Default;
}

int32_t THTTPClient::GetKeepAliveParams(int32_t& Max) const {
    std::string v = GetHeaderByIndex(7);
    int32_t timeout = 0;
    Max = 0;
    while (!v.empty()) {
        std::string part = Fetch(v, ",");
        std::string name = TrimBlanks(Fetch(part, "="));
        int64_t n;
        if (!ParseDecimal(part, n) || n > 86400) continue;
        if (SameText(name, "timeout")) timeout = static_cast<int32_t>(n);
        if (SameText(name, "max")) Max = static_cast<int32_t>(n);
    }
    return timeout;
}

int32_t THTTPClient::GetKeepAliveTimeout() const {
    if (!FTcp.Connected()) return 0;
    int32_t max;
    int64_t idle = (MonotonicMs() - FTcp.LastActiveMs()) / 1000;
    return static_cast<int32_t>(std::max<int64_t>(0, GetKeepAliveParams(max) - idle));
}

bool THTTPClient::KeepsConnection() const {
    return SameText(GetHeaderByIndex(1), "Keep-Alive");
}

int THTTPClient::ContentCoding() const {
    std::string v = GetHeaderByIndex(6);
    if (SameText(v, "deflate")) return 1;
    if (SameText(v, "gzip")) return 2;
    return 0;
}

// ---- connection and request ----------------------------------------------------------------

bool THTTPClient::Connect(const std::string& Host, const std::string& Port, bool Secure) {
    if (FAborted) FTcp.Disconnect();
    FTcp.SetHost(Host);
    FTcp.SetPort(Port);
    if (FTcp.Connected() && FTcp.UseSSL() != Secure) FTcp.Disconnect();
    if (FTcp.Connected()) {
        int32_t max;
        int64_t idle = std::llround((MonotonicMs() - FTcp.LastActiveMs()) / 1000.0);
        if (idle >= GetKeepAliveParams(max)) FTcp.Disconnect();
    }
    FReused = FTcp.Connected();
    ClearResponse();
    FTcp.SetUseSSL(Secure);
    if (FReused) return true;
    ++FConnectCount;
    // A TLS handshake or record read blocks inside the library: the socket's own time-outs
    // bound those waits.
    FTcp.Socket().ReceiveTimeout = Timeout;
    FTcp.Socket().SendTimeout = Timeout;
    return FTcp.Connect();
}

bool THTTPClient::OpenURL(const std::string& URL, const std::vector<TMultiPartFormData>& Parts,
                          const THttpRequestOptions& Options) {
    FOwner = std::this_thread::get_id();
    FRedirects = 0;
    FURL = URL;
    FLastError.clear();
    FLogged = false;
    // One clock for the whole request, redirects and body included.
    int32_t span = FDeadlineSpan > 0 ? FDeadlineSpan : Deadline;
    FTcp.DeadlineMs = span > 0 ? MonotonicMs() + span : 0;
    if (OpenOne(URL, Parts, Options)) return true;
    return Failed();
}

bool THTTPClient::OpenOne(const std::string& URL, const std::vector<TMultiPartFormData>& Parts,
                          const THttpRequestOptions& Options) {
    TSplitURL u;
    SplitURL(URL, u);
    // Nothing of the address may end a header line or the request line early.
    if (HasHeaderBreak(u.HostAndPort) || u.HostAndPort.find(' ') != std::string::npos)
        return Refuse("the address holds a line break or a blank in its host");
    std::string lower = LowerCase(URL);
    bool absolute = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    bool secure = absolute ? lower.rfind("https://", 0) == 0 : FTcp.UseSSL();
    if (AutoReferer && Referer.empty()) {
        size_t last = URL.rfind('/');
        if (last != std::string::npos) Referer = URL.substr(0, last);
    }
    std::string host = u.Host, port = u.Port, hostValue = u.HostAndPort;
    if (host.empty()) {
        if (absolute) return Refuse("the address names no host");
        host = FTcp.Host();
        port = FTcp.Port();
        hostValue = host;
        if (!port.empty() && port != "80" && !(secure && port == "443")) hostValue += ":" + port;
    }
    if (host.empty()) return Refuse("the address names no host");
    if (port.empty()) port = "80";
    if (!Connect(host, port, secure)) {
        CloseIfAborted();
        return Refuse(FTcp.Error().empty() ? "no connection to " + host + ":" + port : FTcp.Error());
    }
    return DoRequest(hostValue, u.Path, Parts, Options);
}

std::string THTTPClient::BuildRequest(const std::string& HostValue, const std::string& Path,
                                      const std::vector<TMultiPartFormData>& Parts,
                                      const THttpRequestOptions& Options,
                                      std::vector<int64_t>& StreamStarts) {
    auto line = [](std::string& r, const std::string& l) { r += l + "\r\n"; };
    std::string method = Options.Method == THttpMethod::Head ? "HEAD" : Parts.empty() ? "GET" : "POST";
    std::string r;
    line(r, method + " " + Path + " HTTP/1." + std::to_string(MinorVersion));
    line(r, "Host: " + HostValue);
    if (!HasHeaderBreak(Accept)) line(r, "Accept: " + Accept);
    line(r, "Pragma: no-cache");
    line(r, "Cache-Control: no-cache");
    if (Options.Range == THttpRange::Range && Options.Start >= 1) {
        if (Options.Extent < 1)
            line(r, "Range: bytes=" + std::to_string(Options.Start) + "-");
        else // the end is the last byte asked for
            line(r, "Range: bytes=" + std::to_string(Options.Start) + "-" +
                        std::to_string(Options.Start + Options.Extent - 1));
    }
    if (!Referer.empty() && !HasHeaderBreak(Referer)) line(r, "Referer: " + Referer);
    if (!UserAgent.empty() && !HasHeaderBreak(UserAgent)) line(r, "User-Agent: " + UserAgent);
    std::string cookies = CookieManager().GetCookieHeader(
        HostValue, Path, FTcp.UseSSL() ? TCookieChannel::Secure : TCookieChannel::Plain);
    if (!cookies.empty()) line(r, "Cookie: " + cookies);
    line(r, KeepAlive ? "Connection: Keep-Alive" : "Connection: close");
    if (AcceptEncoding) line(r, "Accept-Encoding: gzip,deflate");
    if (Options.IfModifiedSince != 0)
        line(r, "If-Modified-Since:" + LocalDateTimeToHttpStr(Options.IfModifiedSince));
    StreamStarts.clear();
    for (const TMultiPartFormData& p : Parts)
        StreamStarts.push_back(p.Stream ? p.Stream->Position() : 0);
    if (Parts.empty()) {
        r += "\r\n";
    } else if (IsMultipart(Parts)) {
        line(r, std::string("Content-Type:multipart/form-data; boundary=") + kBoundary);
    } else {
        TStream* s = Parts[0].Stream;
        int64_t length = s ? s->Size() - s->Position() : 0;
        if (dynamic_cast<TStringStream*>(s)) {
            line(r, "Content-Type:application/x-www-form-urlencoded; charset=UTF-8");
        } else {
            line(r, "Content-Type:application/octet-stream");
            line(r, "Content-Transfer-Encoding: binary");
        }
        line(r, "Content-Length: " + std::to_string(length));
        r += "\r\n";
    }
    return r;
}

bool THTTPClient::SendBody(const std::vector<TMultiPartFormData>& Parts,
                           const std::vector<int64_t>& StreamStarts) {
    if (!IsMultipart(Parts)) {
        TStream* s = Parts[0].Stream;
        if (!s) return true;
        s->SetPosition(StreamStarts[0]);
        return FTcp.SendStream(*s) >= 0;
    }
    const std::string b = std::string("--") + kBoundary;
    FPosition = 0;
    FContentLength = 0;
    int last = -1;
    for (size_t i = 0; i < Parts.size(); ++i)
        if (Parts[i].Stream) last = static_cast<int>(i);
    int64_t total = static_cast<int64_t>(b.size()) + 2;
    for (size_t i = 0; i < Parts.size(); ++i) {
        if (!Parts[i].Stream) continue;
        int64_t size = Parts[i].Stream->Size();
        FContentLength += size;
        total += static_cast<int64_t>(PartHeader(Parts[i]).size()) + size + 2 +
                 static_cast<int64_t>(b.size()) + (static_cast<int>(i) == last ? 4 : 2);
    }
    auto send = [this](const std::string& t) {
        return FTcp.SendString(t, "") == static_cast<int32_t>(t.size());
    };
    if (!send("Content-Length:" + std::to_string(total) + "\r\n\r\n")) return false;
    if (!send(b + "\r\n")) return false;
    std::vector<char> buf(static_cast<size_t>(std::max(BufferSize, 512)));
    for (size_t i = 0; i < Parts.size(); ++i) {
        TStream* s = Parts[i].Stream;
        if (!s) continue;
        s->SetPosition(0);
        if (!send(PartHeader(Parts[i]))) return false;
        for (;;) {
            int32_t n = s->Read(buf.data(), static_cast<int32_t>(buf.size()));
            if (n <= 0) break;
            if (FTcp.SendBuf(buf.data(), n) != n) return false;
            FPosition += n;
            DoProgress();
        }
        if (!send("\r\n" + b)) return false;
        if (!send(static_cast<int>(i) == last ? "--\r\n" : "\r\n")) return false;
    }
    return true;
}

bool THTTPClient::WaitForResponseData() {
    if (FTcp.WaitForData(Timeout)) return true;
    if (FTcp.Connected() && !FAborted) {
        FState = 2;
        return Refuse("no answer from " + FTcp.Host() + " within " + std::to_string(Timeout) + " ms");
    }
    return false;
}

bool THTTPClient::ReadResponseHeader() {
    FHeaders.clear();
    FContentLength = 0;
    FStatusCode = 0;
    if (!WaitForResponseData()) return false;
    int32_t bytes = 0;
    int32_t saved = FTcp.MaxLineLength;
    FTcp.MaxLineLength = std::min(saved, MaxHeaderBytes);
    bool ok = false;
    for (;;) {
        std::string line;
        if (!FTcp.ReceiveLn(line, Timeout, "\r\n")) {
            // Silence on an open connection is a time-out; a closed one is a failure.
            bool late = FTcp.DeadlineMs > 0 && MonotonicMs() >= FTcp.DeadlineMs;
            if (FTcp.Connected() && !FAborted && (late || !FTcp.Socket().WaitForData(0))) {
                FState = 2;
                Refuse("no whole response header from " + FTcp.Host() + " in time");
            } else if (static_cast<int32_t>(line.size()) >= FTcp.MaxLineLength) {
                Refuse("a response header line is longer than " + std::to_string(FTcp.MaxLineLength) +
                       " bytes");
            } else if (!FAborted) {
                Refuse("the connection ended before the response header was whole");
            }
            break;
        }
        if (line.empty()) {
            ok = !FHeaders.empty();
            if (!ok) Refuse("the answer is not HTTP");
            break;
        }
        if (FHeaders.empty() && line.rfind("HTTP/", 0) != 0) {
            Refuse("the answer is not HTTP");
            break;
        }
        bytes += static_cast<int32_t>(line.size()) + 2;
        if (bytes > MaxHeaderBytes) {
            Refuse("the response header passes the cap of " + std::to_string(MaxHeaderBytes) + " bytes");
            break;
        }
        if (static_cast<int32_t>(FHeaders.size()) >= MaxHeaderLines) {
            Refuse("the response header passes the cap of " + std::to_string(MaxHeaderLines) + " lines");
            break;
        }
        FHeaders.push_back(std::move(line));
    }
    FTcp.MaxLineLength = saved;
    return ok;
}

// Every Content-Length field and every member of a list in one must give the same number; two
// different lengths leave the body's end unknown and the response is refused.
bool THTTPClient::TakeContentLength() {
    for (const std::string& line : FHeaders) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || !SameText(TrimBlanks(line.substr(0, colon)), "Content-Length"))
            continue;
        std::string list = line.substr(colon + 1);
        while (true) {
            size_t comma = list.find(',');
            int64_t n;
            if (!ParseDecimal(list.substr(0, comma), n)) return false;
            if (FHasContentLength && n != FContentLength) return false;
            FContentLength = n;
            FHasContentLength = true;
            if (comma == std::string::npos) break;
            list.erase(0, comma + 1);
        }
    }
    return true;
}

void THTTPClient::StoreCookies(const std::string& HostValue, const std::string& Path) {
    for (const std::string& line : FHeaders) {
        if (UpperCase(line.substr(0, 10)) != "SET-COOKIE") continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        CookieManager().ParseSetCookie(HostValue, TrimBlanks(line.substr(colon + 1)), Path);
    }
}

bool THTTPClient::DoRequest(const std::string& HostValue, const std::string& Path,
                            const std::vector<TMultiPartFormData>& Parts,
                            const THttpRequestOptions& Options) {
    std::string path = URLEncodePath(Path);
    FHeadRequest = Options.Method == THttpMethod::Head;
    bool ok = false;
    for (;;) {
        ClearResponse();
        std::vector<int64_t> starts;
        std::string request = BuildRequest(HostValue, path, Parts, Options, starts);
        ok = FTcp.SendString(request, "") == static_cast<int32_t>(request.size()) &&
             (Parts.empty() || SendBody(Parts, starts)) && ReadResponseHeader();
        if (ok || !FReused || FAborted) break;
        // A kept connection the server has closed meanwhile: once more on a new one.
        FLastError.clear();
        FReused = false;
        FTcp.Disconnect();
        ++FConnectCount;
        if (!FTcp.Connect()) break;
        for (size_t i = 0; i < Parts.size(); ++i)
            if (Parts[i].Stream) Parts[i].Stream->SetPosition(starts[i]);
    }
    if (!ok) {
        if (FState == 2 || FAborted) FTcp.Disconnect();
        return false;
    }
    FStatusCode = static_cast<int32_t>(GetHeaderInt(0, 0));
    switch (FStatusCode) {
    case 200:
    case 206: {
        StoreCookies(HostValue, path);
        if (!TakeContentLength()) {
            FTcp.Disconnect();
            return Refuse("the Content-Length header is given twice with different values, or is no number");
        }
        return true;
    }
    case 301:
    case 302:
    case 303:
    case 307:
    case 308: {
        std::string location = GetHeaderValue("Location", ':');
        // The redirect's own body is not read: the connection cannot carry another request.
        FTcp.Disconnect();
        if (location.empty()) return Refuse("a redirect without a Location header");
        if (HasHeaderBreak(location)) return Refuse("a redirect to an address with a line break");
        if (++FRedirects > MaxRedirects)
            return Refuse("more than " + std::to_string(MaxRedirects) + " redirects");
        std::string lower = LowerCase(location);
        bool absolute = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
        if (!absolute && !RedirectSchemeAllowed(location)) return false;
        if (FTcp.UseSSL() && lower.rfind("http://", 0) == 0)
            return Refuse("a redirect from https to http is not followed");
        if (!absolute && location.rfind("//", 0) == 0)
            return Refuse("a redirect to another host without a scheme is not followed");
        if (!absolute && location[0] != '/') {
            std::string base = Path.substr(0, Path.find('?'));
            location = base.substr(0, base.rfind('/') + 1) + location;
        }
        THttpRequestOptions next = Options;
        next.Method = THttpMethod::Get;
        static const std::vector<TMultiPartFormData> kNone;
        return OpenOne(location, FStatusCode == 303 ? kNone : Parts, next);
    }
    case 304:
        if (Options.IfModifiedSince != 0) return true;
        return Refuse("the server answered 304 to a request that was not conditional");
    default:
        return Refuse("the server answered " + TrimBlanks(GetHeaderByIndex(0)));
    }
}

// A relative Location may not begin with a scheme of its own: "file:", "ftp:" and the like
// would otherwise be read as a path on the same server.
bool THTTPClient::RedirectSchemeAllowed(const std::string& Location) {
    size_t colon = Location.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(Location[0])))
        return true;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(Location[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return true; // a path with a colon
    }
    return Refuse("a redirect to a " + LowerCase(Location.substr(0, colon)) +
                  ": address is not followed; only http and https are");
}

bool THTTPClient::OpenRequest(const std::string& URL, const std::string& PostData,
                              const THttpRequestOptions& Options) {
    if (PostData.empty()) return OpenURL(URL, {}, Options);
    TStringStream body(PostData);
    return OpenURL(URL, {TMultiPartFormData{"", "", &body}}, Options);
}

bool THTTPClient::OpenStream(const std::string& URL, const std::string& PostData,
                             const THttpRequestOptions& Options, TStream& Target) {
    THttpRequestOptions o = Options;
    o.Method = THttpMethod::Get;
    if (!OpenRequest(URL, PostData, o)) return false;
    int64_t raw = ReadResponseBody(Target);
    if (FBodyComplete && raw >= FContentLength) return true;
    Refuse(FAborted ? "the request was stopped" : "the body ended early");
    return Failed();
}
