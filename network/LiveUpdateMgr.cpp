#include "network/LiveUpdateMgr.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "network/HttpUtil.h"
#include "network/UpdateSchedule.h"
#include "rtl/SysUtils.h"

namespace {

std::string LowerHex(const unsigned char* Bytes, size_t Count) {
    static const char Digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < Count; ++i) {
        out.push_back(Digits[Bytes[i] >> 4]);
        out.push_back(Digits[Bytes[i] & 15]);
    }
    return out;
}

int64_t FileSize(const std::string& FileName) {
    struct stat st {};
    return ::stat(FileName.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::string HostOf(const std::string& Url) {
    TSplitURL parts;
    return SplitURL(Url, parts) && !parts.Host.empty() ? parts.Host : Url;
}

// The connection's own report (for the log) said to the user: what went wrong, in words.
std::string PlainConnectionReason(const std::string& Detail, const std::string& Url) {
    const std::string host = HostOf(Url);
    if (Detail.rfind("the host ", 0) == 0 && Detail.find("cannot be found") != std::string::npos)
        return "The update server " + host + " cannot be found. Check the network connection.";
    if (Detail.rfind("the certificate of ", 0) == 0 || Detail.rfind("the TLS handshake", 0) == 0 ||
        Detail.find("cannot be checked against a certificate") != std::string::npos)
        return "The update server's certificate cannot be trusted, so the connection was refused.";
    if (Detail.rfind("no connection to ", 0) == 0)
        return "The update server " + host + " cannot be reached. Check the network connection.";
    return "The connection to the update server failed: " + (Detail.empty() ? "no reason given" : Detail) +
           ".";
}

} // namespace

std::string FileSha256(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
    std::vector<char> buf(1 << 16);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        if (in.gcount() > 0 && EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(in.gcount())) != 1)
            return {};
    }
    if (in.bad()) return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return {};
    return LowerHex(md, len);
}

TLiveUpdateMgr::TLiveUpdateMgr() = default;

TLiveUpdateMgr::~TLiveUpdateMgr() {
    THttpGet::Cancel(this);
    if (!FPartial.empty()) ::unlink(FPartial.c_str());
}

bool TLiveUpdateMgr::CheckUpdate(const std::string& URL, TUpdateCheckEvent OnCheck) {
    THttpGet::Cancel(this);
    FOnCheck = OnCheck;
    FCheckUrl = URL;
    THttpGet::GetXML(URL, "", MakeEvent<&TLiveUpdateMgr::XMLDone>(this));
    return true;
}

void TLiveUpdateMgr::XMLDone(THttpGetXMLTask* Sender, uint8_t Result, xmlDocPtr Document) {
    FLastError.clear();
    std::string detail;
    const bool isXml = Document && xmlDocGetRootElement(Document);
    if (Result == hrSuccess && isXml) {
        FResponse.LoadFromXML(xmlDocGetRootElement(Document));
    } else {
        FResponse.Reset();
        detail = Sender ? Sender->Error : std::string();
        // A connection that worked and brought something else than XML is a wrong answer.
        FLastError = Result == hrSuccess || detail.empty()
                         ? "The update server's answer is not an update description."
                         : PlainConnectionReason(detail, FCheckUrl);
        Result = hrFailed;
    }
    // An installer without a version to name it cannot be offered or remembered.
    if (Result == hrSuccess && !FResponse.ExeUrl.empty() && FResponse.GetLatestVersion().empty()) {
        FResponse.Reset();
        Result = hrFailed;
        FLastError = "The update server's answer names an installer but no version.";
    }
    // The installer is fetched only over a checked connection.
    if (Result == hrSuccess && !FResponse.ExeUrl.empty() && !IsHttpsUrl(FResponse.ExeUrl)) {
        FLastError = "The update server offers its installer over an unprotected connection (not https), "
                     "so it is refused.";
        detail = FResponse.ExeUrl;
        FResponse.Reset();
        Result = hrFailed;
    }
    // Every refusal is logged, also of a check no one sees.
    if (!FLastError.empty())
        WriteLog("Update: the check failed: " + FLastError + (detail.empty() ? "" : " (" + detail + ")"));
    if (FOnCheck) FOnCheck(Sender, Result, &FResponse);
}

// A folder of this user only: the shared temporary folder is open to everyone, and a name
// there could be taken over before the download lands.
std::string TLiveUpdateMgr::DownloadFolder() {
    std::string dir = WideGetTempPath() + "vc-update-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return dir + "/";
}

std::string TLiveUpdateMgr::InstallerFileName(const std::string& ExeUrl) {
    std::string url = ExeUrl.substr(0, ExeUrl.find_first_of("?#"));
    size_t slash = url.find_last_of("\\:/");
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    std::string clean;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 32 &&
            std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos)
            clean.push_back(c);
    if (clean.empty() || clean == "." || clean == ".." || clean[0] == '.') clean.insert(0, "update-setup");
    return clean;
}

bool TLiveUpdateMgr::DownloadUpdate(TUpdateDownloadEvent OnDone, THttpProgressEvent OnProgress) {
    if (FResponse.ExeUrl.empty()) return false;
    THttpGet::Cancel(this);
    if (!FPartial.empty()) ::unlink(FPartial.c_str());
    FOnDownloadDone = OnDone;
    FOnDownloadProgress = OnProgress;
    FExpectedSha256 = LowerCase(FResponse.ExeSha256);
    std::string folder = DownloadFolder();
    if (!folder.empty()) {
        FTarget = folder + InstallerFileName(FResponse.ExeUrl);
        FPartial = FTarget + ".part";
        ::unlink(FTarget.c_str());
        ::unlink(FPartial.c_str());
    }
    if (folder.empty() || !IsSha256Hex(FExpectedSha256)) {
        // Nothing that cannot be checked is fetched.
        FLastError = folder.empty()
                         ? "No private folder for the download can be made in the temporary folder."
                         : "The update server gives no SHA-256 digest for its installer, so it is not "
                           "downloaded.";
        WriteLog("Update: the download failed: " + FLastError);
        FinishDownload(this, hrFailed, "");
        return true;
    }
    THttpGet::GetFile(FResponse.ExeUrl, "", MakeEvent<&TLiveUpdateMgr::FileDone>(this),
                      MakeEvent<&TLiveUpdateMgr::FileProgress>(this), FPartial);
    return true;
}

void TLiveUpdateMgr::FileProgress(TObject* Sender, int64_t Position, int64_t Total) {
    if (Total > MaxInstallerSize || Position > MaxInstallerSize) {
        FLastError = TooLarge();
        WriteLog("Update: the download failed: " + FLastError);
        THttpGet::Cancel(this);
        FinishDownload(this, hrFailed, "");
        return;
    }
    if (FOnDownloadProgress) FOnDownloadProgress(Sender, Position, Total);
}

void TLiveUpdateMgr::FileDone(THttpGetFileTask* Sender, uint8_t Result, const std::string& FileName) {
    FLastError.clear();
    std::string detail;
    if (Result != hrSuccess || FileName != FPartial) {
        detail = Sender ? Sender->Error : std::string();
        FLastError = PlainConnectionReason(detail, FResponse.ExeUrl);
        WriteLog("Update: the download failed: " + FLastError + " (" + detail + ")");
        return FinishDownload(Sender, Result == hrSuccess ? uint8_t(hrFailed) : Result, "");
    }
    int64_t size = FileSize(FPartial);
    if (size < 0 || size > MaxInstallerSize) {
        FLastError = TooLarge();
    } else if (FileSha256(FPartial) != FExpectedSha256) {
        FLastError = "The downloaded installer is not the one the update server announced (its SHA-256 "
                     "differs); it was deleted.";
        detail = "SHA-256 does not match the answer's";
    } else if (std::rename(FPartial.c_str(), FTarget.c_str()) != 0) {
        FLastError = "The installer cannot be saved as " + FTarget + ".";
    }
    if (!FLastError.empty()) {
        WriteLog("Update: the download failed: " + FLastError + (detail.empty() ? "" : " (" + detail + ")"));
        return FinishDownload(Sender, hrFailed, "");
    }
    FPartial.clear();
    FinishDownload(Sender, hrSuccess, FTarget);
}

std::string TLiveUpdateMgr::TooLarge() const {
    constexpr int64_t MB = 1024 * 1024;
    const std::string limit = MaxInstallerSize >= MB ? std::to_string(MaxInstallerSize / MB) + " MB"
                                                     : std::to_string(MaxInstallerSize) + " bytes";
    return "The installer is larger than " + limit + ", so it is refused.";
}

void TLiveUpdateMgr::FinishDownload(TObject* Sender, uint8_t Result, const std::string& FileName) {
    // The partial name is kept so that a late arrival is still removed later.
    if (Result != hrSuccess && !FPartial.empty()) ::unlink(FPartial.c_str());
    TUpdateDownloadEvent done = FOnDownloadDone;
    FOnDownloadDone = nullptr;
    FOnDownloadProgress = nullptr;
    if (done) done(Sender, Result, FileName);
}

void TLiveUpdateMgr::Cancel() {
    THttpGet::Cancel(this);
    if (FOnDownloadDone) THttpGet::CancelHandler(FOnDownloadDone.Method());
    if (FOnDownloadProgress) THttpGet::CancelHandler(FOnDownloadProgress.Method());
    FOnDownloadDone = nullptr;
    FOnDownloadProgress = nullptr;
}
