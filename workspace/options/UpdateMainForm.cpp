#include "workspace/options/UpdateMainForm.h"

#include <unistd.h>

#include <cstdlib>

#include "controls/FSButton.h"
#include "controls/FSLabel.h"
#include "controls/FSPanel.h"
#include "controls/FSProgressBar.h"
#include "controls/QZMsgBox.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "network/LiveUpdateMgr.h"
#include "network/UpdateSchedule.h"
#include "rtl/DateUtils.h"
#include "rtl/Resources.h"
#include "rtl/SysUtils.h"
#include "rtl/Threads.h"
#include "skin/CommonFuncs.h"
#include "vcl/Application.h"
#include "workspace/options/HtmlView.h"
#include "workspace/services/PrjUtils.h"

VC_PUBLISH(TUpdateMainForm) {
    using T = TUpdateMainForm;
    P.Field("CheckPanel", &T::CheckPanel);
    P.Field("lblProgressMsg", &T::lblProgressMsg);
    P.Field("ProgressBar", &T::ProgressBar);
    P.Field("btnCancel", &T::btnCancel);
    P.Field("WhatNewPanel", &T::WhatNewPanel);
    P.Field("WhatNewWEB", &T::WhatNewWEB);
    P.Field("btnSetup", &T::btnSetup);
    P.Field("btnCancel2", &T::btnCancel2);
    P.Field("InformationPanel", &T::InformationPanel);
    P.Field("lblInformation", &T::lblInformation);
    P.Field("btnClose", &T::btnClose);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::btnSetupClick>("btnSetupClick");
    P.Method<&T::btnCancelClick>("btnCancelClick");
    P.Method<&T::SkinFormClose>("SkinFormClose");
    P.Method<&T::SkinFormDestroy>("SkinFormDestroy");
}

TUpdateMainForm* UpdateMainForm = nullptr;

namespace {

constexpr UINT_PTR MarqueeTimer = 1;
constexpr int MarqueeStep = 4;

std::string InfoTitle() {
    return GetLangStringDef("Info_Title", "Information");
}

} // namespace

std::string GetUpdateUrl() {
    if (!MainConfig.ValueExists("Http", "UpdateUrl")) return {};
    const std::string plain = ReadScrambledConfig("Http", "UpdateUrl");
    if (plain.rfind("http://", 0) == 0 || plain.rfind("https://", 0) == 0) return plain;
    return MainConfig.ReadStringA("Http", "UpdateUrl", "");
}

bool CheckForUpdate(TComponent* Owner, TUpdateCheckMode Mode, const std::string& ProductID,
                    const std::string& Version) {
    EnsureUpdateConfig();
    if (Mode == TUpdateCheckMode::Scheduled &&
        !ScheduledCheckDue(MainConfig.ReadInteger("System", "UpdatePeriod", 0),
                           MainConfig.ReadDateTime("System", "LastUpdateTime", 0), Date()))
        return true;
    delete UpdateMainForm;
    UpdateMainForm = CreateForm<TUpdateMainForm>(Owner);
    if (Mode == TUpdateCheckMode::OnRequest) {
        UpdateMainForm->Show();
        UpdateMainForm->Update();
    } else {
        UpdateMainForm->HandleNeeded();
    }
    UpdateMainForm->StartCheck(Mode, ProductID, Version);
    MainConfig.WriteDateTime("System", "LastUpdateTime", Now());
    return true;
}

TUpdateMainForm::TUpdateMainForm(TComponent* AOwner) : TSkinForm(AOwner) {}

TUpdateMainForm::~TUpdateMainForm() {
    // The manager goes first: its tasks are cancelled before the controls they report to.
    FUpdateMgr.reset();
    if (UpdateMainForm == this) UpdateMainForm = nullptr;
}

void TUpdateMainForm::FormCreate(TObject*) {
    TranslateForm(this);
    SetTaskIcon(true);
    // The window's own icon, so that the task bar tells it from the main window.
    if (FindResourceEntry("QZLiveUpdate")) {
        try {
            Icon()->LoadFromResourceName(nullptr, "QZLiveUpdate");
        } catch (const Exception&) {
            // A damaged icon leaves the program's.
        }
    }
    ProgressBar->SetVisible(true);
    FDownloading = false;
    FUpdateMgr = std::make_unique<TLiveUpdateMgr>();
    FPages[0] = CheckPanel;
    FPages[1] = WhatNewPanel;
    FPages[2] = InformationPanel;
    for (TFSPanel* p : FPages)
        p->SetVisible(false);
    SetPage(1);
    const std::string cancel = GetLangString("INF_BtnCancel");
    if (!cancel.empty()) btnCancel->SetCaption(cancel);
}

void TUpdateMainForm::SetPage(int Page) {
    if (Page == FPage || Page < 1 || Page > 3) return;
    if (FPage >= 1) FPages[FPage - 1]->SetVisible(false);
    FPage = Page;
    FPages[Page - 1]->SetVisible(true);
    FPages[Page - 1]->BringToFront();
}

void TUpdateMainForm::SetMarquee(bool On) {
    FMarquee = On;
    if (On) {
        ProgressBar->SetMax(100);
        ProgressBar->SetPosition(0);
        SetTimer(Handle(), MarqueeTimer, 100, nullptr);
    } else if (HandleAllocated()) {
        KillTimer(Handle(), MarqueeTimer);
    }
}

void TUpdateMainForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER && Message.WParam == MarqueeTimer) {
        // No end to reach while the server is asked: the bar runs round.
        if (FMarquee)
            ProgressBar->SetPosition((ProgressBar->Position() + MarqueeStep) % (ProgressBar->Max() + 1));
        return;
    }
    TSkinForm::WndProc(Message);
}

// A stored installer of a newer version starts again only while it is still the file that was
// checked when it arrived; otherwise it goes and the check runs.
bool TUpdateMainForm::StartStoredSetup(const std::string& Version) {
    const std::string stored = MainConfig.ReadString("DownloadedUpdate", "Version", "");
    const std::string file = MainConfig.ReadWideString("DownloadedUpdate", "SetupFile", "");
    if (stored.empty() || CompareVersions(stored, Version) <= 0 || file.empty() || !WideFileExists(file))
        return false;
    const std::string digest = LowerCase(MainConfig.ReadString("DownloadedUpdate", "Sha256", ""));
    if (IsSha256Hex(digest) && FileSha256(file) == digest) {
        RunSetup(file);
        return true;
    }
    WriteLog("Update: the stored installer " + file + " no longer matches its digest; it is deleted");
    ::unlink(file.c_str());
    MainConfig.WriteWideString("DownloadedUpdate", "SetupFile", "");
    return false;
}

void TUpdateMainForm::StartCheck(TUpdateCheckMode Mode, const std::string& ProductID,
                                 const std::string& Version) {
    FMode = Mode;
    FRunningVersion = Version;
    if (StartStoredSetup(Version)) return;
    const std::string address = GetUpdateUrl();
    if (address.empty() || !IsHttpsUrl(address)) {
        if (!address.empty())
            WriteLog("Update: the update address is refused, only https is asked: " + address);
        ShowMsgBox(
            InfoTitle(),
            GetLangStringDef("INF_LiveUpdateConfigInvalid", "The LiveUpdate.ini config file is incorrect."),
            0);
        Close();
        return;
    }
    lblProgressMsg->SetCaption(GetLangStringDef("INF_UpdateConnectServer", "Checking new version."));
    FUpdateMgr->CheckUpdate(SafeFormat(address, {ProductID, Version, std::string()}),
                            MakeEvent<&TUpdateMainForm::CheckDone>(this));
    SetMarquee(true);
}

void TUpdateMainForm::CheckDone(TObject*, uint8_t Result, TUpdateResponse* Response) {
    SetMarquee(false);
    if (Result != hrSuccess) {
        ShowEnded(FailureText("INF_UpdateFaildToDownladXML", "Fail to check update."));
        if (!Visible()) Close();
        return;
    }
    ShowCheckResult(Response);
}

// The window's own words with the reason the manager found under them.
std::string TUpdateMainForm::FailureText(const char* Id, const char* Default) const {
    const std::string text = GetLangStringDef(Id, Default);
    const std::string& reason = FUpdateMgr->LastError();
    return reason.empty() ? text : text + "\n" + reason;
}

// The information page with a text that may take several lines, and only Close.
void TUpdateMainForm::ShowEnded(const std::string& Text) {
    ProgressBar->SetVisible(false);
    lblInformation->SetBounds(lblInformation->Left(), 88, lblInformation->Width(), 120);
    lblInformation->SetCaption(Text);
    SetPage(3);
}

void TUpdateMainForm::ShowCheckResult(TUpdateResponse* Response) {
    // Only a version above the running one is an offer; anything else is no update.
    const std::string offered = Response->GetLatestVersion();
    bool newer = !Response->ExeUrl.empty();
    if (newer && CompareVersions(offered, FRunningVersion) <= 0) {
        WriteLog("Update: the server offers version " + offered + ", which is not newer than the running " +
                 FRunningVersion);
        Response->Reset();
        newer = false;
    }
    btnSetup->SetEnabled(newer);
    if (newer) {
        btnSetup->SetVisible(true);
        SetPage(2);
        Show();
        const std::string html =
            Format("<p><b>%s</b></p>",
                   {XmlEscape(GetLangStringDef("INF_UpdateNewVersion",
                                               "Find new version.Would you like to update now?"))}) +
            Response->GetWhatsNewHtml();
        WBLoadHTMLFmt(WhatNewWEB, html);
        Update();
        return;
    }
    lblInformation->SetCaption(
        GetLangStringDef("INF_UpdateLastVersion", "You have the latest version."));
    SetPage(3);
    if (!Visible()) Close();
}

void TUpdateMainForm::btnSetupClick(TObject*) {
    StartDownload();
}

void TUpdateMainForm::StartDownload() {
    if (FUpdateMgr->Response()->ExeUrl.empty()) {
        Close();
        return;
    }
    FDownloadingText = GetLangStringDef("INF_UpdateDownloading", "Downloading update, please wait...");
    FPercentFormat = GetLangStringDef("INF_DownloadingPercent", "(downloaded %s, total %s)");
    lblProgressMsg->SetCaption(FDownloadingText);
    ProgressBar->SetVisible(true);
    ProgressBar->SetPosition(0);
    // A download counts from its start: closing asks from here on.
    FDownloading = true;
    SetPage(1);
    FUpdateMgr->DownloadUpdate(MakeEvent<&TUpdateMainForm::DownloadDone>(this),
                               MakeEvent<&TUpdateMainForm::DownloadProgress>(this));
}

void TUpdateMainForm::DownloadProgress(TObject*, int64_t Position, int64_t Total) {
    // The pool hands progress over to the interface thread; the controls are touched only there.
    if (!IsMainThread()) return;
    if (Total > 0)
        lblProgressMsg->SetCaption(
            FDownloadingText + SafeFormat(FPercentFormat, {FormatByteSize(2, static_cast<uint64_t>(Position)),
                                                           FormatByteSize(2, static_cast<uint64_t>(Total))}));
    // The bar counts in kilobytes so that a large installer fits its range.
    ProgressBar->SetMax(static_cast<int>(std::max<int64_t>(Total, 0) / 1024));
    ProgressBar->SetPosition(static_cast<int>(std::max<int64_t>(Position, 0) / 1024));
    FDownloading = true;
}

void TUpdateMainForm::DownloadDone(TObject*, uint8_t Result, const std::string& FileName) {
    FDownloading = false;
    if (Result != hrSuccess) {
        // The manager has logged why; the window says it too and shows that it has ended.
        const std::string text = FailureText("INF_DownloadUpdateFileFail", "download file failed.");
        ShowEnded(text);
        ShowMsgBox(InfoTitle(), text, 0);
        return;
    }
    MainConfig.WriteString("DownloadedUpdate", "Version", FUpdateMgr->Response()->GetLatestVersion());
    MainConfig.WriteBool("DownloadedUpdate", "AutoInstall", false);
    MainConfig.WriteWideString("DownloadedUpdate", "SetupFile", FileName);
    MainConfig.WriteString("DownloadedUpdate", "Sha256", LowerCase(FUpdateMgr->Response()->ExeSha256));
    RunSetup(FileName);
}

void TUpdateMainForm::RunSetup(const std::string& SetupFile) {
    // The file stays in the program's private download folder; the next download replaces it.
    Hide();
    const std::string question = "%s is running, please click \"Ok\" to close the application program %sto "
                                 "finish the setup, and click "
                                 "\"Cancel\" to exit from the setup of the program.";
    const std::string product = MainConfig.ReadString("System", "FullName", "");
    if (ShowMsgBox("Setup", SafeFormat(question, {product, std::string("\r\n\r\n")}), 1) == mrOk) {
        WideShellExecute(0, "open", SetupFile, "", "", 1);
        if (Application) Application->Terminate();
    }
    Close();
}

void TUpdateMainForm::btnCancelClick(TObject*) {
    Close();
}

void TUpdateMainForm::SkinFormClose(TObject*, TCloseAction& Action) {
    if (!FDownloading) return;
    if (ShowMsgBox(InfoTitle(), GetLangString("INF_UpdateQuit"), 3) == mrYes)
        Action = caFree; // freeing the window cancels the download
    else
        Action = caNone;
}

void TUpdateMainForm::SkinFormDestroy(TObject*) {
    if (UpdateMainForm == this) UpdateMainForm = nullptr;
    FUpdateMgr.reset();
}
