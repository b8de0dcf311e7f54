#include "network/HttpTasks.h"

#include <unistd.h>

#include <libxml/parser.h>

#include "network/HttpThreadPool.h"
#include "rtl/ScopeGuard.h"
#include "rtl/Streams.h"
#include "rtl/Threads.h"

bool MethodMatches(const TMethod& A, const TMethod& B) {
    if (A.Code && B.Code) return A.Code == B.Code && A.Data == B.Data;
    return A.Data == B.Data;
}

THttpTask::THttpTask(std::string AURL, std::string APostData, TStream* AStream,
                     THttpProgressEvent AOnProgress, THttpRetryEvent AOnRetry)
    : URL(std::move(AURL)), PostData(std::move(APostData)), Stream(AStream), OnProgress(AOnProgress),
      OnRetry(AOnRetry), FOwnsStream(AStream == nullptr),
      FCancelled(std::make_shared<std::atomic<bool>>(false)) {}

THttpTask::~THttpTask() {
    if (FOwnsStream) delete Stream;
}

void THttpTask::Cancel() {
    FCancelled->store(true);
}

bool THttpTask::IsBoundTo(const TMethod& Method) const {
    return (OnProgress && MethodMatches(OnProgress.Method(), Method)) ||
           (OnRetry && MethodMatches(OnRetry.Method(), Method));
}

void THttpTask::SynchronizeCall(std::function<void()> Proc) {
    if (IsMainThread())
        Proc();
    else
        TThread::Synchronize(nullptr, std::move(Proc));
}

// Progress reaches the caller on the interface thread, where it may touch controls. The call is
// queued, so the download does not wait; a cancelled task's late calls are dropped.
void THttpTask::Progress(TObject* Sender, int64_t Position, int64_t Total) {
    if (!OnProgress || Cancelled()) return;
    THttpProgressEvent handler = OnProgress;
    auto cancelled = FCancelled;
    TThread::Queue(nullptr, [handler, cancelled, Sender, Position, Total] {
        if (!cancelled->load()) handler(Sender, Position, Total);
    });
}

bool THttpTask::Execute(THTTPClient& Client) {
    FClient = &Client;
    THttpProgressEvent old = Client.OnProgress;
    bool ok = false;
    for (;;) {
        Client.OnProgress = OnProgress ? MakeEvent<&THttpTask::Progress>(this) : THttpProgressEvent();
        try {
            if (Stream) {
                if (FOwnsStream) Stream->SetSize(0); // a retry starts the text afresh
                ok = Client.OpenStream(URL, PostData, {}, *Stream);
            } else if (!FileName.empty()) {
                ok = Client.DownloadFile(URL, PostData, {}, TConditional::On, TConditional::On, FileName);
            } else {
                ok = false;
            }
            Error = ok ? std::string() : Client.LastError();
        } catch (const Exception& e) {
            ok = false; // a refused proxy handshake fails the attempt like any other failure
            Error = e.Message();
        }
        FRetryAnswer = ok ? 0 : 1;
        if (OnRetry && !Cancelled()) {
            THttpRetryEvent handler = OnRetry;
            SynchronizeCall([this, handler] {
                if (!Cancelled()) handler(this, FRetryAnswer);
            });
        }
        if (FRetryAnswer != 2 || Cancelled()) break;
        Client.ResetState();
    }
    Client.OnProgress = old;
    return ok;
}

// ---- XML -------------------------------------------------------------------------------------

THttpGetXMLTask::~THttpGetXMLTask() {
    if (FDocument) xmlFreeDoc(FDocument);
}

bool THttpGetXMLTask::IsBoundTo(const TMethod& Method) const {
    return THttpTask::IsBoundTo(Method) || (OnDone && MethodMatches(OnDone.Method(), Method));
}

bool THttpGetXMLTask::Execute(THTTPClient& Client) {
    if (!Stream) {
        Stream = new TStringStream();
        FOwnsStream = true;
    }
    // The pool's client serves other tasks after this one: the document's cap lasts this task.
    TemporaryChange<int64_t> decoded(Client.MaxDecodedSize,
                                     std::min<int64_t>(Client.MaxDecodedSize, MaxDocumentSize));
    TemporaryChange<int64_t> body(Client.MaxBodySize, std::min<int64_t>(Client.MaxBodySize, MaxDocumentSize));
    bool ok = THttpTask::Execute(Client);
    DoComplete(ok ? hrSuccess : Client.State() == 2 ? hrTimedOut : hrFailed);
    return ok;
}

void THttpGetXMLTask::DoComplete(uint8_t AResult) {
    if (!OnDone || Cancelled()) return;
    if (FDocument) {
        xmlFreeDoc(FDocument);
        FDocument = nullptr;
    }
    Result = AResult;
    if (Result == hrSuccess) {
        int64_t size = Stream->Size();
        if (size <= 0 || size > MaxDocumentSize) {
            Result = hrFailed;
        } else {
            std::string text(static_cast<size_t>(size), '\0');
            Stream->SetPosition(0);
            Stream->ReadBuffer(text.data(), static_cast<int32_t>(size));
            // Never the network, never entity expansion, never an outside DTD.
            FDocument = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        }
    }
    // No document, a timed-out fetch's included, is a failure.
    if (!FDocument || !xmlDocGetRootElement(FDocument)) Result = hrFailed;
    THttpXMLDoneEvent handler = OnDone;
    SynchronizeCall([this, handler] {
        if (!Cancelled()) handler(this, Result, Result == hrSuccess ? FDocument : nullptr);
    });
}

// ---- file ------------------------------------------------------------------------------------

bool THttpGetFileTask::IsBoundTo(const TMethod& Method) const {
    return THttpTask::IsBoundTo(Method) || (OnDone && MethodMatches(OnDone.Method(), Method));
}

bool THttpGetFileTask::Execute(THTTPClient& Client) {
    bool ok = !FileName.empty() && THttpTask::Execute(Client);
    DoComplete(ok ? hrSuccess : Client.State() == 2 ? hrTimedOut : hrFailed);
    return ok;
}

void THttpGetFileTask::DoComplete(uint8_t AResult) {
    // A file fetched for a caller that gave up meanwhile is not left behind.
    auto drop = [this, AResult] {
        if (AResult == hrSuccess) ::unlink(FileName.c_str());
    };
    if (!OnDone) return;
    if (Cancelled()) return drop();
    Result = AResult;
    THttpFileDoneEvent handler = OnDone;
    SynchronizeCall([this, handler, drop] {
        if (Cancelled())
            drop();
        else
            handler(this, Result, FileName);
    });
}

// ---- facade ----------------------------------------------------------------------------------

bool THttpGet::GetXML(const std::string& URL, const std::string& PostData, THttpXMLDoneEvent OnDone) {
    auto* task = new THttpGetXMLTask(URL, PostData, nullptr, nullptr, nullptr);
    task->OnDone = OnDone;
    return HttpThreadPool().AddTask(task, TWake::Wake);
}

bool THttpGet::GetFile(const std::string& URL, const std::string& PostData, THttpFileDoneEvent OnDone,
                       THttpProgressEvent OnProgress, const std::string& FileName) {
    auto* task = new THttpGetFileTask(URL, PostData, nullptr, OnProgress, nullptr);
    task->OnDone = OnDone;
    task->FileName = FileName;
    return HttpThreadPool().AddTask(task, TWake::Wake);
}

void THttpGet::Cancel(TObject* Object) {
    if (Object) HttpThreadPool().CancelTasksOf(Object);
}

void THttpGet::CancelHandler(const TMethod& Method) {
    if (Method.Code || Method.Data) HttpThreadPool().CancelTasks(Method);
}
