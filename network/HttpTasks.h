#pragma once
// Work items of the HTTP worker pool: fetch an address into an XML document or into a file.
#include <atomic>
#include <cstdint>
#include <functional>
#include <libxml/tree.h>
#include <memory>
#include <string>

#include "network/HTTPClient.h"
#include "rtl/Events.h"
#include "rtl/Object.h"

class THttpTask;
class THttpGetXMLTask;
class THttpGetFileTask;
class TStream;

// Answer 0: the attempt succeeded, 1: it failed; the handler sets 2 to try again.
using THttpRetryEvent = TEvent<void(THttpTask* Sender, uint8_t& Answer)>;
using THttpXMLDoneEvent = TEvent<void(THttpGetXMLTask* Sender, uint8_t Result, xmlDocPtr Document)>;
using THttpFileDoneEvent =
    TEvent<void(THttpGetFileTask* Sender, uint8_t Result, const std::string& FileName)>;

enum THttpResult : uint8_t { hrSuccess = 1, hrFailed = 2, hrTimedOut = 3 };

// Method pointers of one caller: equal code and object, or the same object when either has
// no code.
bool MethodMatches(const TMethod& A, const TMethod& B);

class THttpTask : public TObject {
public:
    THttpTask(std::string AURL, std::string APostData, TStream* AStream, THttpProgressEvent AOnProgress,
              THttpRetryEvent AOnRetry);
    ~THttpTask() override;

    virtual bool Execute(THTTPClient& Client);
    virtual bool IsBoundTo(const TMethod& Method) const;
    // From the interface thread: no completion, no retry question, no progress after this.
    void Cancel();
    bool Cancelled() const { return FCancelled->load(); }

    std::string URL;
    std::string PostData;
    std::string FileName;
    TStream* Stream = nullptr;
    THttpProgressEvent OnProgress;
    THttpRetryEvent OnRetry;
    // Why the last attempt failed, in words; empty after a success.
    std::string Error;

protected:
    // Runs on the interface thread and waits for it.
    void SynchronizeCall(std::function<void()> Proc);
    bool FOwnsStream;
    THTTPClient* FClient = nullptr;

private:
    void Progress(TObject* Sender, int64_t Position, int64_t Total);
    std::shared_ptr<std::atomic<bool>> FCancelled;
    uint8_t FRetryAnswer = 0;
};

class THttpGetXMLTask : public THttpTask {
public:
    static constexpr int64_t MaxDocumentSize = 16 << 20;
    using THttpTask::THttpTask;
    ~THttpGetXMLTask() override;
    bool Execute(THTTPClient& Client) override;
    bool IsBoundTo(const TMethod& Method) const override;
    THttpXMLDoneEvent OnDone;
    uint8_t Result = 0;
    xmlDocPtr Document() const { return FDocument; }

private:
    void DoComplete(uint8_t AResult);
    xmlDocPtr FDocument = nullptr;
};

class THttpGetFileTask : public THttpTask {
public:
    using THttpTask::THttpTask;
    bool Execute(THTTPClient& Client) override;
    bool IsBoundTo(const TMethod& Method) const override;
    THttpFileDoneEvent OnDone;
    uint8_t Result = 0;

private:
    void DoComplete(uint8_t AResult);
};

// The small facade the update check uses; every call on the interface thread.
class THttpGet {
public:
    static bool GetXML(const std::string& URL, const std::string& PostData, THttpXMLDoneEvent OnDone);
    static bool GetFile(const std::string& URL, const std::string& PostData, THttpFileDoneEvent OnDone,
                        THttpProgressEvent OnProgress, const std::string& FileName);
    static void Cancel(TObject* Object);
    static void CancelHandler(const TMethod& Method);
};
