#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sstream>
#include <unistd.h>

#include "NetTestServer.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "network/HTTPClient.h"
#include "network/SSLClient.h"
#include "rtl/Streams.h"

namespace {

struct TCert {
    EVP_PKEY* Key = nullptr;
    X509* Cert = nullptr;
    ~TCert() {
        X509_free(Cert);
        EVP_PKEY_free(Key);
    }
};

void AddExt(X509* Cert, X509* Issuer, int Nid, const char* Value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, Issuer, Cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, Nid, Value);
    X509_add_ext(Cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate made now: self-signed when Issuer is null (the test CA), else signed by it.
void MakeCert(TCert& Out, const char* CommonName, const char* AltNames, const TCert* Issuer, long Serial) {
    Out.Key = EVP_EC_gen("P-256");
    Out.Cert = X509_new();
    X509_set_version(Out.Cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(Out.Cert), Serial);
    X509_gmtime_adj(X509_getm_notBefore(Out.Cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(Out.Cert), 3600 * 24);
    X509_set_pubkey(Out.Cert, Out.Key);
    X509_NAME* name = X509_get_subject_name(Out.Cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(CommonName),
                               -1, -1, 0);
    X509* issuerCert = Issuer ? Issuer->Cert : Out.Cert;
    X509_set_issuer_name(Out.Cert, X509_get_subject_name(issuerCert));
    if (!Issuer) {
        AddExt(Out.Cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        AddExt(Out.Cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExt(Out.Cert, issuerCert, NID_basic_constraints, "CA:FALSE");
        AddExt(Out.Cert, issuerCert, NID_subject_alt_name, AltNames);
        AddExt(Out.Cert, issuerCert, NID_ext_key_usage, "serverAuth");
    }
    X509_sign(Out.Cert, Issuer ? Issuer->Key : Out.Key, EVP_sha256());
}

class TlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetSSLLibraryPath(std::string(VC_PROGRAM_DIR) + "/SSL.so");
        MakeCert(CA, "Test CA", nullptr, nullptr, 1);
        MakeCert(Leaf, "localhost", "DNS:localhost,IP:127.0.0.1", &CA, 2);
        MakeCert(Wrong, "wrong.example", "DNS:wrong.example", &CA, 3);
        char path[] = "/tmp/vccaXXXXXX";
        int fd = mkstemp(path);
        FILE* f = fdopen(fd, "w");
        PEM_write_X509(f, CA.Cert);
        fclose(f);
        CAFile = path;
    }
    static void TearDownTestSuite() {
        unlink(CAFile.c_str());
        SetSSLExtraCAFile("");
    }
    void SetUp() override {
        SetSSLExtraCAFile(CAFile);
        Client.Timeout = 2000;
        Client.Transport().Socket().ConnectTimeout = 2000;
    }

    // A TLS server presenting the given leaf; it records the SNI name it was sent.
    TTestServer Server(const TCert& Cert, std::string Answer) {
        return TTestServer([this, &Cert, Answer](TTestConn& c, int) {
            SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate(ctx, Cert.Cert);
            SSL_CTX_use_PrivateKey(ctx, Cert.Key);
            SSL* ssl = SSL_new(ctx);
            SSL_set_fd(ssl, c.Fd());
            if (SSL_accept(ssl) == 1) {
                const char* sni = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
                {
                    std::lock_guard lock(FLock);
                    FSni = sni ? sni : "";
                }
                std::string req;
                char buf[4096];
                while (req.find("\r\n\r\n") == std::string::npos) {
                    int n = SSL_read(ssl, buf, sizeof buf);
                    if (n <= 0) break;
                    req.append(buf, static_cast<size_t>(n));
                }
                c.Server->Record(req);
                SSL_write(ssl, Answer.data(), static_cast<int>(Answer.size()));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            SSL_CTX_free(ctx);
        });
    }
    std::string Sni() {
        std::lock_guard lock(FLock);
        return FSni;
    }
    std::string Get(const std::string& Url, bool& Ok) {
        TStringStream out;
        Ok = Client.OpenStream(Url, "", {}, out);
        return out.DataString();
    }

    static TCert CA, Leaf, Wrong;
    static std::string CAFile;
    THTTPClient Client;
    std::mutex FLock;
    std::string FSni;
};

TCert TlsTest::CA, TlsTest::Leaf, TlsTest::Wrong;
std::string TlsTest::CAFile;

const std::string kHello = HttpResponse(200, "OK", {"Content-Length: 5"}, "hello");

} // namespace

TEST_F(TlsTest, VerifiedHandshakeSendsTheHostName) {
    TTestServer s = Server(Leaf, kHello);
    bool ok;
    EXPECT_EQ(Get("https://localhost:" + s.PortText() + "/x", ok), "hello");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Sni(), "localhost");
    ASSERT_EQ(s.Requests().size(), 1u);
    EXPECT_NE(s.Requests()[0].find("Host: localhost:" + s.PortText() + "\r\n"), std::string::npos);
    // An address is checked against the certificate's addresses (no SNI for an address).
    TTestServer s2 = Server(Leaf, kHello);
    EXPECT_EQ(Get("https://127.0.0.1:" + s2.PortText() + "/x", ok), "hello");
    EXPECT_TRUE(ok);
}

TEST_F(TlsTest, UntrustedAndWrongNamesAreRefused) {
    {
        SetSSLExtraCAFile("");
        TTestServer s = Server(Leaf, kHello);
        bool ok;
        Get("https://localhost:" + s.PortText() + "/", ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(Client.Transport().Connected());
        EXPECT_TRUE(s.Requests().empty());
    }
    {
        SetSSLExtraCAFile(CAFile);
        TTestServer s = Server(Wrong, kHello);
        bool ok;
        Get("https://localhost:" + s.PortText() + "/", ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(s.Requests().empty());
    }
}

TEST_F(TlsTest, NoDowngradeAndPlainAfterTls) {
    TTestServer plain([](TTestConn& c, int) {
        std::string req;
        if (c.ReadRequest(req)) c.Send(kHello);
    });
    TTestServer s =
        Server(Leaf, HttpResponse(302, "Found", {"Location: " + plain.Url("/"), "Content-Length: 0"}, ""));
    bool ok;
    Get("https://localhost:" + s.PortText() + "/", ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(plain.Connections(), 0);
    // The same client then speaks plain HTTP to a plain server.
    EXPECT_EQ(Get(plain.Url("/"), ok), "hello");
    EXPECT_TRUE(ok);
}

TEST_F(TlsTest, MissingLibraryFailsClosed) {
    SSLLibraryDone();
    SetSSLLibraryPath("/nonexistent/SSL.so");
    TTestServer s = Server(Leaf, kHello);
    bool ok;
    Get("https://localhost:" + s.PortText() + "/", ok);
    EXPECT_FALSE(ok);
    SSLLibraryDone();
    SetSSLLibraryPath(std::string(VC_PROGRAM_DIR) + "/SSL.so");
}

TEST_F(TlsTest, SilentServerEndsTheHandshakeAtTheTimeOut) {
    // The server holds the connection far longer than the client's time-out and lets go only
    // once the client has closed it: a client that waited for the server would take the whole
    // hold, however quick or busy the machine.
    TTestServer s([](TTestConn& c, int) { c.WaitClosed(120000); });
    Client.Timeout = 150;
    bool ok;
    auto t0 = std::chrono::steady_clock::now();
    Get("https://localhost:" + s.PortText() + "/", ok);
    EXPECT_FALSE(ok);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
}

namespace {

// Refusals tell why: each hostile answer gives its own reason, a log line and nothing on the
// error channel.
class RefusalTest : public TlsTest {
protected:
    static void SetUpTestSuite() {
        TlsTest::SetUpTestSuite();
        MakeCert(Expired, "localhost", "DNS:localhost", &CA, 5);
        X509_gmtime_adj(X509_getm_notBefore(Expired.Cert), -3 * 86400);
        X509_gmtime_adj(X509_getm_notAfter(Expired.Cert), -86400);
        X509_sign(Expired.Cert, CA.Key, EVP_sha256());
        MakeCert(Self, "localhost", nullptr, nullptr, 6);
    }
    static std::string LogText();
    static TCert Expired, Self;
};

TCert RefusalTest::Expired, RefusalTest::Self;

// The log library is loaded once, at the first line written: the program folder it is taken
// from is set before any test runs.
class TLogFolder : public ::testing::Environment {
public:
    void SetUp() override {
        char dir[] = "/tmp/vc-netlog-XXXXXX";
        Folder = mkdtemp(dir);
        std::filesystem::create_symlink(std::string(VC_PROGRAM_DIR) + "/QZ_Log.so", Folder + "/QZ_Log.so");
        SetAppFolderOverride(Folder);
        LogInit("net.txt", -1, 0, 0);
    }
    void TearDown() override {
        SetAppFolderOverride("");
        std::filesystem::remove_all(Folder);
    }
    std::string Folder;
};

TLogFolder* const GLogFolder = static_cast<TLogFolder*>(::testing::AddGlobalTestEnvironment(new TLogFolder));

std::string RefusalTest::LogText() {
    std::ifstream in(GLogFolder->Folder + "/Log/net.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TTestServer Answering(std::string Answer) {
    return TTestServer([Answer](TTestConn& c, int) {
        std::string req;
        if (c.ReadRequest(req)) {
            c.Server->Record(req);
            c.Send(Answer);
        }
        c.WaitClosed(3000);
    });
}

} // namespace

TEST_F(RefusalTest, EachHostileAnswerGivesItsOwnReasonAndALogLine) {
    struct TCase {
        const char* Name;
        const TCert* Cert; // a TLS server with it, else a plain one
        std::string Answer;
        const char* Says;
    };
    const TCase cases[] = {
        {"expired", &Expired, kHello, "certificate has expired"},
        {"self-signed", &Self, kHello, "signed certificate"},
        {"wrong host", &Wrong, kHello, "hostname mismatch"},
        {"duplicate length", nullptr,
         HttpResponse(200, "OK", {"Content-Length: 3", "Content-Length: 5"}, "hello"), "Content-Length"},
        {"cap", nullptr, HttpResponse(200, "OK", {"Content-Length: 5000"}, std::string(5000, 'x')),
         "passes the cap of 1000 bytes"},
        {"redirect to file:", nullptr,
         HttpResponse(302, "Found", {"Location: file:///etc/passwd", "Content-Length: 0"}, ""),
         "redirect to a file: address is not followed"},
        {"redirect to ftp:", nullptr,
         HttpResponse(301, "Moved", {"Location: ftp://127.0.0.1/x", "Content-Length: 0"}, ""),
         "redirect to a ftp: address is not followed"},
    };
    std::vector<std::string> reasons;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestServer s = c.Cert ? Server(*c.Cert, c.Answer) : Answering(c.Answer);
        const std::string url = (c.Cert ? "https://localhost:" : "http://127.0.0.1:") + s.PortText() + "/u";
        Client.MaxBodySize = 1000;
        testing::internal::CaptureStderr();
        bool ok;
        Get(url, ok);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(ok);
        EXPECT_NE(Client.LastError().find(c.Says), std::string::npos) << Client.LastError();
        EXPECT_NE(LogText().find("HTTP: " + url + ": " + Client.LastError()), std::string::npos) << LogText();
        reasons.push_back(Client.LastError());
        // A redirect elsewhere is never read as a path on the same server.
        EXPECT_LE(s.Requests().size(), 1u);
    }
    std::sort(reasons.begin(), reasons.end());
    EXPECT_EQ(std::unique(reasons.begin(), reasons.end()), reasons.end()) << "each reason is its own";
}

TEST_F(RefusalTest, ADeadNetworkAndAWrongAnswerSayWhat) {
    int port;
    {
        TTestServer gone([](TTestConn&, int) {});
        port = gone.Port();
    } // nothing listens there now
    bool ok;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    Get(url, ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(Client.LastError().find("Connection refused"), std::string::npos) << Client.LastError();
    EXPECT_NE(LogText().find("HTTP: " + url + ": " + Client.LastError()), std::string::npos);
    TTestServer s = Answering(HttpResponse(404, "Not Found", {"Content-Length: 0"}, ""));
    Get(s.Url("/missing"), ok);
    EXPECT_NE(Client.LastError().find("404 Not Found"), std::string::npos) << Client.LastError();
    // A damaged compressed body is refused with its reason, not a word on the error channel.
    TTestServer z =
        Answering(HttpResponse(200, "OK", {"Content-Encoding: gzip", "Content-Length: 12"}, "not gzipped!"));
    testing::internal::CaptureStderr();
    Get(z.Url("/z"), ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(ok);
    EXPECT_NE(Client.LastError().find("compressed body is damaged"), std::string::npos) << Client.LastError();
    // A success leaves no reason behind.
    TTestServer good = Answering(kHello);
    EXPECT_EQ(Get(good.Url("/"), ok), "hello");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Client.LastError(), "");
}
