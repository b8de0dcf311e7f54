#pragma once
// The update check and its window: on schedule or on request the server is asked for a newer
// version; its release notes are shown with a button that downloads, checks and starts its
// installer, or the window says the running version is the latest.
#include <cstdint>
#include <memory>
#include <string>

#include "network/HttpTasks.h"
#include "skin/SkinForm.h"

class TFSButton;
class TFSLabel;
class TFSPanel;
class TFSProgressBar;
class THtmlView;
class TLiveUpdateMgr;
class TUpdateResponse;

enum class TUpdateCheckMode : uint8_t { Scheduled = 0, OnRequest = 1 };

class TUpdateMainForm : public TSkinForm {
    VC_CLASS(TUpdateMainForm, TSkinForm)
public:
    explicit TUpdateMainForm(TComponent* AOwner);
    ~TUpdateMainForm() override;

    TFSPanel* CheckPanel = nullptr;
    TFSLabel* lblProgressMsg = nullptr;
    TFSProgressBar* ProgressBar = nullptr;
    TFSButton* btnCancel = nullptr;
    TFSPanel* WhatNewPanel = nullptr;
    THtmlView* WhatNewWEB = nullptr;
    TFSButton* btnSetup = nullptr;
    TFSButton* btnCancel2 = nullptr;
    TFSPanel* InformationPanel = nullptr;
    TFSLabel* lblInformation = nullptr;
    TFSButton* btnClose = nullptr;

    void FormCreate(TObject* Sender);
    void btnSetupClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void SkinFormClose(TObject* Sender, TCloseAction& Action);
    void SkinFormDestroy(TObject* Sender);

    void StartCheck(TUpdateCheckMode Mode, const std::string& ProductID, const std::string& Version);
    void SetPage(int Page);
    int Page() const { return FPage; }
    bool Downloading() const { return FDownloading; }
    bool Marquee() const { return FMarquee; }
    TLiveUpdateMgr* UpdateMgr() const { return FUpdateMgr.get(); }

protected:
    void WndProc(TMessage& Message) override;

private:
    void CheckDone(TObject* Sender, uint8_t Result, TUpdateResponse* Response);
    void ShowCheckResult(TUpdateResponse* Response);
    void StartDownload();
    void DownloadProgress(TObject* Sender, int64_t Position, int64_t Total);
    void DownloadDone(TObject* Sender, uint8_t Result, const std::string& FileName);
    bool StartStoredSetup(const std::string& Version);
    void RunSetup(const std::string& SetupFile);
    void SetMarquee(bool On);
    std::string FailureText(const char* Id, const char* Default) const;
    void ShowEnded(const std::string& Text);

    std::unique_ptr<TLiveUpdateMgr> FUpdateMgr;
    TFSPanel* FPages[3] = {};
    int FPage = 0;
    TUpdateCheckMode FMode = TUpdateCheckMode::OnRequest;
    bool FDownloading = false;
    bool FMarquee = false;
    std::string FDownloadingText, FPercentFormat, FRunningVersion;
};

// The window of the last check that ran; null when there is none.
extern TUpdateMainForm* UpdateMainForm;

// Runs the check: on schedule only when "System" "UpdatePeriod" days have passed since the last
// one; on request always. Replaces the window of an earlier check. Always true.
bool CheckForUpdate(TComponent* Owner, TUpdateCheckMode Mode, const std::string& ProductID,
                    const std::string& Version);
// The update address template from the configuration ("Http" "UpdateUrl", stored scrambled);
// empty without one.
std::string GetUpdateUrl();
