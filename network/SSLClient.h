#pragma once
// One TLS connection over a connected socket, driven through the table that the TLS library
// fills. The library is loaded once per process by absolute path from the program folder.
#include <cstdint>
#include <string>

#include "media/ssl/SslTable.h"

struct TSSLInterface {
    void* Module = nullptr;
    TCreateSSLInterfaceFn CreateSSLInterface = nullptr;
    TSSLEntryTable Table{};
};

// The process-wide record; loaded on first use under a guard.
TSSLInterface& SSLInterface();
// Loads the library and fills the table; returns slot 0's result, 0 when unavailable.
int SSLLibraryInit();
// Frees the library at program end.
void SSLLibraryDone();
// The library file; by default "SSL.so" in the folder of the executable.
void SetSSLLibraryPath(const std::string& Path);
std::string SSLLibraryPath();
// A CA file trusted beside the system's store (empty: the system's store alone).
void SetSSLExtraCAFile(const std::string& FileName);

class TSSLClient {
public:
    // Host: the name (or address) the peer's certificate must carry; it is also sent as SNI.
    TSSLClient(int Socket, const std::string& Host);
    ~TSSLClient();
    TSSLClient(const TSSLClient&) = delete;
    TSSLClient& operator=(const TSSLClient&) = delete;

    bool Connect();
    void Shutdown();
    int32_t Peek(void* Buffer, int32_t Count);
    int32_t Read(void* Buffer, int32_t Count);
    int32_t Write(const void* Buffer, int32_t Count);
    // Decrypted bytes held by the library, readable without touching the socket.
    int32_t Pending();
    int32_t LastError() const { return FLastError; }
    // Why Connect failed, in words (the certificate check's verdict when it was that).
    const std::string& ErrorText() const { return FErrorText; }

private:
    int FSocket;
    std::string FHost;
    void* FSsl = nullptr;
    void* FContext = nullptr;
    void* FMethod = nullptr;
    int32_t FLastError = 0;
    std::string FErrorText;
};
