#pragma once
// The menu pages of one DVD: the main page and as many title pages as the titles need, built
// from the chosen template, with the menu settings shared by every page.
#include <optional>
#include <string>
#include <vector>

#include "dvd/DVDMenuDesign.h"
#include "foundation/FSClasses.h"
#include "rtl/StringList.h"

namespace engine {
class TMediaTask;
}

namespace dvd {

using engine::TMediaTask;

// One title of the DVD.
class TDVDMenuTask : public TObject {
public:
    TMediaTask* Task = nullptr; // not owned
};

using TDVDMenuGetThumbnailEvent = TEvent<void(TDVDMenuTask* MenuTask, std::string& FileName)>;
using TDVDMenuPlayMusicEvent = TEvent<void(const std::string& FileName)>;

class TDVDMenuPageMgr : public TObject {
public:
    // The thumbnail folder "DVDMenuThumbImage" is made in ThumbParent; without one, in the
    // temporary folder, which every running instance of this user shares. A window passes a
    // folder of its own, so that no other window's pictures are ever replaced or removed.
    TDVDMenuPageMgr(TWinControl* PageParent, TFSObjectList* Titles, TDVDMenuRes* Template,
                    std::optional<std::string> ThumbParent = std::nullopt);
    ~TDVDMenuPageMgr() override;

    void SetTemplate(TDVDMenuRes* T);
    TDVDMenuRes* Template() const { return FTemplate; }
    void BuildPages();
    void ClearPages();
    int FramesPerPage() const;
    void SetTaskOutput(TMediaTask* Task, const std::string& FileName);
    void GetThumbFolder(std::string& Folder);
    static void GetTemplateLabelText(TDVDMenuRes* Template, std::string& Text);
    TFont* GetLabelFont(int PageIndex);
    void SetLabelFont(TFont* F);
    void SetMenuLabel(const std::string& Text);
    void SetMenuBackPicture(const std::string& FileName);
    void SetMenuBackMusic(const std::string& FileName);
    void SetEnableMenuBackPicture(bool Value);
    void SetEnableMenuBackMusic(bool Value);
    void ApplyBackground(TDVDMenuPage* Page, bool PlayMusic);
    void ShowPage(int Index);

    const TDVDMenuPageList& Pages() const { return FPages; }
    const TStringList& TitleFiles() const { return FTitleFiles; }
    TDVDMenuPage* CurrentPage() const { return FCurrentPage; }
    int CurrentPageIndex() const { return FCurrentPageIndex; }
    const std::string& MenuLabel() const { return FMenuLabel; }
    TFont* LabelFont() { return &FLabelFont; }
    bool HasMenu() const { return FHasMenu; }
    bool EnableMenuBackPicture() const { return FEnableMenuBackPicture; }
    bool EnableMenuBackMusic() const { return FEnableMenuBackMusic; }
    const std::string& MenuBackPicture() const { return FMenuBackPicture; }
    const std::string& MenuBackMusic() const { return FMenuBackMusic; }
    const std::string& ThumbFolder() const { return FThumbFolder; }
    TColor FocusColor() const { return FFocusColor; }
    TColor PressColor() const { return FPressColor; }
    bool Active() const { return FActive; }
    // While inactive the manager draws nothing (settings are being loaded).
    void SetActive(bool Value) { FActive = Value; }

    double MusicLength = 0;
    TDiagramItemEvent OnItemClick;
    TDVDMenuGetThumbnailEvent OnGetThumbnail;
    TDVDMenuPlayMusicEvent OnPlayMusic;

private:
    void SetUpPage(TDVDMenuPage* Page);

    TFSObjectList* FTitles;
    TDVDMenuPageList FPages;
    TDVDMenuRes* FTemplate = nullptr;
    TStringList FTitleFiles;      // in the titles' order
    std::vector<int> FTitleRanks; // each file's title index, beside it
    TWinControl* FPageParent;
    TDVDMenuPage* FCurrentPage = nullptr;
    int FCurrentPageIndex = 0;
    std::string FMenuLabel;
    TFont FLabelFont;
    bool FHasMenu = false;
    bool FEnableMenuBackPicture = false, FEnableMenuBackMusic = false;
    std::string FMenuBackPicture, FMenuBackMusic;
    std::string FThumbFolder;
    std::optional<std::string> FThumbParent;
    TColor FFocusColor = 0x00FFFF, FPressColor = 0x0000FF;
    bool FActive = true;
};

// Writes a PNG thumbnail of a title: a picture decoded from the file a tenth into it, fitted
// into Width x Height; a placeholder card with the title number when nothing can be decoded.
// True when a picture was decoded.
bool MakeTitleThumbnail(const std::string& MediaFile, const std::string& PngFile, int TitleNumber,
                        int Width = 160, int Height = 120);

} // namespace dvd
