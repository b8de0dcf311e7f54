#pragma once
// Asks the update server whether a newer version exists and downloads its installer. Every
// call on the interface thread; the handlers are called there too.
#include <cstdint>
#include <string>

#include "network/HttpTasks.h"
#include "network/UpdateResponse.h"

// Sender: the finished task; Response: the manager's, refilled (or emptied) by this check.
using TUpdateCheckEvent = TEvent<void(TObject* Sender, uint8_t Result, TUpdateResponse* Response)>;
// Result 1 with the verified installer's file name; otherwise the file name is empty.
using TUpdateDownloadEvent = TEvent<void(TObject* Sender, uint8_t Result, const std::string& FileName)>;

class TLiveUpdateMgr : public TObject {
public:
    static constexpr int64_t DefaultMaxInstallerSize = int64_t(1) << 30;

    TLiveUpdateMgr();
    ~TLiveUpdateMgr() override; // cancels every task bound to the manager

    // Cancels the earlier tasks and fetches the answer at URL; always true. An answer that
    // names an installer but no version counts as failed (result 2, empty response).
    bool CheckUpdate(const std::string& URL, TUpdateCheckEvent OnCheck);
    // Downloads the installer named by the answer into a private folder of the temporary
    // folder, under the file name of its address, replacing an older file of that name. The
    // file appears under that name only once it is whole and its SHA-256 matches the answer's;
    // otherwise OnDone gets result 2 and nothing is left. True when the answer names an
    // installer.
    bool DownloadUpdate(TUpdateDownloadEvent OnDone, THttpProgressEvent OnProgress);
    void Cancel();

    TUpdateResponse* Response() { return &FResponse; }
    // Why the last check or download failed, in plain words for the update window (the log
    // has the connection's own report beside them).
    const std::string& LastError() const { return FLastError; }
    // An installer announced or found larger than this is refused.
    int64_t MaxInstallerSize = DefaultMaxInstallerSize;

    // The folder downloads go to ("" when it cannot be had) and the file name taken from an
    // installer address.
    static std::string DownloadFolder();
    static std::string InstallerFileName(const std::string& ExeUrl);

private:
    void XMLDone(THttpGetXMLTask* Sender, uint8_t Result, xmlDocPtr Document);
    void FileDone(THttpGetFileTask* Sender, uint8_t Result, const std::string& FileName);
    void FileProgress(TObject* Sender, int64_t Position, int64_t Total);
    void FinishDownload(TObject* Sender, uint8_t Result, const std::string& FileName);
    std::string TooLarge() const;

    TUpdateResponse FResponse;
    TUpdateCheckEvent FOnCheck;
    TUpdateDownloadEvent FOnDownloadDone;
    THttpProgressEvent FOnDownloadProgress;
    std::string FCheckUrl, FTarget, FPartial, FExpectedSha256;
    std::string FLastError;
};

// SHA-256 of a file as lower-case hexadecimal; empty when it cannot be read.
std::string FileSha256(const std::string& FileName);
