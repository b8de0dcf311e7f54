#include "network/TCPClient.h"

#include <cstring>
#include <unistd.h>
#include <vector>

#include "rtl/DateUtils.h"
#include "rtl/Streams.h"

namespace {
constexpr int32_t kProxyHeaderLines = 100;
}

TFSProxyInfo& DefaultProxyInfo() {
    static TFSProxyInfo info;
    return info;
}

std::string Base64Encode(const std::string& Data) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(4 * ((Data.size() + 2) / 3));
    size_t i = 0;
    for (; i + 2 < Data.size(); i += 3) {
        uint32_t v = (uint8_t(Data[i]) << 16) | (uint8_t(Data[i + 1]) << 8) | uint8_t(Data[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < Data.size()) {
        uint32_t v = uint8_t(Data[i]) << 16;
        if (i + 1 < Data.size()) v |= uint8_t(Data[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < Data.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// ---- proxy -------------------------------------------------------------------------------

void TFSTCPProxy::AssignInfo(const TFSProxyInfo& Info) {
    FKind = Info.Kind;
    FHost = Info.Host;
    FPort = Info.Port;
    FUserName = Info.UserName;
    FPassword = Info.Password;
}

bool TFSTCPProxy::ConnectThrough(const std::string& Host, const std::string& Port) {
    TTcpClientEx& sock = FClient->Socket();
    FTimeout = sock.ConnectTimeout != 0 ? sock.ConnectTimeout : 10000;
    if (FKind > pkSocks5) return false;
    if (FKind == pkDirect) {
        sock.RemoteHost = Host;
        sock.RemotePort = Port;
        return sock.Connect();
    }
    sock.RemoteHost = FHost;
    sock.RemotePort = FPort;
    if (!sock.Connect()) return false;
    bool ok = false;
    try {
        ok = FKind == pkHttp ? HttpConnect(Host, Port) : Socks5Connect(Host, Port);
    } catch (...) {
        sock.Close();
        throw;
    }
    if (!ok) sock.Close();
    return ok;
}

bool TFSTCPProxy::HttpConnect(const std::string& Host, const std::string& Port) {
    if (!FClient->Connected()) return false;
    // Names that could end the request line early are refused.
    for (char c : Host + Port)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127) return false;
    std::string request = "CONNECT " + Host + ":" + Port + " HTTP/1.0\r\n";
    if (!FUserName.empty())
        request += "Proxy-Authorization: Basic " + Base64Encode(FUserName + ":" + FPassword) + "\r\n";
    request += "\r\n";
    if (FClient->SendString(request, "") <= 0 || !FClient->WaitForData(FTimeout)) return false;
    std::string line;
    if (!FClient->ReceiveLn(line, FTimeout, "\r\n")) return false;
    bool granted = false;
    size_t blank = line.find(' ');
    if (blank != std::string::npos) {
        size_t d = line.find_first_of("0123456789", blank);
        if (d != std::string::npos) {
            size_t e = line.find_first_not_of("0123456789", d);
            granted = line.substr(d, e - d) == "200";
        }
    }
    // Read exactly the proxy's header lines, so no byte of the tunnel is taken.
    for (int32_t i = 0; i < kProxyHeaderLines; ++i) {
        if (!FClient->ReceiveLn(line, FTimeout, "\r\n")) return false;
        if (line.empty()) return granted;
    }
    return false;
}

void TFSTCPProxy::SocksWait() {
    if (!FClient->WaitForData(FTimeout)) throw ESocksProxyError("timeout");
}

bool TFSTCPProxy::SocksReceive(uint8_t* Buffer, int32_t Count) {
    int32_t got = 0;
    while (got < Count) {
        int32_t n = FClient->ReceiveBuf(Buffer + got, Count - got);
        if (n <= 0) return false;
        got += n;
        if (got < Count) SocksWait();
    }
    return true;
}

bool TFSTCPProxy::Socks5Connect(const std::string& Host, const std::string& Port) {
    if (!FClient->Connected()) return false;
    // Each name travels with a one-byte length.
    if (Host.empty() || Host.size() > 255 || FUserName.size() > 255 || FPassword.size() > 255) return false;
    int port = -1;
    try {
        port = StrToInt(Port);
    } catch (const Exception&) {
        return false;
    }
    if (port < 0 || port > 65535) return false;
    uint8_t method = FUserName.empty() ? 0x00 : 0x02;
    uint8_t greeting[3] = {5, 1, method};
    if (FClient->SendBuf(greeting, 3) != 3) return false;
    SocksWait();
    uint8_t reply[5];
    if (!SocksReceive(reply, 2)) return false;
    if (reply[1] != method || reply[1] == 0xFF)
        throw ESocksProxyError("Invalid socks authentication method.");
    if (!FUserName.empty()) {
        std::string auth;
        auth += char(1);
        auth += char(FUserName.size());
        auth += FUserName;
        auth += char(FPassword.size());
        auth += FPassword;
        if (FClient->SendString(auth, "") != int32_t(auth.size())) return false;
        SocksWait();
        if (!SocksReceive(reply, 2)) return false;
        if (reply[1] != 0) throw ESocksProxyError("Authentication error to socks server.");
    }
    std::string req;
    req += char(5);
    req += char(1);
    req += char(0);
    req += char(3);
    req += char(Host.size());
    req += Host;
    req += char(port >> 8);
    req += char(port & 0xFF);
    if (FClient->SendString(req, "") != int32_t(req.size())) return false;
    SocksWait();
    if (!SocksReceive(reply, 5)) return false;
    static const char* const kErrors[] = {
        "General SOCKS server failure.", "Connection not allowed by ruleset.",
        "Network unreachable.",          "Host unreachable.",
        "Connection refused.",           "TTL expired.",
        "Command not supported.",        "Address type not supported."};
    if (reply[1] != 0) throw ESocksProxyError(reply[1] <= 8 ? kErrors[reply[1] - 1] : "Unknown socks error.");
    int32_t rest;
    switch (reply[3]) {
    case 1:
        rest = 5;
        break;
    case 3:
        rest = reply[4] + 2;
        break;
    case 4:
        rest = 17;
        break;
    default:
        return false; // the length of the bound address is unknown
    }
    SocksWait();
    uint8_t tail[300];
    SocksReceive(tail, rest);
    return true;
}

// ---- client ------------------------------------------------------------------------------

TFSTCPClient::TFSTCPClient() : FProxy(this) {
    FProxy.AssignInfo(DefaultProxyInfo());
}

TFSTCPClient::~TFSTCPClient() {
    Disconnect();
}

void TFSTCPClient::SetHost(const std::string& Value) {
    if (Value == FHost) return;
    Disconnect();
    FHost = Value;
}

void TFSTCPClient::SetPort(const std::string& Value) {
    if (Value == FPort) return;
    Disconnect();
    FPort = Value;
}

void TFSTCPClient::SetUseSSL(bool Value) {
    if (Value == FUseSSL) return;
    FUseSSL = Value;
    if (!Connected()) return;
    if (Value)
        FUseSSL = StartSSL();
    else
        FSSL.reset();
}

bool TFSTCPClient::Connect() {
    if (Connected()) return true;
    FError.clear();
    bool ok = FProxy.ConnectThrough(FHost, FPort);
    if (!ok) {
        FError = FSocket.Error();
        if (FError.empty() || FProxy.UsesProxy())
            FError = "no connection to " + FHost + ":" + FPort +
                     (FProxy.UsesProxy() ? " through the proxy" : "") +
                     (FSocket.Error().empty() ? "" : ": " + FSocket.Error());
    }
    if (ok && FUseSSL && !StartSSL()) {
        Disconnect();
        return false;
    }
    return ok;
}

void TFSTCPClient::Disconnect() {
    FSSL.reset();
    FSocket.Close();
}

bool TFSTCPClient::StartSSL() {
    if (FSSL) return true;
    if (!FSocket.Active()) return false;
    auto ssl = std::make_unique<TSSLClient>(FSocket.Handle(), FHost);
    if (!ssl->Connect()) {
        FError = ssl->ErrorText();
        return false;
    }
    FSSL = std::move(ssl);
    return true;
}

bool TFSTCPClient::WaitForData(int32_t Timeout) {
    if (!FSocket.Active()) return false;
    if (FSSL && FSSL->Pending() > 0) return true;
    if (DeadlineMs > 0) {
        int64_t left = DeadlineMs - MonotonicMs();
        if (left <= 0) return false;
        if (Timeout < 0 || left < Timeout) Timeout = static_cast<int32_t>(left);
    }
    return FSocket.WaitForData(Timeout);
}

int32_t TFSTCPClient::PeekBuf(void* Buffer, int32_t Count) {
    return FSSL ? FSSL->Peek(Buffer, Count) : FSocket.PeekBuf(Buffer, Count);
}

void TFSTCPClient::Stamp() {
    FLastActive = Now();
    FLastActiveMs = MonotonicMs();
}

int32_t TFSTCPClient::ReceiveBuf(void* Buffer, int32_t Count) {
    int32_t n = FSSL ? FSSL->Read(Buffer, Count) : FSocket.ReceiveBuf(Buffer, Count);
    Stamp();
    return n;
}

int32_t TFSTCPClient::SendBuf(const void* Buffer, int32_t Count) {
    int32_t n = FSSL ? FSSL->Write(Buffer, Count) : FSocket.SendBuf(Buffer, Count);
    Stamp();
    return n;
}

int32_t TFSTCPClient::SendString(const std::string& Text, const std::string& Suffix) {
    std::string all = Text + Suffix;
    return SendBuf(all.data(), static_cast<int32_t>(all.size()));
}

int32_t TFSTCPClient::SendStream(TStream& Stream) {
    char buf[512];
    int32_t total = 0;
    for (;;) {
        int32_t n = Stream.Read(buf, sizeof buf);
        if (n <= 0) break;
        int32_t s = SendBuf(buf, n);
        if (s <= 0) return s < 0 ? s : total;
        total += s;
    }
    return total;
}

bool TFSTCPClient::ReceiveLn(std::string& Line, int32_t Timeout, const std::string& Delimiter) {
    Line.clear();
    if (Delimiter.empty()) return false;
    char buf[512];
    for (;;) {
        if (!WaitForData(Timeout)) return false;
        int32_t n = PeekBuf(buf, 511);
        if (n <= 0) return false;
        std::string_view peeked(buf, static_cast<size_t>(n));
        size_t at = peeked.find(Delimiter);
        bool found = at != std::string_view::npos;
        int32_t take;
        if (found)
            take = static_cast<int32_t>(at + Delimiter.size());
        else if (n > int32_t(Delimiter.size()) - 1)
            take = n - (int32_t(Delimiter.size()) - 1);
        else
            take = 0;
        if (take == 0) {
            // Only part of a delimiter has arrived: wait for more, unless no more can come.
            int64_t deadline = MonotonicMs() + (Timeout > 0 ? Timeout : 0);
            bool more = false;
            while (!more) {
                if (FSocket.PeerClosed()) break;
                usleep(1000);
                char probe[512];
                more = PeekBuf(probe, 511) > n;
                if (!more && (MonotonicMs() >= deadline || !FSocket.Active())) return false;
            }
            if (!more) {
                int32_t got = ReceiveBuf(buf, n);
                if (got > 0) Line.append(buf, static_cast<size_t>(got));
                return false;
            }
            continue;
        }
        int32_t got = ReceiveBuf(buf, take);
        if (got <= 0) return false;
        std::string_view part(buf, static_cast<size_t>(got));
        if (found && got == take) part.remove_suffix(Delimiter.size());
        Line.append(part);
        if (found && got == take) return true;
        if (MaxLineLength > 0 && int32_t(Line.size()) > MaxLineLength) return false;
    }
}
