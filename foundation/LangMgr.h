#pragma once
// Language files and the language manager. A language file is an XML document with the root
// "LanguageResource" in the folder "Languages" of the program folder; its "Strings" node holds
// the texts by identifier and its "Forms" node the texts of the forms.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/FSClasses.h"
#include "foundation/XmlDoc.h"
#include "rtl/Lists.h"

class TStrings;
class TLanguageList;
class TLanguageMgr;

// The language's font: what every translated form takes (charset, name and size) and what
// other windows read. Starts from the framework's default font.
struct TLanguageFont {
    int32_t Charset = 1; // DEFAULT_CHARSET
    std::string Name = "Sans";
    int32_t Size = 8;
    int32_t Color = static_cast<int32_t>(0xFF000008); // clWindowText
    uint32_t Style = 0;                               // bits: bold, italic, underline, strikeout
};
enum : uint32_t { LangFontBold = 1, LangFontItalic = 2, LangFontUnderline = 4, LangFontStrikeOut = 8 };

class TLanguageItem : public TObject {
public:
    TLanguageItem(TLanguageList* List, const std::string& FileName);
    ~TLanguageItem() override;

    // Parses the file when no document is held, checks the root, reads the header and the
    // "Default" node. A file that is not XML raises EXmlError.
    bool Load();
    bool IsValid();
    xmlDoc* GetDocument();
    void ReleaseDocument();
    std::string GetDisplayName() const;
    // The text of Strings/<Id>; Default when the document, "Strings" or the element is missing.
    std::string GetString(const std::string& Id, const std::string& Default);
    // XPath on the root element, through a one-entry cache.
    xmlNode* SelectNode(const std::string& XPath);

    const std::string& Id() const { return FId; }
    const std::string& Name() const { return FName; }
    const std::string& LocaleName() const { return FLocaleName; }
    int32_t LangID() const { return FLangID; }
    int32_t CodePage() const { return FCodePage; }
    const std::string& FileName() const { return FFileName; }
    const std::string& FullName() const { return FFullName; }
    const std::string& Folder() const { return FFolder; }
    const TLanguageFont& Font() const { return FFont; }
    const std::string& HelpFile() const { return FHelpFile; }
    TLanguageList* List() const { return FList; }

    // Translation state: the file names forms by a "name" attribute once one was found so.
    bool AttributeStyle() const { return FAttributeStyle; }
    void SetAttributeStyle() { FAttributeStyle = true; }
    int32_t& TranslateControlCount() { return FTranslateControlCount; }
    int32_t& LanguageChangedCount() { return FLanguageChangedCount; }
    // How many XPath expressions were evaluated (cache misses).
    int32_t XPathEvaluations() const { return FXPathEvaluations; }

protected:
    void ReadDefault(xmlNode* Node);
    void ReadFont(xmlNode* Node);

private:
    TLanguageList* FList;
    TXmlDocPtr FDocument;
    std::string FId, FName, FLocaleName;
    int32_t FLangID = 0;
    int32_t FCodePage = 0;
    std::string FFileName, FFullName, FFolder;
    TLanguageFont FFont;
    std::string FHelpFile;
    std::string FLastXPath;
    xmlNode* FLastNode = nullptr;
    int32_t FTranslateControlCount = 0;
    int32_t FLanguageChangedCount = 0;
    bool FAttributeStyle = false;
    int32_t FXPathEvaluations = 0;
};

class TLanguageList : public TObject {
public:
    explicit TLanguageList(TLanguageMgr* Mgr) : FMgr(Mgr) {}
    int32_t Count() const { return FItems.Count(); }
    TLanguageItem* Items(int32_t Index) const { return static_cast<TLanguageItem*>(FItems.Items(Index)); }
    void Add(TLanguageItem* Item) { FItems.Add(Item); }
    void Clear() { FItems.Clear(); }
    TLanguageMgr* Mgr() const { return FMgr; }

private:
    TLanguageMgr* FMgr;
    TObjectList FItems{TObjectList::OwnsItems};
};

// Called with the selected language's LangID (the skin engine's LangId).
using TLangIdChangedProc = void (*)(int32_t LangID);

class TLanguageMgr : public TSingleton<TLanguageMgr> {
public:
    TLanguageMgr();
    ~TLanguageMgr() override;

    int32_t LoadFolder(const std::string& Mask);
    bool SetLanguage(const std::string& Id);
    std::string GetString(const std::string& Id, const std::string& Default);
    int32_t FillList(TStrings* Strings);

    TLanguageList* Languages() { return &FList; }
    int32_t CurrentIndex() const { return FCurrentIndex; }
    TLanguageItem* Current() const { return FCurrent; }
    // Files of the last LoadFolder that could not be read as XML (each also logged).
    const std::vector<std::string>& DamagedFiles() const { return FDamaged; }

private:
    TLanguageList FList;
    std::vector<std::string> FDamaged;
    int32_t FCurrentIndex = -1;
    TLanguageItem* FCurrent = nullptr;
};

// The one manager, created on first use.
TLanguageMgr* LanguageMgr();
// Program end: frees the manager.
void FinalizeLanguages();

// Loads the languages of Mask, then runs the language and forms file switches; when one ran,
// reports the file written and ends the program. Returns the number of languages.
int32_t InitLanguages(const std::string& Mask);
bool SetLanguage(const std::string& Id);
std::string GetLangString(const std::string& Id);
std::string GetLangStringW(const std::string& Id);
std::string GetLangStringDef(const std::string& Id, const std::string& Default);

// The skin engine registers where the selected LangID goes.
void SetLangIdChangedProc(TLangIdChangedProc Proc);

// The system's name of an installed language by its locale identifier; "" when unknown.
std::string LocaleDisplayName(int32_t LangID);
// A charset identifier ("GB2312_CHARSET") as its value; false for other texts.
bool CharsetIdentToInt(std::string_view Ident, int32_t& Charset);
// A colour identifier ("clWindowText") or number as a colour; false when it is neither.
bool LangStringToColor(std::string_view Text, int32_t& Color);
