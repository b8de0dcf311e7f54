#include "DVDMenuRes.h"

#include "dvd/DrawingHelpers.h"

#include "foundation/IniConfig.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Controls.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace dvd {

namespace {

const std::string Names[DVDMenuButtonKinds] = {"", "root", "playall", "return", "priv", "next", "play", "menu"};

// Data files may spell folders with "\"; paths here use "/".
std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string FolderOf(const std::string& file) {
    size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::string ReadText(const std::string& file, const std::string& section, const std::string& key) {
    return IniReadString(file, section, key, "");
}

// "Background" colours: empty gives the default; a colour name or an integer otherwise.
bool ReadTemplateColor(const std::string& file, const std::string& key, TColor def, TColor& out) {
    std::string text = Trim(IniReadAnsiString(file, "Background", key, ""));
    if (text.empty()) {
        out = def;
        return true;
    }
    int32_t c = 0;
    if (!TryStringToColor(text, c)) return false;
    out = c;
    return true;
}

// Font colours: empty leaves the colour; no number gives 0; the low 24 bits count.
void ReadFontColor(const std::string& file, const std::string& section, const std::string& key, TFont& font) {
    std::string text = Trim(ReadText(file, section, key));
    if (text.empty()) return;
    int32_t c = 0;
    if (!TryStringToColor(text, c)) c = 0;
    font.SetColor(c & 0xFFFFFF);
}

TFontStyles StyleBits(int32_t bits) {
    TFontStyles s;
    if (bits & 1) s.Include(fsBold);
    if (bits & 2) s.Include(fsItalic);
    if (bits & 4) s.Include(fsUnderline);
    if (bits & 8) s.Include(fsStrikeOut);
    return s;
}

void ReadFont(const std::string& file, const std::string& section, const std::string& prefix, TFont& font) {
    std::string name = ReadText(file, section, prefix + "font_name");
    if (!name.empty()) font.SetName(name);
    font.SetSize(IniReadInteger(file, section, prefix + "font_size", 0));
    ReadFontColor(file, section, prefix + "font_color", font);
}

std::vector<std::string> SortedEntries(const std::string& folder, bool directories, const std::string& ext) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (directories ? !e.is_directory(ec) : !e.is_regular_file(ec)) continue;
        if (!ext.empty() && !SameText(e.path().extension().string(), ext)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

const std::string& DVDMenuButtonName(int kind) {
    static const std::string none;
    return kind >= 0 && kind < DVDMenuButtonKinds ? Names[kind] : none;
}

std::string JoinResPath(const std::string& folder, const std::string& name) {
    if (name.empty()) return {};
    std::string n = Slashes(name);
    return folder.empty() ? n : WithSlash(Slashes(folder)) + n;
}

bool StrToMenuRect(const std::string& text, TRect& rect) {
    int32_t v[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        if (start > text.size()) return false;
        size_t comma = text.find(',', start);
        std::string piece = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        if (piece.empty() || !TryStrToInt(piece, v[i]) || v[i] == -1) return false;
        switch (i) {
        case 0: rect.Left = v[0]; break;
        case 1: rect.Top = v[1]; break;
        case 2: rect.Right = rect.Left + v[2]; break;
        case 3: rect.Bottom = rect.Top + v[3]; break;
        }
    }
    return true;
}

// ---- items -----------------------------------------------------------------------------------

TDVDMenuFolderKind TDVDMenuResItem::GetFolderKind(bool) const {
    return fkNone;
}

std::string TDVDMenuResItem::GetFolder(bool thumb) const {
    return Owner && Owner->Mgr ? Owner->Mgr->GetFolder(GetFolderKind(thumb)) : std::string();
}

TDVDMenuResButton::TDVDMenuResButton(TDVDMenuRes* owner) : TDVDMenuResImage(owner), Font(std::make_unique<TFont>()) {
    Kind = TDVDMenuItemKind::Button;
}

TDVDMenuFolderKind TDVDMenuResButton::GetFolderKind(bool thumb) const {
    switch (ButtonKind) {
    case bkReturn: return fkReturnButton;
    case bkPrev: return thumb ? fkButtonThumb : fkPrevButton;
    case bkNext: return thumb ? fkButtonThumb : fkNextButton;
    case bkPlay: return thumb ? fkButtonThumb : fkPlayButton;
    default: return fkMenuButton;
    }
}

TDVDMenuResLabel::TDVDMenuResLabel(TDVDMenuRes* owner) : TDVDMenuResItem(owner), Font(std::make_unique<TFont>()) {
    Kind = TDVDMenuItemKind::Label;
}

int32_t TDVDMenuResCatetoryList::IndexOfName(const std::string& name) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name, name)) return i;
    return -1;
}

// ---- folders ---------------------------------------------------------------------------------

TDVDMenuTemplateDefault::TDVDMenuTemplateDefault(TDVDMenuResMgr* mgr)
    : Mgr(mgr), PrevBtnPath("PrveBtn/"), FramePath("Frames/"), PlayBtnPath("PlayBtn/"), NextBtnPath("NextBtn/"),
      ReturnBtnPath("ReturnBtn/"), BackgroundPath("BackGround/"), BtnThumbPath("BtnThuml/"),
      MenuButtonsPath("MenuButtons/") {}

void TDVDMenuTemplateDefault::ReadTemplateConfig(const std::string& configFile) {
    RootPath = FolderOf(configFile);
    auto read = [&](const char* key, const char* def) {
        return WithSlash(JoinResPath(RootPath, IniReadString(configFile, "CONFIG", key, def)));
    };
    TemplatePath = read("DEFAULT_TEMPLATE_PATH", "");
    PrevBtnPath = read("DEFAULT_PRVEBTN_PATH", "");
    FramePath = read("DEFAULT_FRAME_PATH", "");
    PlayBtnPath = read("DEFAULT_PLAYBTN_PATH", "");
    NextBtnPath = read("DEFAULT_NEXTBTN_PATH", "");
    BackgroundPath = read("DEFAULT_BACKGROUND_PATH", "");
    BtnThumbPath = read("DEFAULT_BUTTONS_PATH", "");
    MenuButtonsPath = read("DEFAULT_MENUBUTTONS_PATH", "MenuButtons/");
    ReturnBtnPath = read("DEFAULT_RETURNBTN_PATH", "ReturnBtn/");
    CustomPath = JoinResPath(JoinResPath(RootPath, "Template"), "Custom/");
}

void TDVDMenuTemplateDefault::SetRootPath(const std::string& folder) {
    RootPath = WithSlash(Slashes(folder));
    TemplatePath.clear();
    PrevBtnPath = RootPath + (WideDirectoryExists(RootPath + "PrveBtn") ? "PrveBtn/" : "PrevBtn/");
    FramePath = RootPath + "Frames/";
    PlayBtnPath = RootPath + "PlayBtn/";
    NextBtnPath = RootPath + "NextBtn/";
    BackgroundPath = RootPath + "BackGround/";
    BtnThumbPath = RootPath + "BtnThuml/";
    ReturnBtnPath = RootPath + "ReturnBtn/";
    MenuButtonsPath = RootPath + "MenuButtons/";
    CustomPath = JoinResPath(RootPath, "Custom/");
}

int TDVDMenuResMgr::PageWidthFor(int TemplateWidth, int PageHeight) const {
    return Aspect == 1 ? RoundI(PageHeight * 16.0 / 9.0) : TemplateWidth;
}

std::string TDVDMenuTemplateDefault::GetBackgroundFolder() const {
    const char* sub = Mgr->Aspect == 0 ? "Aspect43/" : Mgr->Aspect == 1 ? "Aspect169/" : nullptr;
    if (sub && WideDirectoryExists(BackgroundPath + sub)) return BackgroundPath + sub;
    return BackgroundPath;
}

// ---- templates -------------------------------------------------------------------------------

TDVDMenuRes::TDVDMenuRes(TDVDMenuResMgr* mgr, TDVDMenuResCatetory* category, const std::string& name)
    : Mgr(mgr), Category(category), Name(name) {}

std::string TDVDMenuRes::Resource(const std::string& folder, const std::string& name) const {
    std::string path = JoinResPath(folder, name);
    if (path.empty() || !Mgr || Mgr->InsideRoot(path)) return path;
    WriteLog("DVD menu template " + FileName + ": the picture \"" + name + "\" lies outside the menu resources; ignored");
    return {};
}

bool TDVDMenuRes::Placed(TDVDMenuResItem& item, const std::string& what) const {
    TRect& r = item.Rect;
    if (r.Width() < 0 || r.Height() < 0) {
        WriteLog("DVD menu template " + FileName + ": " + what + " has a negative size; it takes none");
        r.Right = std::max(r.Right, r.Left);
        r.Bottom = std::max(r.Bottom, r.Top);
    }
    if (r.Right < 0 || r.Bottom < 0 || r.Left >= PageWidth || r.Top >= PageHeight) {
        WriteLog("DVD menu template " + FileName + ": " + what + " lies off the page; left out");
        return false;
    }
    return true;
}

bool TDVDMenuRes::ReadMenuTemplate(const std::string& file) {
    FileName = Slashes(file);
    Folder = FolderOf(FileName);
    if (Name.empty()) {
        std::string base = FileName.substr(Folder.size());
        Name = base.substr(0, base.rfind('.'));
    }
    Version = IniReadInteger(FileName, "Version", "Ver", 0);
    PreviewFile = Resource(Folder, ReadText(FileName, "Background", "preview"));
    BackgroundName = Slashes(ReadText(FileName, "Background", "bkgnd_path"));
    if (!ReadTemplateColor(FileName, "fill_color", 0, FillColor) ||
        !ReadTemplateColor(FileName, "bkgnd_color", 0, BackgroundColor) ||
        !ReadTemplateColor(FileName, "focus_color", 0x00FFFF, FocusColor) ||
        !ReadTemplateColor(FileName, "press_color", 0x0000FF, PressColor)) {
        WriteLog("DVD menu template " + FileName + ": a background colour is no colour; template left out");
        return false;
    }
    if (!BackgroundName.empty() && Mgr && !Mgr->InsideRoot(GetBackgroundFile())) {
        WriteLog("DVD menu template " + FileName + ": the background lies outside the menu resources; ignored");
        BackgroundName.clear();
    }
    ReadMenuPages(FileName);
    return true;
}

void TDVDMenuRes::ReadMenuPages(const std::string& file) {
    ReadMenuTexts(RootItems, file, "RootMenu");
    ReadMenuFrames(RootItems, file, "RootMenu");
    ReadMenuButtons(RootItems, file, "RootMenu");
    ReadMenuTexts(TitleItems, file, "");
    ReadMenuFrames(TitleItems, file, "");
    ReadMenuButtons(TitleItems, file, "");
}

void TDVDMenuRes::ReadMenuTexts(TDVDMenuResItemList& items, const std::string& file, const std::string& section) {
    std::string s = section.empty() ? "Items" : section;
    TextCount = std::clamp(IniReadInteger(file, s, "text_num", 0), 0, 256);
    for (int i = 0; i < TextCount; ++i) {
        std::string p = "text" + IntToStr(i) + "_";
        auto label = std::make_unique<TDVDMenuResLabel>(this);
        label->Text = ReadText(file, s, p + "content");
        StrToMenuRect(ReadText(file, s, p + "pos"), label->Rect);
        TFont& f = *label->Font;
        ReadFont(file, s, p, f);
        TFontStyles style;
        if (IniReadInteger(file, s, p + "font_bold", 0)) style.Include(fsBold);
        if (IniReadInteger(file, s, p + "font_italic", 0)) style.Include(fsItalic);
        if (IniReadInteger(file, s, p + "font_underline", 0)) style.Include(fsUnderline);
        if (IniReadInteger(file, s, p + "font_strikeout", 0)) style.Include(fsStrikeOut);
        if (int32_t bits = IniReadInteger(file, s, p + "font_style", -1); bits != -1) style = StyleBits(bits);
        f.SetStyle(style);
        label->EffectStyle = IniReadInteger(file, s, p + "effect_style", 0);
        label->ArtwordId = IniReadInteger(file, s, p + "artword_id", 0);
        label->ShadowColor = IniReadInteger(file, s, p + "shadow_color", 0);
        label->ShadowOpacity = IniReadInteger(file, s, p + "shadow_opaci", 0);
        label->ShadowOffsetX = IniReadInteger(file, s, p + "shadow_offsetx", 0);
        label->ShadowOffsetY = IniReadInteger(file, s, p + "shadow_offsety", 0);
        label->HalationColor = IniReadInteger(file, s, p + "halation_color", 0);
        label->HalationValue = IniReadInteger(file, s, p + "halation_value", 0);
        if (Placed(*label, "label " + IntToStr(i))) items.Add(std::move(label));
    }
}

void TDVDMenuRes::ReadMenuFrames(TDVDMenuResItemList& items, const std::string& file, const std::string& section) {
    std::string s = section.empty() ? "Frame" : section;
    FrameCount = std::clamp(IniReadInteger(file, s, "frame_num", 0), 0, 256);
    for (int i = 0; i < FrameCount; ++i) {
        std::string p = "frame" + IntToStr(i) + "_";
        auto frame = std::make_unique<TDVDMenuResFrame>(this);
        frame->FileName = Resource(Mgr ? Mgr->GetFolder(fkFrame) : "", ReadText(file, s, p + "path"));
        StrToMenuRect(ReadText(file, s, p + "pos"), frame->Rect);
        if (Placed(*frame, "frame " + IntToStr(i))) items.Add(std::move(frame));
    }
}

void TDVDMenuRes::ReadMenuButtons(TDVDMenuResItemList& items, const std::string& file, const std::string& section) {
    std::string s = section.empty() ? "Buttons" : section;
    for (int kind = 0; kind < DVDMenuButtonKinds; ++kind) {
        const std::string& n = Names[kind];
        std::string path = ReadText(file, s, n + "btn_path");
        std::string pos = ReadText(file, s, n + "btn_pos");
        std::string caption = ReadText(file, s, n + "btn_caption");
        if (path.empty()) {
            path = ReadText(file, s, "btn" + n + "_path");
            pos = ReadText(file, s, "btn" + n + "_pos");
        }
        if (path.empty() || pos.empty()) continue;
        auto button = std::make_unique<TDVDMenuResButton>(this);
        button->ButtonKind = static_cast<TDVDMenuButtonKind>(kind);
        button->FileName = Resource(button->GetFolder(false), path);
        button->Caption = caption;
        ReadFont(file, s, n + "btn_", *button->Font);
        if (int32_t bits = IniReadInteger(file, s, n + "btn_font_style", -1); bits != -1)
            button->Font->SetStyle(StyleBits(bits));
        StrToMenuRect(pos, button->Rect);
        if (Placed(*button, "the \"" + n + "\" button")) items.Add(std::move(button));
    }
}

std::string TDVDMenuRes::GetBackgroundFile() const {
    return (Mgr ? Mgr->Defaults.GetBackgroundFolder() : std::string()) + BackgroundName;
}

// ---- categories and the manager --------------------------------------------------------------

TDVDMenuResCatetory::TDVDMenuResCatetory(TDVDMenuResMgr* mgr, const std::string& folder, const std::string& name)
    : Mgr(mgr), Folder(WithSlash(Slashes(folder))), Name(name) {}

bool TDVDMenuResCatetory::LoadCategoryTemplates() {
    std::vector<std::string> files = SortedEntries(Folder, false, ".ini");
    for (const std::string& f : files) {
        auto t = std::make_unique<TDVDMenuRes>(Mgr, this, "");
        if (t->ReadMenuTemplate(JoinResPath(Folder, f))) Templates.Add(std::move(t));
    }
    return !files.empty();
}

TDVDMenuResMgr::TDVDMenuResMgr() : Defaults(this) {}

bool TDVDMenuResMgr::LoadTemplateCategories(const std::string& configFile) {
    std::string cfg = Slashes(configFile);
    if (!WideFileExists(cfg)) return false;
    std::string root = FolderOf(cfg);
    std::string templates = JoinResPath(root, "Template");
    Defaults.ReadTemplateConfig(cfg);
    int counted = 0;
    int n = std::clamp(IniReadInteger(cfg, "TemplatesInfo", "TemplateSubjectCount", 0), 0, 1000);
    for (int i = 0; i < n; ++i) {
        std::string name = IniReadString(cfg, "TemplatesInfo", "SubjectName" + IntToStr(i), "");
        std::string path = IniReadString(cfg, "TemplatesInfo", "SubjectPath" + IntToStr(i), "");
        if (name.empty() || path.empty()) continue;
        std::string folder = JoinResPath(templates, path);
        if (!InsideRoot(folder)) {
            WriteLog("DVD menu templates: the category \"" + name + "\" lies outside the menu resources; left out");
            continue;
        }
        auto c = std::make_unique<TDVDMenuResCatetory>(this, folder, name);
        c->SubjectCount = IniReadInteger(cfg, "TemplatesInfo", "SubjectCount" + IntToStr(i), 0);
        Categories.Add(std::move(c));
        ++counted;
    }
    if (Categories.IndexOfName("Custom") < 0) {
        auto c = std::make_unique<TDVDMenuResCatetory>(this, JoinResPath(templates, "Custom/"), "Custom");
        c->IsCustom = true;
        Categories.Add(std::move(c));
        ++counted;
    }
    return counted > 0;
}

bool TDVDMenuResMgr::ScanTemplateFolders(const std::string& templateFolder) {
    std::string folder = Slashes(templateFolder);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    Defaults.SetRootPath(FolderOf(folder));
    int made = 0;
    for (const std::string& name : SortedEntries(folder, true, "")) {
        auto c = std::make_unique<TDVDMenuResCatetory>(this, folder + "/" + name + "/", name);
        c->IsCustom = SameText(name, "Custom");
        Categories.Add(std::move(c));
        ++made;
    }
    return made > 0;
}

std::string TDVDMenuResMgr::GetFolder(int kind) const {
    switch (kind) {
    case fkBackground: return Defaults.GetBackgroundFolder();
    case fkFrame: return Defaults.FramePath;
    case fkPrevButton: return Defaults.PrevBtnPath;
    case fkNextButton: return Defaults.NextBtnPath;
    case fkPlayButton: return Defaults.PlayBtnPath;
    case fkReturnButton: return Defaults.ReturnBtnPath;
    case fkButtonThumb: return Defaults.BtnThumbPath;
    case fkMenuButton: return Defaults.MenuButtonsPath;
    default: return {};
    }
}

bool TDVDMenuResMgr::InsideRoot(const std::string& path) const {
    if (Defaults.RootPath.empty()) return true;
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::path(Defaults.RootPath), ec);
    if (ec) return false;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return false;
    auto r = root.lexically_normal().string(), q = p.lexically_normal().string();
    while (!r.empty() && r.back() == '/')
        r.pop_back();
    return q == r || q.compare(0, r.size() + 1, r + "/") == 0;
}

} // namespace dvd
