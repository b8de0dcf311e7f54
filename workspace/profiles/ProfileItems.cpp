#include "ProfileItems.h"

#include "ProfileCatalogue.h"
#include "workspace/profiles/ContainerCache.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTaskEditParams.h"
#include "engine/MediaTaskParams.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTables.h"
#include "foundation/LangMgr.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "foundation/XmlDoc.h"
#include "media/encmgr/EncMgr.h"
#include "rtl/SysUtils.h"
#include "workspace/services/PrjUtils.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace workspace {

namespace {

const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// Words of the encode record that a format sets to fixed values.
enum : int { ewReserved7 = 7, ewReserved8 = 8, ewReserved15 = 15, ewReserved16 = 16, ewReserved22 = 22,
             ewReserved23 = 23 };

int32_t ReadInt(const std::string& text) {
    return StrToIntDef(Trim(text), 0);
}

// "True"/"False" in any case, or a number.
bool ReadBool(const std::string& text) {
    std::string t = Trim(text);
    if (SameText(t, "True")) return true;
    if (SameText(t, "False")) return false;
    return StrToIntDef(t, 0) != 0;
}

uint32_t ReadFourCC(const std::string& text) {
    return text.empty() ? 0 : engine::StrToFourCC(text.substr(0, std::min<size_t>(4, text.size())));
}

std::string FourCCText(uint32_t code) {
    return code == 0 ? std::string() : engine::FourCCToStr(code);
}

std::string ChildText(const xmlNode* node, const char* name) {
    return XmlText(XmlChild(node, name));
}

void SetChildText(xmlNode* parent, const char* name, const std::string& text) {
    xmlNode* child = XmlChild(parent, name);
    if (!child) child = xmlNewChild(parent, nullptr, X(name), nullptr);
    xmlChar* escaped = xmlEncodeSpecialChars(parent->doc, X(text.c_str()));
    xmlNodeSetContent(child, escaped);
    xmlFree(escaped);
}

void SetAttr(xmlNode* node, const char* name, const std::string& value) {
    xmlSetProp(node, X(name), X(value.c_str()));
}

bool IsFormatInfo(const xmlNode* node) {
    return SameText(XmlName(node), "FormatInfo");
}

// The picker's "%d" lookups: the first entry that begins with the number's text.
int32_t IndexOfPrefix(const TOptionList& list, int32_t value) {
    std::string key = IntToStr(value);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].compare(0, key.size(), key) == 0) return static_cast<int32_t>(i);
    return -1;
}

int32_t IndexOfCodec(const TCodecOptionList& list, uint32_t code) {
    std::string text = engine::FourCCToStr(code);
    for (size_t i = 0; i < list.size(); ++i)
        if (SameText(list[i].Text, text)) return static_cast<int32_t>(i);
    std::string trimmed = Trim(text);
    for (size_t i = 0; i < list.size(); ++i)
        if (SameText(list[i].Text, trimmed)) return static_cast<int32_t>(i);
    return -1;
}

TCodecOptionList ToCodecList(const TOptionList& list) {
    TCodecOptionList out;
    for (const std::string& s : list)
        out.push_back({s, ReadFourCC(s)});
    return out;
}

TOptionList FromCodecList(const TCodecOptionList& list) {
    TOptionList out;
    for (const TCodecOption& c : list)
        out.push_back(c.Text);
    return out;
}

// Values no real format has: a hostile or damaged file, not a choice.
std::string AbsurdValue(const TProfileItem& f) {
    if (f.Width < 0 || f.Width > 8192 || f.Height < 0 || f.Height > 8192) return "picture size";
    if (!std::isfinite(f.FrameRate) || f.FrameRate < 0 || f.FrameRate > 500) return "frame rate";
    if (f.VideoBitrate < 0 || f.AudioBitrate < 0) return "bit rate";
    if (f.SampleRate < 0 || f.SampleRate > 384000) return "sample rate";
    if (f.Channels < 0 || f.Channels > 8) return "channel count";
    return {};
}

void ReadFormat(TProfileItem& f, const xmlNode* node) {
    f.ID = ReadInt(XmlAttr(node, "id"));
    f.NewID = ReadInt(XmlAttr(node, "newid"));
    f.Skip = ReadBool(XmlAttr(node, "skip"));
    f.Icon = XmlAttr(node, "icon");
    f.CategoryID = ReadInt(XmlAttr(node, "categoryid"));
    f.FourCC = ReadFourCC(XmlAttr(node, "FourCC"));
    f.Format = XmlAttr(node, "Format");
    f.Name = ChildText(node, "name");
    f.Description = ChildText(node, "description");
    if (const xmlNode* enc = XmlChild(node, "EncParam")) {
        f.Interpolation = ReadInt(ChildText(enc, "Interpolation"));
        f.ResizeStyle = ReadInt(ChildText(enc, "ResizeStyle"));
        f.SampleRate = ReadInt(ChildText(enc, "SampleRate"));
        f.Width = ReadInt(ChildText(enc, "Width"));
        f.Height = ReadInt(ChildText(enc, "Height"));
        f.AudioEncoder = ReadFourCC(ChildText(enc, "AudioEncoder"));
        f.VideoEncoder = ReadFourCC(ChildText(enc, "VideoEncoder"));
        f.Channels = ReadInt(ChildText(enc, "Channels"));
        f.FrameRate = StrToFloatDef(Trim(ChildText(enc, "FrameRate")), 0) / 1000.0;
        f.AudioBitrate = ReadInt(ChildText(enc, "AudioBitrate"));
        f.VideoBitrate = ReadInt(ChildText(enc, "VideoBitrate"));
        f.Formate = ReadInt(ChildText(enc, "Formate"));
        f.Norm = ReadInt(ChildText(enc, "Norm"));
        f.VideoVBR = ReadBool(ChildText(enc, "VideoVBR"));
        f.AudioVBR = ReadBool(ChildText(enc, "AudioVBR"));
    }
    f.ResolutionList = SplitOptionList(ChildText(node, "Resolution"));
    f.FrameRateList = SplitOptionList(ChildText(node, "FrameRate"));
    f.VideoBitrateList = SplitOptionList(ChildText(node, "VideoBitrate"));
    f.AudioBitrateList = SplitOptionList(ChildText(node, "AudioBitrate"));
    f.SampleRateList = SplitOptionList(ChildText(node, "SampleRate"));
    f.ChannelList = SplitOptionList(ChildText(node, "Channel"));
    f.VideoEncList = ToCodecList(SplitOptionList(ChildText(node, "VideoEnclist")));
    f.AudioEncList = ToCodecList(SplitOptionList(ChildText(node, "AudioEnclist")));
    if (f.Name.empty()) {
        f.Name = f.Description;
        f.Description.clear();
    }
    f.ComputeAudioOnly();
}

// Writes the format over an element: attributes replaced, child elements replaced or added;
// what the writer does not know stays.
void WriteFormat(const TProfileItem& f, xmlNode* node) {
    SetAttr(node, "id", IntToStr(f.ID));
    if (f.NewID != 0) SetAttr(node, "newid", IntToStr(f.NewID));
    SetAttr(node, "skip", f.Skip ? "True" : "False");
    SetAttr(node, "icon", f.Icon);
    SetAttr(node, "categoryid", IntToStr(f.CategoryID));
    SetAttr(node, "FourCC", FourCCText(f.FourCC));
    SetAttr(node, "Format", f.Format);
    SetChildText(node, "name", f.Name);
    SetChildText(node, "description", f.Description);
    xmlNode* enc = XmlChild(node, "EncParam");
    if (!enc) enc = xmlNewChild(node, nullptr, X("EncParam"), nullptr);
    SetChildText(enc, "Interpolation", IntToStr(f.Interpolation));
    SetChildText(enc, "ResizeStyle", IntToStr(f.ResizeStyle));
    SetChildText(enc, "SampleRate", IntToStr(f.SampleRate));
    SetChildText(enc, "Width", IntToStr(f.Width));
    SetChildText(enc, "Height", IntToStr(f.Height));
    SetChildText(enc, "AudioEncoder", FourCCText(f.AudioEncoder));
    SetChildText(enc, "VideoEncoder", FourCCText(f.VideoEncoder));
    SetChildText(enc, "Channels", IntToStr(f.Channels));
    SetChildText(enc, "FrameRate", IntToStr(static_cast<int64_t>(std::llround(f.FrameRate * 1000.0))));
    SetChildText(enc, "AudioBitrate", IntToStr(f.AudioBitrate));
    SetChildText(enc, "VideoBitrate", IntToStr(f.VideoBitrate));
    SetChildText(enc, "Formate", IntToStr(f.Formate));
    SetChildText(enc, "Norm", IntToStr(f.Norm));
    SetChildText(enc, "VideoVBR", f.VideoVBR ? "-1" : "0");
    SetChildText(enc, "AudioVBR", f.AudioVBR ? "-1" : "0");
    SetChildText(node, "Resolution", JoinOptionList(f.ResolutionList));
    SetChildText(node, "FrameRate", JoinOptionList(f.FrameRateList));
    SetChildText(node, "VideoBitrate", JoinOptionList(f.VideoBitrateList));
    SetChildText(node, "AudioBitrate", JoinOptionList(f.AudioBitrateList));
    SetChildText(node, "SampleRate", JoinOptionList(f.SampleRateList));
    SetChildText(node, "Channel", JoinOptionList(f.ChannelList));
    SetChildText(node, "VideoEnclist", JoinOptionList(FromCodecList(f.VideoEncList)));
    SetChildText(node, "AudioEnclist", JoinOptionList(FromCodecList(f.AudioEncList)));
}

// A document of the catalogue files; nullptr, with a log line, when missing or unreadable.
TXmlDocPtr LoadCatalogueDocument(const std::string& fileName) {
    if (!WideFileExists(fileName)) return nullptr;
    try {
        TXmlDocPtr doc = XmlLoadFile(fileName);
        if (!doc) WriteLog("Profiles: cannot read " + fileName);
        return doc;
    } catch (const Exception& e) {
        WriteLog("Profiles: " + fileName + " is not valid XML: " + e.Message());
        return nullptr;
    }
}

xmlNode* CurrentLanguageNode(const char* name) {
    TLanguageItem* lang = LanguageMgr()->Current();
    xmlDoc* doc = lang ? lang->GetDocument() : nullptr;
    return doc ? XmlChild(XmlRoot(doc), name) : nullptr;
}

} // namespace

// ---- TProfileItem ----------------------------------------------------------------------------

void TProfileItem::Assign(const TProfileItem& s) {
    ID = s.ID;
    NewID = s.NewID;
    CategoryID = s.CategoryID;
    FourCC = s.FourCC;
    Icon = s.Icon;
    Name = s.Name;
    Format = s.Format;
    Description = s.Description;
    ResolutionList = s.ResolutionList;
    ChannelList = s.ChannelList;
    FrameRateList = s.FrameRateList;
    AudioBitrateList = s.AudioBitrateList;
    VideoBitrateList = s.VideoBitrateList;
    SampleRateList = s.SampleRateList;
    ResizeStyle = s.ResizeStyle;
    Interpolation = s.Interpolation;
    SampleRate = s.SampleRate;
    Width = s.Width;
    Height = s.Height;
    AudioEncoder = s.AudioEncoder;
    VideoEncoder = s.VideoEncoder;
    Channels = s.Channels;
    FrameRate = s.FrameRate;
    AudioBitrate = s.AudioBitrate;
    VideoBitrate = s.VideoBitrate;
    Norm = s.Norm;
    Formate = s.Formate;
    AudioEncList = s.AudioEncList;
    VideoEncList = s.VideoEncList;
    LayoutCache = s.LayoutCache;
    VideoVBR = s.VideoVBR;
    AudioVBR = s.AudioVBR;
}

int32_t TProfileItem::GetAudioBitrateIndex() const {
    return IndexOfPrefix(AudioBitrateList, AudioBitrate / 1000);
}
int32_t TProfileItem::GetVideoBitrateIndex() const {
    return IndexOfPrefix(VideoBitrateList, VideoBitrate / 1000);
}
int32_t TProfileItem::GetSampleRateIndex() const {
    return IndexOfPrefix(SampleRateList, SampleRate);
}
int32_t TProfileItem::GetChannelsIndex() const {
    return IndexOfPrefix(ChannelList, Channels);
}
int32_t TProfileItem::GetAudioEncoderIndex() const {
    return IndexOfCodec(AudioEncList, AudioEncoder);
}
int32_t TProfileItem::GetVideoEncoderIndex() const {
    return IndexOfCodec(VideoEncList, VideoEncoder);
}

std::string TProfileItem::GetResolutionText() const {
    return IntToStr(Width) + "*" + IntToStr(Height);
}

std::string TProfileItem::GetFrameRateText() const {
    return FrameRateToStr(FrameRate) + " fps";
}

void TProfileItem::ComputeAudioOnly() {
    if (Width == 0 || Height == 0 || VideoBitrate == 0) {
        AudioOnly = true;
        return;
    }
    AudioOnly = false;
    if (VideoBitrateList.size() == 1) {
        const std::string& e = VideoBitrateList[0];
        AudioOnly = e.substr(0, e.find(' ')) == "0";
    }
}

// ---- TProfileItemList ------------------------------------------------------------------------

TProfileItemList::TProfileItemList(TProfileCatalogue* owner, TUserList user)
    : FOwner(owner), FUserList(user == TUserList::Yes) {}

TProfileItemList::~TProfileItemList() {
    OnChange = nullptr;
    if (OwnsItems())
        for (TProfileItem* i : FItems)
            delete i;
}

void TProfileItemList::RaiseMaxID(const TProfileItem* item) {
    FMaxID = std::max(FMaxID, item->GetEffectiveID());
}

void TProfileItemList::Changed() {
    if (FUpdateCount == 0 && OnChange) OnChange(this);
}

void TProfileItemList::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

int32_t TProfileItemList::Add(TProfileItem* item) {
    FItems.push_back(item);
    RaiseMaxID(item);
    Changed();
    return GetCount() - 1;
}

void TProfileItemList::Insert(int32_t index, TProfileItem* item) {
    index = std::clamp(index, 0, GetCount());
    FItems.insert(FItems.begin() + index, item);
    RaiseMaxID(item);
}

void TProfileItemList::Delete(int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    TProfileItem* item = FItems[index];
    FItems.erase(FItems.begin() + index);
    if (OwnsItems()) delete item;
    Changed();
}

void TProfileItemList::Clear() {
    std::vector<TProfileItem*> gone;
    gone.swap(FItems);
    if (OwnsItems())
        for (TProfileItem* i : gone)
            delete i;
    Changed();
}

TProfileItem* TProfileItemList::Extract(TProfileItem* item) {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end()) return nullptr;
    FItems.erase(it);
    Changed();
    return item;
}

void TProfileItemList::Move(int32_t current, int32_t target) {
    if (current < 0 || current >= GetCount() || target < 0 || target >= GetCount()) return;
    TProfileItem* item = FItems[current];
    FItems.erase(FItems.begin() + current);
    FItems.insert(FItems.begin() + target, item);
}

TProfileItem* TProfileItemList::GetItem(int32_t index) const {
    return index >= 0 && index < GetCount() ? FItems[index] : nullptr;
}

int32_t TProfileItemList::IndexOf(const TProfileItem* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

int32_t TProfileItemList::IndexOfID(int32_t id) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (FItems[i]->GetEffectiveID() == id) return i;
    return -1;
}

TProfileItem* TProfileItemList::FindByID(int32_t id) const {
    return GetItem(IndexOfID(id));
}

int32_t TProfileItemList::IndexOfBaseID(int32_t id, int32_t start) const {
    for (int32_t i = std::max(start, 0); i < GetCount(); ++i)
        if (FItems[i]->ID == id) return i;
    return -1;
}

// ---- Categories ------------------------------------------------------------------------------

TProfileCategory::TProfileCategory(TProfileCatalogue* pane) : Items(nullptr), FPane(pane) {}

void TProfileCategory::LoadItems() {
    if (Loaded) return;
    Items.BeginUpdate();
    Items.Clear();
    if (FPane) {
        switch (CateType) {
        case TCategoryType::Ordinary:
            for (TProfileItem* f : *FPane->Formats())
                if (f->CategoryID == ID) Items.Add(f);
            break;
        case TCategoryType::Custom:
            for (TProfileItem* f : *FPane->UserFormats()) {
                f->CategoryID = ID;
                Items.Add(f);
            }
            break;
        case TCategoryType::All: {
            std::set<int32_t> ordinary;
            for (const auto& c : *FPane->Categories())
                if (c->CateType == TCategoryType::Ordinary) ordinary.insert(c->ID);
            for (TProfileItem* f : *FPane->Formats())
                if (f->CategoryID == 0 || ordinary.count(f->CategoryID)) Items.Add(f);
            if (!FPane->ShowCategoryColumn)
                for (TProfileItem* f : *FPane->UserFormats())
                    Items.Add(f);
            break;
        }
        case TCategoryType::Recent:
            break;
        }
    }
    Items.EndUpdate();
    Loaded = true;
}

void TProfileCategory::Reload() {
    Loaded = false;
    WidthFitted = false;
    ContentHeight = 0;
    LoadItems();
}

void TProfileCategory::ResetView() {
    WidthFitted = false;
    ContentHeight = 0;
}

void TProfileCategory::ResetViewAndRefresh() {
    ResetView();
    if (FPane && FPane->ShownCategory == this) FPane->RequestLayout();
}

TProfileCategory* TProfileCategoryList::GetItem(int32_t index) const {
    return index >= 0 && index < GetCount() ? FItems[index].get() : nullptr;
}

int32_t TProfileCategoryList::IndexOf(const TProfileCategory* category) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (FItems[i].get() == category) return i;
    return -1;
}

int32_t TProfileCategoryList::IndexOfID(int32_t id) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (FItems[i]->ID == id) return i;
    return -1;
}

TProfileCategory* TProfileCategoryList::FindByID(int32_t id) const {
    return GetItem(IndexOfID(id));
}

int32_t TProfileCategoryList::IndexOfType(TCategoryType type) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (FItems[i]->CateType == type) return i;
    return -1;
}

void TProfileCategoryList::Add(std::unique_ptr<TProfileCategory> category) {
    FItems.push_back(std::move(category));
}

TCategoryType ParseCategoryType(const std::string& text) {
    if (SameText(text, "recent")) return TCategoryType::Recent;
    if (SameText(text, "custom")) return TCategoryType::Custom;
    if (SameText(text, "all")) return TCategoryType::All;
    return TCategoryType::Ordinary;
}

std::string CategoryTypeToText(TCategoryType type) {
    switch (type) {
    case TCategoryType::Recent: return "recent";
    case TCategoryType::Custom: return "custom";
    case TCategoryType::All: return "all";
    default: return "";
    }
}

// ---- Option lists ----------------------------------------------------------------------------

std::string JoinOptionList(const TOptionList& list) {
    if (list.size() == 1 && list[0].empty()) return "\"\"";
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        const std::string& e = list[i];
        if (e.find_first_of(",\"") == std::string::npos) {
            out += e;
            continue;
        }
        out += '"';
        for (char c : e) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

// The reader of the framework's comma text: blanks before an entry skipped, a quoted entry
// runs to its closing quote with doubled quotes inside; empty entries dropped.
TOptionList SplitOptionList(const std::string& text) {
    TOptionList out;
    size_t i = 0, n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::string entry;
        if (i < n && text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        entry += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text[i++];
            }
            while (i < n && text[i] != ',') entry += text[i++];
        } else {
            while (i < n && text[i] != ',') entry += text[i++];
        }
        if (i < n) ++i; // the comma
        if (!entry.empty()) out.push_back(entry);
    }
    return out;
}

// ---- Files -----------------------------------------------------------------------------------

void LoadCategoryFile(TProfileCategoryList& categories, const std::string& fileName, TIgnoreSkipped ignore) {
    categories.Clear();
    TXmlDocPtr doc = LoadCatalogueDocument(fileName);
    if (!doc) return;
    std::set<int32_t> seen;
    for (xmlNode* node : XmlChildElements(XmlRoot(doc.get()))) {
        if (!SameText(XmlName(node), "category")) continue;
        if (ignore == TIgnoreSkipped::Yes && ReadBool(XmlAttr(node, "skip"))) continue;
        auto c = std::make_unique<TProfileCategory>(categories.Owner());
        c->ID = ReadInt(XmlAttr(node, "id"));
        c->Title = XmlAttr(node, "title");
        c->CateType = ParseCategoryType(XmlAttr(node, "type"));
        c->Icon = XmlAttr(node, "icon");
        c->Skip = ReadBool(XmlAttr(node, "skip"));
        if (c->ID != 0 && !seen.insert(c->ID).second) {
            WriteLog("Profiles: " + fileName + ": category id " + IntToStr(c->ID) + " is given twice; skipped");
            continue;
        }
        categories.Add(std::move(c));
    }
    TranslateCategoryList(categories);
}

void SaveCategoryFile(const TProfileCategoryList& categories, const std::string& fileName) {
    TXmlDocPtr doc = XmlNewDocument("profile");
    xmlNode* root = XmlRoot(doc.get());
    for (const auto& c : categories) {
        xmlNode* node = xmlNewChild(root, nullptr, X("category"), nullptr);
        SetAttr(node, "id", IntToStr(c->ID));
        SetAttr(node, "title", c->Title);
        SetAttr(node, "type", CategoryTypeToText(c->CateType));
        SetAttr(node, "icon", c->Icon);
        SetAttr(node, "skip", c->Skip ? "True" : "False");
    }
    XmlSaveFile(doc.get(), fileName);
}

void LoadFormatFile(TProfileItemList& formats, const std::string& fileName, TIgnoreSkipped ignore) {
    formats.BeginUpdate();
    formats.Clear();
    if (TXmlDocPtr doc = LoadCatalogueDocument(fileName)) {
        TProfileCatalogue* owner = formats.Owner();
        std::set<int32_t> seen;
        for (xmlNode* node : XmlChildElements(XmlRoot(doc.get()))) {
            if (!IsFormatInfo(node)) continue;
            if (owner && owner->HasFormatFilter() && !owner->FilterAccepts(XmlAttr(node, "FourCC"))) continue;
            if (ignore == TIgnoreSkipped::Yes && ReadBool(XmlAttr(node, "skip"))) continue;
            auto f = std::make_unique<TProfileItem>();
            ReadFormat(*f, node);
            std::string where = fileName + ": format " + IntToStr(f->GetEffectiveID());
            if (std::string bad = AbsurdValue(*f); !bad.empty()) {
                WriteLog("Profiles: " + where + " has an impossible " + bad + "; skipped");
                continue;
            }
            if (f->FourCC == 0 || !KnownContainer(f->FourCC)) {
                WriteLog("Profiles: " + where + " names an unknown container \"" + XmlAttr(node, "FourCC") +
                         "\"; skipped");
                continue;
            }
            if (!seen.insert(f->GetEffectiveID()).second) {
                WriteLog("Profiles: " + where + " is given twice; skipped");
                continue;
            }
            f->UserDefined = formats.UserList();
            formats.Add(f.release());
        }
    }
    TranslateFormatList(formats);
    formats.EndUpdate();
}

void SaveFormatFile(const TProfileItemList& formats, const std::string& fileName) {
    TXmlDocPtr doc = XmlNewDocument("Product");
    xmlNode* root = XmlRoot(doc.get());
    for (const TProfileItem* f : formats)
        WriteFormat(*f, xmlNewChild(root, nullptr, X("FormatInfo"), nullptr));
    XmlSaveFile(doc.get(), fileName);
}

void UpdateFormatFile(const TProfileItemList& formats, const std::string& templateFile,
                      const std::string& outputFile) {
    if (!WideFileExists(templateFile)) return;
    TXmlDocPtr source = LoadCatalogueDocument(templateFile);
    if (!source) return; // an unreadable template must not empty the user's formats
    TXmlDocPtr doc = XmlNewDocument("Product");
    xmlNode* root = XmlRoot(doc.get());
    for (xmlNode* node : XmlChildElements(XmlRoot(source.get()))) {
        if (!IsFormatInfo(node)) continue;
        int32_t id = ReadInt(XmlAttr(node, "id"));
        if (id <= 0) continue;
        for (const TProfileItem* f : formats)
            if (f->ID == id) WriteFormat(*f, XmlAppendCopy(root, node));
    }
    XmlSaveFile(doc.get(), outputFile);
}

void ApplyFormatTranslations(TProfileItemList& formats, const xmlNode* node) {
    for (xmlNode* info : XmlChildElements(node)) {
        if (!IsFormatInfo(info)) continue;
        int32_t id = ReadInt(XmlAttr(info, "ID"));
        if (id == 0) continue;
        std::string name = ChildText(info, "name"), description = ChildText(info, "description");
        for (int32_t i = formats.IndexOfBaseID(id, 0); i >= 0; i = formats.IndexOfBaseID(id, i + 1)) {
            TProfileItem* f = formats.GetItem(i);
            if (!f->UserDefined && !name.empty()) f->Name = name;
            if (!description.empty()) f->Description = description;
            if (f->Name.empty()) {
                f->Name = f->Description;
                f->Description.clear();
            }
            f->ClearLayoutCache();
        }
    }
}

void ApplyCategoryTranslations(TProfileCategoryList& categories, const xmlNode* node) {
    for (xmlNode* c : XmlChildElements(node)) {
        if (!SameText(XmlName(c), "category")) continue;
        int32_t id = ReadInt(XmlAttr(c, "ID"));
        if (id == 0) continue;
        TProfileCategory* category = categories.FindByID(id);
        if (!category) continue;
        std::string title = XmlAttr(c, "title");
        if (!title.empty()) category->Title = title;
        category->WidthFitted = false;
        category->ContentHeight = 0;
    }
}

void TranslateFormatList(TProfileItemList& formats) {
    if (xmlNode* node = CurrentLanguageNode("Formats")) ApplyFormatTranslations(formats, node);
}

void TranslateCategoryList(TProfileCategoryList& categories) {
    if (xmlNode* node = CurrentLanguageNode("Profiles")) ApplyCategoryTranslations(categories, node);
}

// ---- Applying a format -----------------------------------------------------------------------

void ProfileItemToEncodeParams(const TProfileItem& f, uint32_t* p) {
    using namespace engine;
    p[ewVideoCodec] = f.VideoEncoder;
    p[ewWidth] = static_cast<uint32_t>(f.Width);
    p[ewHeight] = static_cast<uint32_t>(f.Height);
    std::memcpy(&p[ewFrameRate], &f.FrameRate, sizeof f.FrameRate);
    p[ewVideoBitrate] = static_cast<uint32_t>(f.VideoBitrate);
    p[ewReserved7] = p[ewReserved8] = 0;
    p[ewInterpolation] = static_cast<uint32_t>(f.Interpolation);
    p[ewPictureFormat] = StrToFourCC("YV12");
    p[ewBitsPerPixel] = 12;
    p[ewFormate] = static_cast<uint32_t>(f.Formate);
    p[ewNorm] = static_cast<uint32_t>(f.Norm);
    p[ewReserved15] = p[ewReserved16] = 0;
    p[ewAudioCodec] = f.AudioEncoder;
    p[ewSampleRate] = static_cast<uint32_t>(f.SampleRate);
    p[ewChannels] = static_cast<uint32_t>(f.Channels);
    p[ewAudioBitrate] = static_cast<uint32_t>(f.AudioBitrate);
    p[ewReserved22] = p[ewReserved23] = 0;
    p[ewBitsPerSample] = 16;
    p[ewFormat] = f.FourCC;
}

void ApplyProfileToTask(engine::TMediaTask* task, const TProfileItem* item) {
    if (!task || !item) return;
    ProfileItemToEncodeParams(*item, task->GetEncodeParams()->GetParams());
    if (engine::TMediaTaskEditParams* edit = task->GetEditParams(); edit && !edit->CropModeChosen)
        edit->CropMode = item->ResizeStyle;
}

} // namespace workspace
