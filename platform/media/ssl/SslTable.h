#pragma once
// The entry-point table that "CreateSSLInterface" fills: 17 pointer-sized slots, C calling
// convention. Handles are opaque pointers. Slots 1, 2, 4 and 15 are ours: the host name to
// verify and to send as SNI, an extra trusted CA file, the certificate check's verdict as text
// (empty when it passed or never ran), and the count of decrypted bytes held.
#include <cstddef>

extern "C" {

using TSslInitFn = int (*)();
using TSslSetHostFn = int (*)(void* Ssl, const char* Host);
using TSslAddCAFileFn = int (*)(void* Ctx, const char* FileName);
using TSslMethodFn = void* (*)();
using TSslCtxNewFn = void* (*)(void* Method);
using TSslCtxFreeFn = void (*)(void* Ctx);
using TSslNewFn = void* (*)(void* Ctx);
using TSslFreeFn = void (*)(void* Ssl);
using TSslSetFdFn = int (*)(void* Ssl, int Fd);
using TSslConnectFn = int (*)(void* Ssl);
using TSslIoFn = int (*)(void* Ssl, void* Buffer, int Count);
using TSslShutdownFn = int (*)(void* Ssl);
using TSslPendingFn = int (*)(void* Ssl);
using TSslVerifyTextFn = const char* (*)(void* Ssl);

struct TSSLEntryTable {
    TSslInitFn LibraryInit;      // 0
    TSslSetHostFn SetHost;       // 1
    TSslAddCAFileFn AddCAFile;   // 2
    TSslMethodFn ClientMethod;   // 3
    TSslVerifyTextFn VerifyText; // 4
    void* Unused5;               // 5
    TSslCtxNewFn CtxNew;         // 6
    TSslCtxFreeFn CtxFree;       // 7
    TSslNewFn SslNew;            // 8
    TSslFreeFn SslFree;          // 9
    TSslSetFdFn SetFd;           // 10
    TSslConnectFn Connect;       // 11
    TSslIoFn Write;              // 12
    TSslIoFn Read;               // 13
    TSslShutdownFn Shutdown;     // 14
    TSslPendingFn Pending;       // 15
    TSslIoFn Peek;               // 16
};
static_assert(sizeof(TSSLEntryTable) == 17 * sizeof(void*));
static_assert(offsetof(TSSLEntryTable, Peek) == 16 * sizeof(void*));

using TCreateSSLInterfaceFn = int (*)(TSSLEntryTable* Table);
}
