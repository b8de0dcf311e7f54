// TLS client connections over OpenSSL. Every connection verifies the peer's chain against the
// system's trust store (plus an optional extra CA file), checks the host name, sends SNI and
// speaks TLS 1.2 or later; anything else fails the handshake.
#include "SslTable.h"

#include <arpa/inet.h>
#include <cerrno>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

namespace {

// Socket I/O with MSG_NOSIGNAL: a peer that vanished must not raise SIGPIPE in the process.
int BioWrite(BIO* Bio, const char* Data, int Len) {
    int fd = BIO_get_fd(Bio, nullptr);
    BIO_clear_retry_flags(Bio);
    ssize_t n;
    do {
        n = send(fd, Data, static_cast<size_t>(Len), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_write(Bio);
    return static_cast<int>(n);
}

int BioRead(BIO* Bio, char* Data, int Len) {
    int fd = BIO_get_fd(Bio, nullptr);
    BIO_clear_retry_flags(Bio);
    ssize_t n;
    do {
        n = recv(fd, Data, static_cast<size_t>(Len), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_read(Bio);
    return static_cast<int>(n);
}

BIO_METHOD* GSocketMethod = nullptr;

// The method table lives as long as the library is mapped.
__attribute__((destructor)) void FreeSocketMethod() {
    BIO_meth_free(GSocketMethod);
    GSocketMethod = nullptr;
}

BIO_METHOD* SocketMethod() {
    static BIO_METHOD* method = GSocketMethod = [] {
        const BIO_METHOD* base = BIO_s_socket();
        BIO_METHOD* m =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "vc socket");
        BIO_meth_set_write(m, BioWrite);
        BIO_meth_set_read(m, BioRead);
        BIO_meth_set_ctrl(m, BIO_meth_get_ctrl(base));
        BIO_meth_set_create(m, BIO_meth_get_create(base));
        BIO_meth_set_destroy(m, BIO_meth_get_destroy(base));
        return m;
    }();
    return method;
}

// Marks a connection whose host name was set: without one the handshake is refused.
int HostIndex() {
    static int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

extern "C" {

int SslInit() {
    static std::once_flag once;
    std::call_once(once, [] { OPENSSL_init_ssl(0, nullptr); });
    return 1;
}

int SslSetHost(void* Ssl, const char* Host) {
    SSL* ssl = static_cast<SSL*>(Ssl);
    if (!ssl || !Host || !*Host) return 0;
    unsigned char addr[16];
    bool isIp = inet_pton(AF_INET, Host, addr) == 1 || inet_pton(AF_INET6, Host, addr) == 1;
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (isIp) {
        if (X509_VERIFY_PARAM_set1_ip_asc(param, Host) != 1) return 0;
    } else {
        SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(ssl, Host) != 1) return 0;
        if (SSL_set_tlsext_host_name(ssl, Host) != 1) return 0;
    }
    SSL_set_ex_data(ssl, HostIndex(), reinterpret_cast<void*>(1));
    return 1;
}

int SslAddCAFile(void* Ctx, const char* FileName) {
    if (!Ctx || !FileName || !*FileName) return 0;
    return SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(Ctx), FileName, nullptr) == 1 ? 1 : 0;
}

void* SslClientMethod() {
    return const_cast<SSL_METHOD*>(TLS_client_method());
}

void* SslCtxNew(void* Method) {
    if (!Method) return nullptr;
    SSL_CTX* ctx = SSL_CTX_new(static_cast<const SSL_METHOD*>(Method));
    if (!ctx) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(ctx);
    SSL_CTX_set_mode(ctx, SSL_MODE_AUTO_RETRY);
    return ctx;
}

void SslCtxFree(void* Ctx) {
    SSL_CTX_free(static_cast<SSL_CTX*>(Ctx));
}

void* SslNew(void* Ctx) {
    if (!Ctx) return nullptr;
    return SSL_new(static_cast<SSL_CTX*>(Ctx));
}

void SslFree(void* Ssl) {
    SSL_free(static_cast<SSL*>(Ssl));
}

int SslSetFd(void* Ssl, int Fd) {
    if (!Ssl) return 0;
    BIO* bio = BIO_new(SocketMethod());
    if (!bio) return 0;
    BIO_set_fd(bio, Fd, BIO_NOCLOSE);
    SSL_set_bio(static_cast<SSL*>(Ssl), bio, bio);
    return 1;
}

int SslConnect(void* Ssl) {
    SSL* ssl = static_cast<SSL*>(Ssl);
    if (!ssl || !SSL_get_ex_data(ssl, HostIndex())) return -1;
    int r = SSL_connect(ssl);
    if (r != 1) {
        ERR_clear_error();
        return r <= 0 ? r - 1 : -1;
    }
    X509* peer = SSL_get1_peer_certificate(ssl);
    bool verified = peer && SSL_get_verify_result(ssl) == X509_V_OK;
    X509_free(peer);
    return verified ? 1 : -1;
}

const char* SslVerifyText(void* Ssl) {
    if (!Ssl) return "";
    long v = SSL_get_verify_result(static_cast<SSL*>(Ssl));
    return v == X509_V_OK ? "" : X509_verify_cert_error_string(v);
}

int SslWrite(void* Ssl, void* Buffer, int Count) {
    if (!Ssl) return -1;
    if (Count <= 0) return 0;
    int r = SSL_write(static_cast<SSL*>(Ssl), Buffer, Count);
    if (r <= 0) ERR_clear_error();
    return r > 0 ? r : -1;
}

int SslRead(void* Ssl, void* Buffer, int Count) {
    if (!Ssl) return -1;
    if (Count <= 0) return 0;
    int r = SSL_read(static_cast<SSL*>(Ssl), Buffer, Count);
    if (r > 0) return r;
    int e = SSL_get_error(static_cast<SSL*>(Ssl), r);
    ERR_clear_error();
    return e == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

int SslPeek(void* Ssl, void* Buffer, int Count) {
    if (!Ssl) return -1;
    if (Count <= 0) return 0;
    int r = SSL_peek(static_cast<SSL*>(Ssl), Buffer, Count);
    if (r > 0) return r;
    int e = SSL_get_error(static_cast<SSL*>(Ssl), r);
    ERR_clear_error();
    return e == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

int SslShutdown(void* Ssl) {
    if (!Ssl) return 0;
    int r = SSL_shutdown(static_cast<SSL*>(Ssl));
    ERR_clear_error();
    return r;
}

int SslPending(void* Ssl) {
    return Ssl ? SSL_pending(static_cast<SSL*>(Ssl)) : 0;
}

} // extern "C"
} // namespace

extern "C" __attribute__((visibility("default"))) int CreateSSLInterface(TSSLEntryTable* Table) {
    if (!Table) return 0;
    *Table = TSSLEntryTable{};
    Table->LibraryInit = SslInit;
    Table->SetHost = SslSetHost;
    Table->AddCAFile = SslAddCAFile;
    Table->ClientMethod = SslClientMethod;
    Table->VerifyText = SslVerifyText;
    Table->CtxNew = SslCtxNew;
    Table->CtxFree = SslCtxFree;
    Table->SslNew = SslNew;
    Table->SslFree = SslFree;
    Table->SetFd = SslSetFd;
    Table->Connect = SslConnect;
    Table->Write = SslWrite;
    Table->Read = SslRead;
    Table->Shutdown = SslShutdown;
    Table->Pending = SslPending;
    Table->Peek = SslPeek;
    return 1;
}
