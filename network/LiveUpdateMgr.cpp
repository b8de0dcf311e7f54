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
    THttpGet::GetXML(URL, "", MakeEvent<&TLiveUpdateMgr::XMLDone>(this));
    return true;
}

void TLiveUpdateMgr::XMLDone(THttpGetXMLTask* Sender, uint8_t Result, xmlDocPtr Document) {
    FLastError.clear();
    if (Result == hrSuccess && Document) {
        FResponse.LoadFromXML(xmlDocGetRootElement(Document));
    } else {
        FResponse.Reset();
        FLastError = Sender && !Sender->Error.empty() ? Sender->Error : "the answer is no readable XML";
    }
    // An installer without a version to name it cannot be offered or remembered.
    if (Result == hrSuccess && !FResponse.ExeUrl.empty() && FResponse.GetLatestVersion().empty()) {
        FResponse.Reset();
        Result = hrFailed;
        FLastError = "the answer names an installer but no version";
    }
    // The installer is fetched only over a checked connection.
    if (Result == hrSuccess && !FResponse.ExeUrl.empty() && !IsHttpsUrl(FResponse.ExeUrl)) {
        FLastError = "the answer names an installer address that is not https: " + FResponse.ExeUrl;
        WriteLog("Update: " + FLastError);
        FResponse.Reset();
        Result = hrFailed;
    }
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
        FLastError =
            folder.empty() ? "no folder for the download" : "the answer gives no SHA-256 for the installer";
        WriteLog("Update: " + FLastError);
        FinishDownload(this, hrFailed, "");
        return true;
    }
    THttpGet::GetFile(FResponse.ExeUrl, "", MakeEvent<&TLiveUpdateMgr::FileDone>(this),
                      MakeEvent<&TLiveUpdateMgr::FileProgress>(this), FPartial);
    return true;
}

void TLiveUpdateMgr::FileProgress(TObject* Sender, int64_t Position, int64_t Total) {
    if (Total > MaxInstallerSize || Position > MaxInstallerSize) {
        FLastError = "the installer is larger than " + std::to_string(MaxInstallerSize) + " bytes";
        WriteLog("Update: " + FLastError);
        THttpGet::Cancel(this);
        FinishDownload(this, hrFailed, "");
        return;
    }
    if (FOnDownloadProgress) FOnDownloadProgress(Sender, Position, Total);
}

void TLiveUpdateMgr::FileDone(THttpGetFileTask* Sender, uint8_t Result, const std::string& FileName) {
    FLastError = Sender ? Sender->Error : std::string();
    if (Result != hrSuccess || FileName != FPartial)
        return FinishDownload(Sender, Result == hrSuccess ? uint8_t(hrFailed) : Result, "");
    int64_t size = FileSize(FPartial);
    if (size < 0 || size > MaxInstallerSize)
        FLastError = "the installer is larger than " + std::to_string(MaxInstallerSize) + " bytes";
    else if (FileSha256(FPartial) != FExpectedSha256)
        FLastError = "the installer's SHA-256 does not match the answer's";
    else if (std::rename(FPartial.c_str(), FTarget.c_str()) != 0)
        FLastError = "the installer cannot be moved to " + FTarget;
    if (!FLastError.empty()) {
        WriteLog("Update: " + FLastError);
        return FinishDownload(Sender, hrFailed, "");
    }
    FPartial.clear();
    FinishDownload(Sender, hrSuccess, FTarget);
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
