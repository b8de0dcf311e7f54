#include "skin/SkinEngine.h"

#include "skin/FSHintWindow.h"

#include <filesystem>

#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "skin/BitmapUtils.h"
#include "skin/GPGraphic.h"
#include "skin/SkinAnimator.h"

namespace fs = std::filesystem;

TFSSkinEngine* SkinEngine = nullptr;

// ---- File ------------------------------------------------------------------------------------

TSkinFile::~TSkinFile() {
    ClearItems();
}

void TSkinFile::ClearItems() {
    while (!FItems.empty()) {
        if (!FEngine->Destroying()) FEngine->UnindexItem(FItems.back().get());
        FItems.pop_back();
    }
}

bool TSkinFile::Load(const std::string& Name) {
    TFSSkinReader* reader = FEngine->Reader();
    if (!reader) return false;
    TXmlDocPtr doc = reader->OpenXML(Name);
    xmlNode* root = XmlRoot(doc.get());
    if (!root) return false;
    ClearItems();
    FName = Name;
    FFolder = WideExtractFilePath(StringReplaceAll(Name, "\\", "/"));
    FImage = TSkinImageRef(FEngine, FFolder);
    bool found = false;
    for (xmlNode* c : skinxml::Children(root)) {
        if (skinxml::IsNamed(c, "Item")) {
            found = true;
            std::string name = skinxml::Attr(c, "name");
            if (name.empty()) name = Name;
            if (FEngine->IsIndexed(name)) continue;
            auto item = std::make_unique<TSkinItem>(FEngine, this, FFolder);
            item->FName = name;
            item->LoadFromXML(c);
            FItems.push_back(std::move(item));
            FEngine->IndexItem(FItems.back().get());
        } else if (skinxml::IsNamed(c, "Graphic")) {
            FImage.LoadFromXML(c);
        }
    }
    return found;
}

// ---- File reader -----------------------------------------------------------------------------

void TFSFileSkinReader::SetFolder(const std::string& Folder) {
    if (Folder == FFolder) return;
    FFolder = Folder;
    if (FEngine) FEngine->Reload();
}

bool TFSFileSkinReader::SetSkin(const std::string& Name) {
    std::string folder = Name.find_first_of("\\/") != std::string::npos ? StringReplaceAll(Name, "\\", "/")
                                                                        : GetAppFileNameW(FRoot + "/" + Name);
    FSkinName = Name;
    SetFolder(folder);
    return WideDirectoryExists(folder);
}

int TFSFileSkinReader::EnumSkins(TEnumSkinProc Proc, void* Data, intptr_t A, intptr_t B) {
    int n = 0;
    std::error_code ec;
    fs::path root = GetAppFileNameW(FRoot);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root, ec))
        if (e.is_directory(ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!Proc(Data, name, name, A, B)) break;
        ++n;
    }
    return n;
}

std::string TFSFileSkinReader::ResolveInside(const std::string& NameIn) const {
    std::string name = StringReplaceAll(NameIn, "\\", "/");
    if (name.empty()) return "";
    std::error_code ec;
    if (FFolder.empty()) {
        // No skin chosen yet: only bare names, beside the current folder.
        if (name.find('/') != std::string::npos || name == "..") return "";
        return name;
    }
    fs::path base = fs::weakly_canonical(fs::path(FFolder), ec);
    if (ec) return "";
    fs::path p = fs::path(name).is_absolute() ? fs::path(name) : fs::path(FFolder) / name;
    fs::path full = fs::weakly_canonical(p, ec);
    if (ec) return "";
    std::string b = base.string(), f = full.string();
    if (f.size() <= b.size() || f.compare(0, b.size(), b) != 0 || (b.back() != '/' && f[b.size()] != '/')) {
        SkinLog(Format("Skin: \"%s\" lies outside the skin folder and is not read", {NameIn}));
        return "";
    }
    return f;
}

TXmlDocPtr TFSFileSkinReader::OpenXML(const std::string& FileName) {
    std::string name = FileName;
    if (WideExtractFileExt(name).empty()) name += "." + FExt;
    std::string path = ResolveInside(name);
    if (path.empty()) return nullptr;
    TXmlDocPtr doc = XmlLoadFile(path);
    if (!doc && name != FileName)
        if (std::string plain = ResolveInside(FileName); !plain.empty()) doc = XmlLoadFile(plain);
    return doc;
}

TGraphic* TFSFileSkinReader::LoadImage(const std::string& FileName, const std::string& Type, int Kind,
                                       const std::string& Folder) {
    if (FileName.empty()) return nullptr;
    std::string name = StringReplaceAll(FileName, "\\", "/");
    std::string dir = WideExtractFilePath(name);
    std::string path;
    if (!dir.empty() && dir[0] != '.')
        path = ResolveInside(name);
    else if (!Folder.empty())
        path = ResolveInside(WideIncludeTrailingBackslash(Folder) + name);
    else
        path = ResolveInside(name);
    if (path.empty()) return nullptr;
    if (FEngine && FEngine->ImageFailed(path)) return nullptr;
    std::string type = Type;
    if (type.empty()) {
        type = WideExtractFileExt(name);
        if (!type.empty() && type[0] == '.') type.erase(0, 1);
    }
    TGraphic* result = nullptr;
    try {
        result = LoadImageFile(path, type, Kind);
    } catch (const Exception&) {
        // A missing or broken picture draws plainly; painting never raises for it.
        result = nullptr;
    }
    if (!result && (!FEngine || FEngine->NoteImageFailure(path)))
        SkinLog(Format("Skin: the image \"%s\" could not be read", {path}));
    return result;
}

TGraphic* TFSFileSkinReader::LoadImageFile(const std::string& path, const std::string& type, int Kind) {
    TGraphic* result = nullptr;
    if (Kind == ikBitmap) {
        if (type.empty() || SameText(type, "bmp")) {
            result = LoadBitmapFile(path);
        } else {
            result = LoadImageAsBitmap(path);
            if (result && !dynamic_cast<TBitmap*>(result)) {
                // A picture of several frames: the skin draws its first frame.
                std::unique_ptr<TGraphic> multi(result);
                auto b = std::make_unique<TBitmap>();
                try {
                    b->Assign(multi.get());
                    b->SetPixelFormat(pf32bit);
                    result = b.release();
                } catch (const Exception&) {
                    result = nullptr;
                }
            }
        }
    } else {
        result = LoadGraphicFile(path);
    }
    return result;
}

// ---- Engine ----------------------------------------------------------------------------------

VC_PUBLISH(TFSSkinEngine) {}

TFSSkinEngine::TFSSkinEngine(TComponent* AOwner) : TComponent(AOwner) {
    SetName("SkinEngine");
    FReader = std::make_unique<TFSFileSkinReader>(this);
    FSkinFileNames.SetCaseSensitive(false);
    FSkinFileNames.SetSorted(false);
    FSkinFileNames.Add("Controls");
}

TFSSkinEngine::~TFSSkinEngine() {
    FDestroying = true;
    FFiles.clear();
    FItems.clear();
    FReader.reset();
    FSharedImages.Clear();
}

void TFSSkinEngine::IndexItem(TSkinItem* Item) {
    if (FDestroying || !Item) return;
    FItems.emplace(Item->FName, Item);
}

void TFSSkinEngine::UnindexItem(TSkinItem* Item) {
    if (FDestroying || !Item) return;
    auto it = FItems.find(Item->FName);
    if (it != FItems.end() && it->second == Item) FItems.erase(it);
    if (FCachedItem == Item) FCachedItem = nullptr;
}

bool TFSSkinEngine::LoadSkinFile(const std::string& Name) {
    for (const auto& f : FFiles)
        if (SameText(f->Name(), Name)) return true; // read once per skin
    auto file = std::make_unique<TSkinFile>(this);
    bool ok = false;
    try {
        ok = file->Load(Name);
        if (!ok) SkinLog(Format("Skin: the file \"%s\" is missing or holds no item", {Name}));
    } catch (const Exception& e) {
        SkinLog(Format("Skin: the file \"%s\" could not be read: %s", {Name, e.Message()}));
        ok = false;
    }
    if (!ok) {
        file.reset();
        FMissingFiles[Name] = true;
        return false;
    }
    FFiles.push_back(std::move(file));
    // A reload reads again every file the skin has read.
    if (FSkinFileNames.IndexOf(Name) < 0) FSkinFileNames.Add(Name);
    return true;
}

bool TFSSkinEngine::LoadSkinFileIfPresent(const std::string& Name) {
    if (Name.empty() || FMissingFiles.count(Name)) return false;
    if (auto* r = dynamic_cast<TFSFileSkinReader*>(FReader.get())) {
        std::string path = r->ResolveInside(WideExtractFileExt(Name).empty() ? Name + "." + r->FExt : Name);
        if (path.empty() || !WideFileExists(path)) {
            FMissingFiles[Name] = true;
            return false;
        }
    }
    return LoadSkinFile(Name);
}

void TFSSkinEngine::LoadSkinFiles() {
    std::vector<std::string> names;
    for (int i = 0; i < FSkinFileNames.Count(); ++i)
        names.push_back(FSkinFileNames[i]);
    for (const std::string& n : names)
        LoadSkinFile(n);
}

TSkinItem* TFSSkinEngine::ItemByName(const std::string& NameIn) {
    const std::string& name = NameIn.empty() ? std::string("Default") : NameIn;
    if (FCachedItem && name == FCachedName) return FCachedItem;
    auto it = FItems.find(name);
    if (it == FItems.end()) return nullptr;
    FCachedName = name;
    FCachedItem = it->second;
    return FCachedItem;
}

TSkinItem* TFSSkinEngine::FindItem(const std::string& Name) {
    if (Name.empty()) return nullptr;
    if (TSkinItem* i = ItemByName(Name)) return i;
    if (FMissingFiles.count(Name)) return nullptr;
    for (const auto& f : FFiles)
        if (SameText(f->Name(), Name)) return nullptr;
    if (!LoadSkinFile(Name)) return nullptr;
    return ItemByName(Name);
}

TSkinItemPart* TFSSkinEngine::FindPart(const std::string& ItemName, int PartId) {
    TSkinItem* i = FindItem(ItemName);
    return i ? i->FindPartById(PartId) : nullptr;
}

bool TFSSkinEngine::AddListener(TSkinChangeEvent Listener) {
    if (FListeners.IndexOf(Listener) < 0) FListeners.Add(Listener);
    return true;
}

bool TFSSkinEngine::RemoveListener(TSkinChangeEvent Listener) {
    return FListeners.Remove(Listener) >= 0;
}

void TFSSkinEngine::Notify(int Phase) {
    std::vector<TSkinChangeEvent> listeners;
    for (int i = 0; i < FListeners.Count(); ++i)
        listeners.push_back(FListeners.Item<void(TObject*, int)>(i));
    for (const TSkinChangeEvent& l : listeners)
        if (l) l(this, Phase);
}

bool TFSSkinEngine::Reload() {
    std::vector<std::unique_ptr<TSkinFile>> oldFiles = std::move(FFiles);
    FFiles.clear();
    TSkinShareImageList oldImages;
    oldImages.Assign(FSharedImages);
    FItems.clear();
    FCachedName.clear();
    FCachedItem = nullptr;
    FMissingFiles.clear();
    FFailedImages.clear();
    LoadSkinFiles();
    if (OnChange) OnChange(this);
    if (OnSkinChanged) OnSkinChanged(this);
    Notify(0);
    Notify(1);
    // The old skin lives until every listener has looked its parts up again.
    oldFiles.clear();
    oldImages.Clear();
    return true;
}

void TFSSkinEngine::SetSkinFolder(const std::string& Folder) {
    if (auto* r = dynamic_cast<TFSFileSkinReader*>(FReader.get())) r->SetFolder(Folder);
}

namespace {
void SkinLangIdChanged(int32_t LangID) {
    if (SkinEngine) SkinEngine->LangId = LangID;
}
} // namespace

void InitSkinEngine() {
    if (SkinEngine) return;
    SkinEngine = new TFSSkinEngine(nullptr);
    SetLangIdChangedProc(&SkinLangIdChanged);
    InstallFSHintWindow();
}

bool LoadStartSkin(const std::string& Folder) {
    if (!SkinEngine) return false;
    if (!WideDirectoryExists(Folder)) {
        SkinLog(
            Format("Skin: the skin folder \"%s\" does not exist; controls draw their plain looks", {Folder}));
        SkinEngine->SetSkinFolder(Folder);
        return false;
    }
    SkinEngine->SetSkinFolder(Folder);
    bool ok = true;
    for (const char* name : {"Controls", "Pictures", "SkinForm"})
        ok = SkinEngine->LoadSkinFile(name) && ok;
    if (!ok)
        SkinLog(Format("Skin: the skin in \"%s\" is incomplete; what is missing draws plainly", {Folder}));
    return ok;
}

void FinalizeSkinEngine() {
    ShutdownSkinAnimatorThread();
    SetLangIdChangedProc(nullptr);
    RemoveFSHintWindow();
    delete SkinEngine;
    SkinEngine = nullptr;
}
