#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "NetTestServer.h"
#include "network/TCPClient.h"

namespace {

void ConnectTo(TFSTCPClient& C, const TTestServer& S) {
    C.SetHost("127.0.0.1");
    C.SetPort(S.PortText());
    C.Socket().ConnectTimeout = 2000;
}

// No byte of the tunnel was eaten by the handshake: what the server echoes comes back whole.
void ExpectTunnelEchoes(TFSTCPClient& C) {
    EXPECT_EQ(C.SendString("ping", ""), 4);
    char buf[5] = {};
    ASSERT_TRUE(C.WaitForData(2000));
    EXPECT_EQ(C.ReceiveBuf(buf, 4), 4);
    EXPECT_EQ(std::string(buf), "ping");
}

} // namespace

TEST(Base64, EncodesWithPadding) {
    EXPECT_EQ(Base64Encode(""), "");
    EXPECT_EQ(Base64Encode("f"), "Zg==");
    EXPECT_EQ(Base64Encode("fo"), "Zm8=");
    EXPECT_EQ(Base64Encode("foo"), "Zm9v");
    EXPECT_EQ(Base64Encode("user:pass"), "dXNlcjpwYXNz");
}

TEST(TcpClient, ReceiveLnKeepsASplitDelimiterAndStopsAtClose) {
    TTestServer server([](TTestConn& c, int index) {
        if (index == 0) {
            c.Send("abc\r");
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            c.Send("\ndef");
            c.WaitClosed(2000);
        } else {
            c.Send("xyz");
        }
    });
    TFSTCPClient c;
    ConnectTo(c, server);
    ASSERT_TRUE(c.Connect());
    std::string line;
    EXPECT_TRUE(c.ReceiveLn(line, 2000, "\r\n"));
    EXPECT_EQ(line, "abc");
    char rest[8] = {};
    ASSERT_TRUE(c.WaitForData(2000));
    EXPECT_EQ(c.ReceiveBuf(rest, 3), 3);
    EXPECT_EQ(std::string(rest), "def");
    c.Disconnect();
    ASSERT_TRUE(c.Connect());
    EXPECT_FALSE(c.ReceiveLn(line, 2000, "\r\n"));
    EXPECT_EQ(line, "xyz");
}

TEST(TcpClient, SameHostKeepsTheConnectionOtherHostClosesIt) {
    TTestServer server([](TTestConn& c, int) { c.WaitClosed(2000); });
    TFSTCPClient c;
    ConnectTo(c, server);
    ASSERT_TRUE(c.Connect());
    c.SetHost("127.0.0.1");
    EXPECT_TRUE(c.Connected());
    c.SetHost("localhost");
    EXPECT_FALSE(c.Connected());
}

TEST(TcpClient, ConnectFailsOnAClosedPortAndAbortEndsABlockedRead) {
    int port;
    {
        TTestServer gone([](TTestConn&, int) {});
        port = gone.Port();
    }
    TFSTCPClient c;
    c.SetHost("127.0.0.1");
    c.SetPort(std::to_string(port));
    c.Socket().ConnectTimeout = 1000;
    EXPECT_FALSE(c.Connect());

    TTestServer silent([](TTestConn& conn, int) { conn.WaitClosed(3000); });
    ConnectTo(c, silent);
    ASSERT_TRUE(c.Connect());
    std::thread killer([&c] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.Abort();
    });
    std::string line;
    EXPECT_FALSE(c.ReceiveLn(line, 5000, "\r\n"));
    killer.join();
    c.Disconnect();
}

namespace {

// An HTTP CONNECT proxy: answers with the given text (byte by byte) and then echoes.
TTestServer ConnectProxy(std::string Answer, std::string* Seen) {
    return TTestServer([Answer, Seen](TTestConn& c, int) {
        std::string req;
        if (!c.ReadRequest(req)) return;
        *Seen = req;
        c.SendBytewise(Answer);
        std::string ping;
        if (c.ReadExact(4, ping)) c.Send(ping);
    });
}

} // namespace

TEST(HttpProxy, TunnelStandsAfterTheHeaderLinesAndAuthIsSent) {
    std::string seen;
    TTestServer proxy =
        ConnectProxy("HTTP/1.0 200 Connection established\r\nProxy-Agent: t\r\nX-A: b\r\n\r\n", &seen);
    TFSProxyInfo info{pkHttp, "127.0.0.1", proxy.PortText(), "user", "pass", ""};
    TFSTCPClient c;
    c.Proxy().AssignInfo(info);
    c.SetHost("dest.example");
    c.SetPort("8080");
    ASSERT_TRUE(c.Connect());
    EXPECT_EQ(seen, "CONNECT dest.example:8080 HTTP/1.0\r\nProxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n");
    ExpectTunnelEchoes(c);
}

TEST(HttpProxy, RefusalClosesTheSocket) {
    std::string seen;
    TTestServer proxy = ConnectProxy("HTTP/1.0 407 Proxy Authentication Required\r\nX: y\r\n\r\n", &seen);
    TFSProxyInfo info{pkHttp, "127.0.0.1", proxy.PortText(), "", "", ""};
    TFSTCPClient c;
    c.Proxy().AssignInfo(info);
    c.SetHost("dest.example");
    c.SetPort("80");
    EXPECT_FALSE(c.Connect());
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(seen.find("Proxy-Authorization"), std::string::npos);
}

namespace {

struct SocksScript {
    uint8_t Method = 0;     // chosen method
    uint8_t AuthStatus = 0; // reply to user/password
    uint8_t Reply = 0;      // reply code
    uint8_t AddressType = 1;
};

TTestServer SocksServer(SocksScript S, std::string* Seen) {
    return TTestServer([S, Seen](TTestConn& c, int) {
        std::string greet;
        if (!c.ReadExact(3, greet)) return;
        *Seen = greet;
        c.Send(std::string{char(5), char(S.Method)});
        if (S.Method == 2) {
            std::string head;
            if (!c.ReadExact(2, head)) return;
            std::string user, plen, pass;
            c.ReadExact(uint8_t(head[1]), user);
            c.ReadExact(1, plen);
            c.ReadExact(uint8_t(plen[0]), pass);
            *Seen += head + user + plen + pass;
            c.Send(std::string{char(1), char(S.AuthStatus)});
            if (S.AuthStatus != 0) return;
        } else if (S.Method != 0) {
            return;
        }
        std::string req;
        if (!c.ReadExact(5, req)) return;
        std::string rest;
        c.ReadExact(uint8_t(req[4]) + 2, rest);
        *Seen += req + rest;
        std::string reply{char(5), char(S.Reply), char(0), char(S.AddressType)};
        if (S.AddressType == 1)
            reply += std::string{char(127), char(0), char(0), char(1), char(0x1F), char(0x90)};
        if (S.AddressType == 3) reply += std::string{char(4)} + "host" + std::string{char(0), char(80)};
        if (S.AddressType == 4) reply += std::string(16, '\0') + std::string{char(0), char(80)};
        c.Send(reply);
        std::string ping;
        if (c.ReadExact(4, ping)) c.Send(ping);
    });
}

} // namespace

TEST(Socks5, GrantedWithEitherAddressKindAndCredentials) {
    for (uint8_t kind : {uint8_t(1), uint8_t(3), uint8_t(4)}) {
        SCOPED_TRACE(int(kind));
        std::string seen;
        TTestServer proxy = SocksServer({2, 0, 0, kind}, &seen);
        TFSTCPClient c;
        c.Proxy().AssignInfo({pkSocks5, "127.0.0.1", proxy.PortText(), "bob", "pw", ""});
        c.SetHost("dest.example");
        c.SetPort("8080");
        ASSERT_TRUE(c.Connect());
        std::string expected = std::string{5, 1, 2} + std::string{1, 3} + "bob" + std::string{2} + "pw" +
                               std::string{5, 1, 0, 3, 12} + "dest.example" +
                               std::string{char(0x1F), char(0x90)};
        EXPECT_EQ(seen, expected);
        ASSERT_NO_FATAL_FAILURE(ExpectTunnelEchoes(c));
    }
}

TEST(Socks5, EveryReplyCodeRaisesItsMessage) {
    const char* messages[] = {"General SOCKS server failure.", "Connection not allowed by ruleset.",
                              "Network unreachable.",          "Host unreachable.",
                              "Connection refused.",           "TTL expired.",
                              "Command not supported.",        "Address type not supported.",
                              "Unknown socks error."};
    for (int code = 1; code <= 9; ++code) {
        SCOPED_TRACE(code);
        std::string seen;
        TTestServer proxy = SocksServer({0, 0, uint8_t(code), 1}, &seen);
        TFSTCPClient c;
        c.Proxy().AssignInfo({pkSocks5, "127.0.0.1", proxy.PortText(), "", "", ""});
        c.SetHost("dest.example");
        c.SetPort("80");
        try {
            c.Connect();
            ADD_FAILURE() << "no exception";
        } catch (const ESocksProxyError& e) {
            EXPECT_STREQ(e.what(), messages[code - 1]);
        }
        EXPECT_FALSE(c.Connected());
    }
}

TEST(Socks5, WrongMethodBadAuthLongNamesAndSilence) {
    std::string seen;
    {
        TTestServer proxy = SocksServer({0, 0, 0, 1}, &seen);
        TFSTCPClient c;
        c.Proxy().AssignInfo({pkSocks5, "127.0.0.1", proxy.PortText(), "bob", "pw", ""});
        c.SetHost("d");
        c.SetPort("80");
        EXPECT_THROW(c.Connect(), ESocksProxyError);
    }
    {
        TTestServer proxy = SocksServer({2, 1, 0, 1}, &seen);
        TFSTCPClient c;
        c.Proxy().AssignInfo({pkSocks5, "127.0.0.1", proxy.PortText(), "bob", "pw", ""});
        c.SetHost("d");
        c.SetPort("80");
        try {
            c.Connect();
            ADD_FAILURE();
        } catch (const ESocksProxyError& e) {
            EXPECT_STREQ(e.what(), "Authentication error to socks server.");
        }
    }
    {
        TTestServer proxy = SocksServer({0, 0, 0, 1}, &seen);
        TFSTCPClient c;
        c.Proxy().AssignInfo({pkSocks5, "127.0.0.1", proxy.PortText(), "", "", ""});
        c.SetHost(std::string(256, 'h'));
        c.SetPort("80");
        EXPECT_FALSE(c.Connect());
        c.Proxy().AssignInfo({pkSocks5, "127.0.0.1", proxy.PortText(), std::string(256, 'u'), "p", ""});
        c.SetHost("d");
        EXPECT_FALSE(c.Connect());
    }
    {
        TTestServer quiet([](TTestConn& conn, int) { conn.WaitClosed(3000); });
        TFSTCPClient c;
        c.Socket().ConnectTimeout = 100;
        c.Proxy().AssignInfo({pkSocks5, "127.0.0.1", quiet.PortText(), "", "", ""});
        c.SetHost("d");
        c.SetPort("80");
        try {
            c.Connect();
            ADD_FAILURE();
        } catch (const ESocksProxyError& e) {
            EXPECT_STREQ(e.what(), "timeout");
        }
    }
}
