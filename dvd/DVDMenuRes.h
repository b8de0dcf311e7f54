#pragma once
// DVD menu templates: categories of template INI files under "MenuRes", each placing labels,
// thumbnail frames and navigation buttons on a main page and a title page in the 757 x 568
// design page, with the shared picture folders beside them. A model only: nothing is drawn.
#include "rtl/Object.h"
#include "vcl/Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dvd {

class TDVDMenuResMgr;
class TDVDMenuResCatetory;
class TDVDMenuRes;

// Menu button kinds: 0 none, 1 "root", 2 "playall", 3 "return", 4 "priv", 5 "next", 6 "play", 7 "menu".
enum TDVDMenuButtonKind : uint8_t { bkNone, bkRoot, bkPlayAll, bkReturn, bkPrev, bkNext, bkPlay, bkMenu };
inline constexpr int DVDMenuButtonKinds = 8;
const std::string& DVDMenuButtonName(int kind);

// Resource folder kinds of GetFolder.
enum TDVDMenuFolderKind : uint8_t {
    fkNone = 0, fkBackground = 1, fkFrame = 2, fkPrevButton = 3, fkNextButton = 4, fkPlayButton = 5,
    fkReturnButton = 6, fkButtonThumb = 7, fkMenuButton = 8
};

// The design page every position is given in.
inline constexpr int DVDMenuPageWidth = 757, DVDMenuPageHeight = 568;

enum class TDVDMenuItemKind : uint8_t { Base = 0, Image = 1, Frame = 2, Button = 3, Label = 4 };

// A folder and a name: empty name gives ""; a folder gets its trailing separator.
std::string JoinResPath(const std::string& folder, const std::string& name);
// Four integers "left,top,width,height"; fields read before a bad one stay set. True when all four were read.
bool StrToMenuRect(const std::string& text, TRect& rect);

class TDVDMenuResItem : public TObject {
public:
    explicit TDVDMenuResItem(TDVDMenuRes* owner) : Owner(owner) {}
    virtual TDVDMenuFolderKind GetFolderKind(bool thumb) const;
    std::string GetFolder(bool thumb) const;

    TDVDMenuRes* Owner;
    TDVDMenuItemKind Kind = TDVDMenuItemKind::Base;
    TRect Rect{0, 0, 0, 0};
};

class TDVDMenuResImage : public TDVDMenuResItem {
public:
    explicit TDVDMenuResImage(TDVDMenuRes* owner) : TDVDMenuResItem(owner) { Kind = TDVDMenuItemKind::Image; }
    std::string FileName; // joined to its folder
};

class TDVDMenuResFrame : public TDVDMenuResImage {
public:
    explicit TDVDMenuResFrame(TDVDMenuRes* owner) : TDVDMenuResImage(owner) { Kind = TDVDMenuItemKind::Frame; }
    TDVDMenuFolderKind GetFolderKind(bool) const override { return fkFrame; }
};

class TDVDMenuResButton : public TDVDMenuResImage {
public:
    explicit TDVDMenuResButton(TDVDMenuRes* owner);
    TDVDMenuFolderKind GetFolderKind(bool thumb) const override;
    void SetFont(TFont* font) { Font->Assign(font); }

    TDVDMenuButtonKind ButtonKind = bkNone;
    std::string Caption;
    std::unique_ptr<TFont> Font;
};

class TDVDMenuResLabel : public TDVDMenuResItem {
public:
    explicit TDVDMenuResLabel(TDVDMenuRes* owner);
    void SetFont(TFont* font) { Font->Assign(font); }

    std::string Text;
    int32_t HalationColor = 0;
    std::unique_ptr<TFont> Font;
    int32_t ShadowOpacity = 0, ArtwordId = 0, EffectStyle = 0, HalationValue = 0, ShadowColor = 0,
            ShadowOffsetX = 0, ShadowOffsetY = 0;
};

// Owning lists.
template <typename T> class TOwningList {
public:
    void Add(std::unique_ptr<T> item) { FItems.push_back(std::move(item)); }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    T* Items(int32_t index) const { return index >= 0 && index < Count() ? FItems[index].get() : nullptr; }
    void Clear() { FItems.clear(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<T>> FItems;
};
using TDVDMenuResItemList = TOwningList<TDVDMenuResItem>;
using TDVDMenuResList = TOwningList<TDVDMenuRes>;

class TDVDMenuResCatetoryList : public TOwningList<TDVDMenuResCatetory> {
public:
    int32_t IndexOfName(const std::string& name) const;
};

// The resource folders.
struct TDVDMenuTemplateDefault {
    explicit TDVDMenuTemplateDefault(TDVDMenuResMgr* mgr);
    void ReadTemplateConfig(const std::string& configFile);
    void SetRootPath(const std::string& folder);
    std::string GetBackgroundFolder() const;

    TDVDMenuResMgr* Mgr;
    std::string PrevBtnPath, FramePath, PlayBtnPath, NextBtnPath, ReturnBtnPath, BackgroundPath, BtnThumbPath,
        MenuButtonsPath, TemplatePath, CustomPath, RootPath;
};

class TDVDMenuRes : public TObject {
public:
    TDVDMenuRes(TDVDMenuResMgr* mgr, TDVDMenuResCatetory* category, const std::string& name);
    // False, with a log line, when the file cannot serve as a template (a colour that is no
    // colour); the caller leaves it out.
    bool ReadMenuTemplate(const std::string& fileName);
    void ReadMenuPages(const std::string& fileName);
    void ReadMenuTexts(TDVDMenuResItemList& items, const std::string& fileName, const std::string& section);
    void ReadMenuFrames(TDVDMenuResItemList& items, const std::string& fileName, const std::string& section);
    void ReadMenuButtons(TDVDMenuResItemList& items, const std::string& fileName, const std::string& section);
    std::string GetBackgroundFile() const;

    TDVDMenuResMgr* Mgr;
    TDVDMenuResCatetory* Category;
    TDVDMenuResItemList TitleItems;
    std::string Folder, FileName, Name;
    int32_t Version = 0;
    std::string PreviewFile, BackgroundName;
    TColor FillColor = 0, BackgroundColor = 0, FocusColor = 0x00FFFF, PressColor = 0x0000FF;
    int32_t TextCount = 0, FrameCount = 0;
    int32_t PageWidth = DVDMenuPageWidth, PageHeight = DVDMenuPageHeight;
    TDVDMenuResItemList RootItems;

private:
    // A negative size becomes none; an item off the page is dropped. Both are logged.
    bool Placed(TDVDMenuResItem& item, const std::string& what) const;
    // A picture path joined to its folder, refused (empty) when it would leave the resource root.
    std::string Resource(const std::string& folder, const std::string& name) const;
};

class TDVDMenuResCatetory : public TObject {
public:
    TDVDMenuResCatetory(TDVDMenuResMgr* mgr, const std::string& folder, const std::string& name);
    bool LoadCategoryTemplates();

    TDVDMenuResMgr* Mgr;
    std::string Folder;
    std::string Name;
    TDVDMenuResList Templates;
    int32_t SubjectCount = 0;
    bool IsCustom = false;
};

class TDVDMenuResMgr : public TObject {
public:
    TDVDMenuResMgr();
    bool LoadTemplateCategories(const std::string& configFile);
    bool ScanTemplateFolders(const std::string& templateFolder);
    std::string GetFolder(int kind) const;
    // Whether a path lies inside the resource root (links resolved).
    bool InsideRoot(const std::string& path) const;

    TDVDMenuResCatetoryList Categories;
    TDVDMenuTemplateDefault Defaults;
    uint8_t Aspect = 0; // 0 the 4:3 backgrounds, 1 the 16:9 ones
    // The width of a menu page of that height as the disc shows it: 16:9 with the 16:9
    // backgrounds, else the template's own.
    int PageWidthFor(int TemplateWidth, int PageHeight) const;
};

} // namespace dvd
