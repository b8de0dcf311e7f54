#include "network/SSLClient.h"

#include <mutex>

#include "foundation/WideFileUtils.h"
#include "rtl/DynLibs.h"

namespace {

std::mutex GLoadLock;
std::string GLibraryPath;
std::string GExtraCAFile;
TSSLInterface GInterface;
bool GLoadTried = false;

} // namespace

TSSLInterface& SSLInterface() {
    return GInterface;
}

void SetSSLLibraryPath(const std::string& Path) {
    std::lock_guard lock(GLoadLock);
    GLibraryPath = Path;
}

std::string SSLLibraryPath() {
    std::lock_guard lock(GLoadLock);
    return GLibraryPath.empty() ? GetAppFileName("SSL.so") : GLibraryPath;
}

void SetSSLExtraCAFile(const std::string& FileName) {
    std::lock_guard lock(GLoadLock);
    GExtraCAFile = FileName;
}

int SSLLibraryInit() {
    std::string path = SSLLibraryPath();
    std::lock_guard lock(GLoadLock);
    if (!GInterface.Module && !GLoadTried) {
        GLoadTried = true;
        GInterface.Module = LoadLibrary(path);
        if (!GInterface.Module) return 0;
        GInterface.CreateSSLInterface =
            reinterpret_cast<TCreateSSLInterfaceFn>(GetProcAddress(GInterface.Module, "CreateSSLInterface"));
        if (!GInterface.CreateSSLInterface) return 0;
        GInterface.CreateSSLInterface(&GInterface.Table);
    }
    return GInterface.Table.LibraryInit ? GInterface.Table.LibraryInit() : 0;
}

void SSLLibraryDone() {
    std::lock_guard lock(GLoadLock);
    if (GInterface.Module) FreeLibrary(GInterface.Module);
    GInterface = TSSLInterface{};
    GLoadTried = false;
}

TSSLClient::TSSLClient(int Socket, const std::string& Host) : FSocket(Socket), FHost(Host) {
    SSLLibraryInit();
    const TSSLEntryTable& t = GInterface.Table;
    if (t.ClientMethod) FMethod = t.ClientMethod();
    if (t.CtxNew && FMethod) FContext = t.CtxNew(FMethod);
    std::string ca;
    {
        std::lock_guard lock(GLoadLock);
        ca = GExtraCAFile;
    }
    if (FContext && !ca.empty() && t.AddCAFile) t.AddCAFile(FContext, ca.c_str());
}

TSSLClient::~TSSLClient() {
    Shutdown();
    if (FContext && GInterface.Table.CtxFree) GInterface.Table.CtxFree(FContext);
}

bool TSSLClient::Connect() {
    const TSSLEntryTable& t = GInterface.Table;
    if (!FContext || !t.SslNew || !t.SetFd || !t.Connect || !t.SetHost) {
        FErrorText = "the TLS library " + SSLLibraryPath() + " cannot be used";
        return false;
    }
    FSsl = t.SslNew(FContext);
    if (!FSsl) {
        FErrorText = "no TLS connection can be made";
        return false;
    }
    t.SetFd(FSsl, FSocket);
    // Without a host to check the handshake is not attempted: verification would be blind.
    if (t.SetHost(FSsl, FHost.c_str()) != 1) {
        FLastError = -1;
        FErrorText = "the host name \"" + FHost + "\" cannot be checked against a certificate";
        return false;
    }
    FLastError = t.Connect(FSsl);
    if (FLastError >= 1) return true;
    const char* verdict = t.VerifyText ? t.VerifyText(FSsl) : "";
    if (verdict && *verdict)
        FErrorText = "the certificate of " + FHost + " is refused: " + verdict;
    else
        FErrorText = "the TLS handshake with " + FHost + " failed";
    return false;
}

void TSSLClient::Shutdown() {
    if (!FSsl) return;
    if (GInterface.Table.Shutdown) GInterface.Table.Shutdown(FSsl);
    if (GInterface.Table.SslFree) GInterface.Table.SslFree(FSsl);
    FSsl = nullptr;
}

int32_t TSSLClient::Peek(void* Buffer, int32_t Count) {
    if (!FSsl || !GInterface.Table.Peek) return -1;
    int32_t r = GInterface.Table.Peek(FSsl, Buffer, Count);
    if (r < 0) FLastError = r;
    return r;
}

int32_t TSSLClient::Read(void* Buffer, int32_t Count) {
    if (!FSsl || !GInterface.Table.Read) return -1;
    int32_t r = GInterface.Table.Read(FSsl, Buffer, Count);
    if (r < 0) FLastError = r;
    return r;
}

int32_t TSSLClient::Write(const void* Buffer, int32_t Count) {
    if (!FSsl || !GInterface.Table.Write) return -1;
    int32_t r = GInterface.Table.Write(FSsl, const_cast<void*>(Buffer), Count);
    if (r < 0) FLastError = r;
    return r;
}

int32_t TSSLClient::Pending() {
    if (!FSsl || !GInterface.Table.Pending) return 0;
    return GInterface.Table.Pending(FSsl);
}
