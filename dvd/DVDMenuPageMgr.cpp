// The menu page manager: pages from a template for a list of titles, frames filled in title
// order, navigation buttons shown where they lead somewhere, and the shared menu settings.
#include "dvd/DVDMenuPageMgr.h"

#include "foundation/IniConfig.h"
#include "foundation/WideFileUtils.h"
#include "rtl/MathUtils.h"

namespace dvd {

TDVDMenuPageMgr::TDVDMenuPageMgr(TWinControl* PageParent, TFSObjectList* Titles, TDVDMenuRes* Template,
                                 std::optional<std::string> ThumbParent)
    : FTitles(Titles), FTemplate(Template), FPageParent(PageParent), FThumbParent(std::move(ThumbParent)) {
    std::string folder;
    GetThumbFolder(folder);
    FThumbFolder = folder;
    if (FTemplate) BuildPages();
}

TDVDMenuPageMgr::~TDVDMenuPageMgr() {
    ClearPages();
    if (!FThumbFolder.empty() && WideDirectoryExists(FThumbFolder)) WideRemoveDir(FThumbFolder);
}

void TDVDMenuPageMgr::SetTemplate(TDVDMenuRes* T) {
    FTemplate = T;
    if (!T) return;
    FActive = false;
    FFocusColor = T->FocusColor;
    FPressColor = T->PressColor;
    FActive = true;
    BuildPages();
}

int TDVDMenuPageMgr::FramesPerPage() const {
    if (!FTemplate) return 0;
    int n = 0;
    for (const auto& item : FTemplate->TitleItems)
        if (item->Kind == TDVDMenuItemKind::Frame) ++n;
    return n;
}

void TDVDMenuPageMgr::SetUpPage(TDVDMenuPage* Page) {
    Page->SetParent(FPageParent);
    // Hidden pages are not aligned; they take the holder's size now so that each is laid out
    // (and exported) at the same zoom as the page shown.
    if (FPageParent) Page->SetBoundsRect(FPageParent->ClientRect());
    Page->SetAlign(alClient);
    Page->SetOption(dpoFitPage, true);
    Page->SetOption(dpoCenter, false);
    Page->SetOption(dpoRubberBand, false);
    Page->SetColor(clWindow);
    Page->SetOption(dpoEditing, false);
    Page->SetTabStop(true);
    Page->OnDragOver = {};
    Page->OnDragDrop = {};
    Page->Hide();
    if (OnItemClick) Page->OnItemClick = OnItemClick;
}

void TDVDMenuPageMgr::BuildPages() {
    int F = FramesPerPage();
    FHasMenu = F > 0;
    if (!FTitles || FTitles->Count() == 0 || F <= 0) return;
    int N = FTitles->Count();
    int P = N / F;
    if (P * F != N) ++P;
    if (FPageParent) FPageParent->Hide();
    ClearPages();
    int k = 0;
    for (int i = 0; i <= P; ++i) {
        auto* page = new TDVDMenuPage(FPageParent);
        page->SetBorderStyle(bsNone);
        SetUpPage(page);
        page->Kind = i == 0 ? 1 : 2;
        page->LoadFromRes(FTemplate);
        for (TDVDMenuItem* item : page->Items) {
            if (auto* frame = dynamic_cast<TDVDMenuFrame*>(item)) {
                if (k < N) {
                    auto* task = static_cast<TDVDMenuTask*>(FTitles->Items(k));
                    frame->Data = task;
                    frame->SetTitleNumber(k + 1);
                    std::string thumb;
                    if (OnGetThumbnail) OnGetThumbnail(task, thumb);
                    if (!thumb.empty()) frame->SetThumbFile(thumb);
                    ++k;
                } else {
                    frame->Hide();
                }
            } else if (auto* button = dynamic_cast<TDVDMenuButton*>(item)) {
                switch (button->ButtonKind) {
                case bkPlayAll:
                case bkMenu:
                    button->SetCaptionAlign(1);
                    break;
                case bkPrev:
                    if (i == 1) button->Hide();
                    break;
                case bkNext:
                    if (i == P) button->Hide();
                    break;
                default:
                    break;
                }
            }
        }
        if (i == 0) {
            FCurrentPage = page;
            page->Show();
        } else {
            page->Hide();
        }
        FPages.Add(page);
    }
    if (FPageParent) FPageParent->Show();
}

void TDVDMenuPageMgr::ClearPages() {
    for (TDVDMenuPage* page : FPages) {
        for (TDVDMenuItem* item : page->Items)
            if (auto* frame = dynamic_cast<TDVDMenuFrame*>(item)) frame->Data = nullptr;
        delete page;
    }
    FPages.Clear();
    FCurrentPage = nullptr;
}

void TDVDMenuPageMgr::SetTaskOutput(TMediaTask* Task, const std::string& FileName) {
    // Parallel conversions end in any order; the disc keeps the titles' order (a title not
    // among them goes after them, in the order it came).
    int rank = FTitles ? FTitles->Count() : 0;
    for (int i = 0; Task && FTitles && i < FTitles->Count(); ++i)
        if (static_cast<TDVDMenuTask*>(FTitles->Items(i))->Task == Task) {
            rank = i;
            break;
        }
    size_t at = FTitleRanks.size();
    while (at > 0 && FTitleRanks[at - 1] > rank)
        --at;
    FTitleRanks.insert(FTitleRanks.begin() + static_cast<std::ptrdiff_t>(at), rank);
    FTitleFiles.Insert(static_cast<int>(at), FileName);
    if (!Task) return;
    for (TDVDMenuPage* page : FPages)
        for (TDVDMenuItem* item : page->Items)
            if (auto* frame = dynamic_cast<TDVDMenuFrame*>(item))
                if (frame->Data && static_cast<TDVDMenuTask*>(frame->Data)->Task == Task) {
                    frame->TitleFile = FileName;
                    return;
                }
}

void TDVDMenuPageMgr::GetThumbFolder(std::string& Folder) {
    Folder.clear();
    std::string temp = FThumbParent ? *FThumbParent : WideGetTempPath();
    if (temp.empty()) return; // the window's own folder could not be made: no thumbnails
    if (temp.back() != '/') temp += '/';
    FThumbFolder = temp + "DVDMenuThumbImage";
    if (WideForceDirectories(FThumbFolder)) Folder = FThumbFolder;
}

void TDVDMenuPageMgr::GetTemplateLabelText(TDVDMenuRes* Template, std::string& Text) {
    Text.clear();
    if (!Template) return;
    for (const auto& item : Template->TitleItems)
        if (auto* l = dynamic_cast<TDVDMenuResLabel*>(item.get())) Text = l->Text;
}

TFont* TDVDMenuPageMgr::GetLabelFont(int PageIndex) {
    if (PageIndex < 0 || PageIndex >= FPages.Count() || !FPages.Items(PageIndex)) return nullptr;
    TDVDMenuLabel* last = nullptr;
    for (TDVDMenuItem* item : FPages.Items(PageIndex)->Items)
        if (auto* l = dynamic_cast<TDVDMenuLabel*>(item)) last = l;
    if (!last) return nullptr;
    last->Font()->SetSize(int(Round(last->DesignFontSize())));
    return last->Font();
}

void TDVDMenuPageMgr::SetLabelFont(TFont* F) {
    if (F && F != &FLabelFont) FLabelFont.Assign(F);
}

void TDVDMenuPageMgr::SetMenuLabel(const std::string& Text) {
    if (Text == FMenuLabel) return;
    FMenuLabel = Text;
    MainConfig.WriteString("Output", "MenuLabel", Text);
}

void TDVDMenuPageMgr::SetMenuBackPicture(const std::string& FileName) {
    FMenuBackPicture = FileName;
    MainConfig.WriteString("Output", "MenuBackPicture", FileName);
}

void TDVDMenuPageMgr::SetMenuBackMusic(const std::string& FileName) {
    FMenuBackMusic = FileName;
    MainConfig.WriteString("Output", "MenuBackMusic", FileName);
}

void TDVDMenuPageMgr::SetEnableMenuBackPicture(bool Value) {
    FEnableMenuBackPicture = Value;
    MainConfig.WriteBool("Output", "EnableMenuBackPicture", Value);
}

void TDVDMenuPageMgr::SetEnableMenuBackMusic(bool Value) {
    FEnableMenuBackMusic = Value;
    MainConfig.WriteBool("Output", "EnableMenuBackMusic", Value);
}

void TDVDMenuPageMgr::ApplyBackground(TDVDMenuPage* Page, bool PlayMusic) {
    if (!FActive) return;
    FCurrentPage = Page;
    FCurrentPageIndex = FPages.IndexOf(Page);
    if (!Page) return;
    Page->Show();
    for (TDVDMenuPage* q : FPages) {
        if (q != FCurrentPage) q->Hide();
        if (!FMenuBackPicture.empty() && FEnableMenuBackPicture)
            q->SetBackgroundFile(FMenuBackPicture);
        else if (FTemplate)
            q->SetBackgroundFile(FTemplate->GetBackgroundFile());
        for (TDVDMenuItem* item : q->Items)
            if (auto* l = dynamic_cast<TDVDMenuLabel*>(item)) {
                l->SetCaption(FMenuLabel);
                l->Font()->Assign(&FLabelFont);
                l->SetDesignFontSize(float(FLabelFont.Size()));
            }
    }
    if (OnPlayMusic && !FMenuBackMusic.empty() && PlayMusic)
        OnPlayMusic(FEnableMenuBackMusic ? FMenuBackMusic : std::string());
}

void TDVDMenuPageMgr::ShowPage(int Index) {
    if (FPages.Count() > 0) ApplyBackground(FPages.Items(Index), true);
}

} // namespace dvd
