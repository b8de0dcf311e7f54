#include "foundation/LangMgr.h"

#include <libxml/tree.h>

#include <exception>

#include "foundation/LangResource.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/StringList.h"
#include "rtl/SyncObjs.h"
#include "rtl/Threads.h"
#include "rtl/TypInfo.h"

namespace {
TLangIdChangedProc GLangIdChanged = nullptr;

struct TCharsetName {
    const char* Name;
    int32_t Value;
};
constexpr TCharsetName CharsetNames[] = {
    {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},      {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
};

// The locales the system knows, with its English names.
struct TLocaleName {
    int32_t LCID;
    const char* Name;
};
constexpr TLocaleName LocaleNames[] = {
    {1025, "Arabic (Saudi Arabia)"},
    {1028, "Chinese (Taiwan)"},
    {1029, "Czech (Czech Republic)"},
    {1030, "Danish (Denmark)"},
    {1031, "German (Germany)"},
    {1032, "Greek (Greece)"},
    {1033, "English (United States)"},
    {1034, "Spanish (Spain)"},
    {1035, "Finnish (Finland)"},
    {1036, "French (France)"},
    {1037, "Hebrew (Israel)"},
    {1038, "Hungarian (Hungary)"},
    {1040, "Italian (Italy)"},
    {1041, "Japanese (Japan)"},
    {1042, "Korean (Korea)"},
    {1043, "Dutch (Netherlands)"},
    {1044, "Norwegian (Norway)"},
    {1045, "Polish (Poland)"},
    {1046, "Portuguese (Brazil)"},
    {1049, "Russian (Russia)"},
    {1053, "Swedish (Sweden)"},
    {1054, "Thai (Thailand)"},
    {1055, "Turkish (Turkey)"},
    {1058, "Ukrainian (Ukraine)"},
    {1066, "Vietnamese (Vietnam)"},
    {2052, "Chinese (PRC)"},
    {2057, "English (United Kingdom)"},
    {2070, "Portuguese (Portugal)"},
    {3076, "Chinese (Hong Kong S.A.R.)"},
    {3082, "Spanish (Spain)"},
};

int32_t AttrInt(const xmlNode* Node, const char* Name) {
    int32_t v = 0;
    return TryStrToInt(Trim(XmlAttr(Node, Name)), v) ? v : 0;
}
} // namespace

std::string LocaleDisplayName(int32_t LangID) {
    for (const TLocaleName& l : LocaleNames)
        if (l.LCID == LangID) return l.Name;
    return {};
}

bool CharsetIdentToInt(std::string_view Ident, int32_t& Charset) {
    for (const TCharsetName& c : CharsetNames)
        if (SameText(Ident, c.Name)) {
            Charset = c.Value;
            return true;
        }
    return false;
}

bool LangStringToColor(std::string_view Text, int32_t& Color) {
    std::string t = Trim(Text);
    // The colour names are those the framework registers on the font's colour type.
    if (const TClassInfo* font = GetClass("TFont"))
        if (const TPropInfo* p = GetPropInfo(font, "Color"); p && TypeIdentToInt(p->PropType, t, Color))
            return true;
    return TryStrToInt(t, Color);
}

// ---- TLanguageItem ---------------------------------------------------------------------------

TLanguageItem::TLanguageItem(TLanguageList* List, const std::string& FileName)
    : FList(List), FFileName(FileName) {
    FFullName = WideExpandFileName(FileName);
    FFolder = WideExtractFilePath(FFullName);
}

TLanguageItem::~TLanguageItem() = default;

bool TLanguageItem::Load() {
    if (!FDocument) FDocument = XmlLoadFile(FFullName);
    FLastXPath.clear();
    FLastNode = nullptr;
    xmlNode* root = XmlRoot(FDocument.get());
    if (!root) return false;
    if (!SameText(XmlName(root), "LanguageResource")) {
        FDocument.reset();
        return false;
    }
    FId = XmlAttr(root, "Id");
    FName = XmlAttr(root, "name");
    FLocaleName = XmlAttr(root, "LocaleName");
    FLangID = AttrInt(root, "LangID");
    FCodePage = AttrInt(root, "CodePage");
    if (FLangID != 0)
        if (std::string sys = LocaleDisplayName(FLangID); !sys.empty()) FLocaleName = sys;
    if (xmlNode* def = XmlChild(root, "Default")) ReadDefault(def);
    return true;
}

bool TLanguageItem::IsValid() {
    return Load() && !FName.empty();
}

xmlDoc* TLanguageItem::GetDocument() {
    if (!FDocument) Load();
    return FDocument.get();
}

void TLanguageItem::ReleaseDocument() {
    FLastXPath.clear();
    FLastNode = nullptr;
    FDocument.reset();
}

std::string TLanguageItem::GetDisplayName() const {
    return FLocaleName.empty() ? FName : FLocaleName;
}

std::string TLanguageItem::GetString(const std::string& Id, const std::string& Default) {
    xmlNode* strings = XmlChild(XmlRoot(FDocument.get()), "Strings");
    xmlNode* e = XmlChild(strings, Id);
    return e ? XmlText(e) : Default;
}

xmlNode* TLanguageItem::SelectNode(const std::string& XPath) {
    if (!FLastXPath.empty() && XPath == FLastXPath) return FLastNode;
    ++FXPathEvaluations;
    FLastNode = XmlSelectNode(FDocument.get(), XmlRoot(FDocument.get()), XPath);
    FLastXPath = XPath;
    return FLastNode;
}

void TLanguageItem::ReadDefault(xmlNode* Node) {
    ReadFont(XmlChild(Node, "Font"));
    std::string help = XmlAttr(XmlChild(Node, "Help"), "file");
    if (!help.empty()) FHelpFile = FFolder + WideNormalizePath(help);
}

void TLanguageItem::ReadFont(xmlNode* Node) {
    if (!Node) return;
    int32_t charset = 0;
    // Text is UTF-8 and the text layer picks fonts by script, so every charset the file names
    // displays as it stands.
    if (CharsetIdentToInt(Trim(XmlAttr(Node, "Charset")), charset)) FFont.Charset = charset;
    if (std::string name = XmlAttr(Node, "Name"); !name.empty()) FFont.Name = name;
    FFont.Size = StrToIntDef(Trim(XmlAttr(Node, "Size")), FFont.Size);
    if (std::string color = XmlAttr(Node, "Color"); !color.empty()) {
        int32_t c = 0;
        if (LangStringToColor(color, c)) FFont.Color = c;
    }
    std::string style = LowerCase(XmlAttr(Node, "Style"));
    FFont.Style = 0;
    if (style.find("bold") != std::string::npos) FFont.Style |= LangFontBold;
    if (style.find("italic") != std::string::npos) FFont.Style |= LangFontItalic;
    if (style.find("underline") != std::string::npos) FFont.Style |= LangFontUnderline;
    if (style.find("strikeout") != std::string::npos) FFont.Style |= LangFontStrikeOut;
}

// ---- TLanguageMgr ----------------------------------------------------------------------------

TLanguageMgr::TLanguageMgr() : FList(this) {}

TLanguageMgr::~TLanguageMgr() {
    FCurrent = nullptr;
    FList.Clear();
}

int32_t TLanguageMgr::LoadFolder(const std::string& Mask) {
    FList.Clear();
    FDamaged.clear();
    FCurrent = nullptr;
    FCurrentIndex = -1;
    if (Mask.empty()) return 0;
    std::string folder = WideExtractFilePath(WideNormalizePath(Mask));
    int32_t count = 0;
    TSearchRecW sr;
    if (WideFindFirst(WideNormalizePath(Mask), faAnyFile & ~faDirectory, sr) == 0) {
        do {
            if (sr.Attr & faDirectory) continue;
            auto* item = new TLanguageItem(&FList, folder + sr.Name);
            try {
                if (item->IsValid()) {
                    FList.Add(item);
                    item->ReleaseDocument();
                    ++count;
                    continue;
                }
            } catch (...) {
                std::exception_ptr e = std::current_exception();
                std::string why = "unreadable";
                try {
                    std::rethrow_exception(e);
                } catch (const Exception& x) {
                    why = x.Message();
                } catch (...) {
                }
                FDamaged.push_back(folder + sr.Name);
                WriteLog("Languages: the language file \"" + folder + sr.Name + "\" is damaged: " + why);
                if (ApplicationHandleException()) ApplicationHandleException()(this, e);
            }
            delete item;
        } while (WideFindNext(sr) == 0);
        WideFindClose(sr);
    }
    return count;
}

bool TLanguageMgr::SetLanguage(const std::string& Id) {
    int32_t found = -1;
    for (int32_t i = 0; i < FList.Count(); ++i)
        if (SameText(FList.Items(i)->Id(), Id)) {
            found = i;
            break;
        }
    // An unknown Id keeps the current language and its index.
    if (found < 0) return false;
    FCurrentIndex = found;
    TLanguageItem* item = FList.Items(found);
    bool ok = false;
    try {
        ok = item->Load();
    } catch (...) {
        std::exception_ptr e = std::current_exception();
        if (ApplicationHandleException()) ApplicationHandleException()(this, e);
    }
    FCurrent = item;
    if (GLangIdChanged) GLangIdChanged(item->LangID());
    return ok;
}

std::string TLanguageMgr::GetString(const std::string& Id, const std::string& Default) {
    return FCurrent ? FCurrent->GetString(Id, Default) : Default;
}

int32_t TLanguageMgr::FillList(TStrings* Strings) {
    Strings->Clear();
    for (int32_t i = 0; i < FList.Count(); ++i)
        Strings->AddObject(FList.Items(i)->GetDisplayName(), FList.Items(i));
    return Strings->Count();
}

// ---- Globals ---------------------------------------------------------------------------------

TLanguageMgr* LanguageMgr() {
    if (TLanguageMgr* m = TLanguageMgr::Instance()) return m;
    return TLanguageMgr::Create();
}

void FinalizeLanguages() {
    if (TLanguageMgr* m = TLanguageMgr::Instance()) m->Free();
}

int32_t InitLanguages(const std::string& Mask) {
    int32_t count = LanguageMgr()->LoadFolder(Mask);
    std::string fileName;
    if (MakeLanguageResource(fileName)) {
        ShowLanguageResourceDone(fileName);
        std::exit(0);
    }
    return count;
}

bool SetLanguage(const std::string& Id) {
    return LanguageMgr()->SetLanguage(Id);
}

std::string GetLangString(const std::string& Id) {
    return LanguageMgr()->GetString(Id, "");
}

std::string GetLangStringW(const std::string& Id) {
    return LanguageMgr()->GetString(Id, "");
}

std::string GetLangStringDef(const std::string& Id, const std::string& Default) {
    return LanguageMgr()->GetString(Id, Default);
}

void SetLangIdChangedProc(TLangIdChangedProc Proc) {
    GLangIdChanged = Proc;
}
