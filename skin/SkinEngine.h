#pragma once
// The skin engine: the one object that knows the current skin. It reads skin files through its
// reader (a folder of XML files and images), indexes every item by name (first definition
// wins), loads further files on demand, shares decoded images, and on every reload tells its
// listeners in two phases while the old skin is still alive.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FSClasses.h"
#include "foundation/XmlDoc.h"
#include "rtl/Classes.h"
#include "skin/SkinImage.h"
#include "skin/SkinItem.h"

class TFSSkinEngine;

// One loaded skin XML file; owns its items in file order.
class TSkinFile : public TObject {
public:
    explicit TSkinFile(TFSSkinEngine* Engine) : FEngine(Engine), FImage(Engine) {}
    ~TSkinFile() override;
    // Reads the file; true when it held at least one "Item" element.
    bool Load(const std::string& Name);
    const std::string& Name() const { return FName; }
    const std::string& Folder() const { return FFolder; }
    TSkinImageRef& ImageRef() { return FImage; }
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    TSkinItem* Items(int Index) const { return FItems[static_cast<size_t>(Index)].get(); }

private:
    void ClearItems();
    TFSSkinEngine* FEngine;
    std::vector<std::unique_ptr<TSkinItem>> FItems;
    std::string FFolder;
    std::string FName;
    TSkinImageRef FImage;
};

// Where skin files and images come from.
class TFSSkinReader : public TObject {
public:
    using TEnumSkinProc = bool (*)(void* Data, const std::string& Name, const std::string& Folder, intptr_t A,
                                   intptr_t B);
    virtual int EnumSkins(TEnumSkinProc Proc, void* Data, intptr_t A, intptr_t B) = 0;
    virtual bool SetSkin(const std::string& Name) = 0;
    virtual TXmlDocPtr OpenXML(const std::string& FileName) = 0;
    // A new image object (the caller owns it), or null.
    virtual TGraphic* LoadImage(const std::string& FileName, const std::string& Type, int Kind,
                                const std::string& Folder) = 0;
};

// Reads a skin folder of the file system. Nothing outside the skin folder is read: names that
// lead out of it are refused and logged.
class TFSFileSkinReader : public TFSSkinReader {
public:
    explicit TFSFileSkinReader(TFSSkinEngine* Engine) : FEngine(Engine) {}
    int EnumSkins(TEnumSkinProc Proc, void* Data, intptr_t A, intptr_t B) override;
    bool SetSkin(const std::string& Name) override;
    TXmlDocPtr OpenXML(const std::string& FileName) override;
    TGraphic* LoadImage(const std::string& FileName, const std::string& Type, int Kind,
                        const std::string& Folder) override;
    void SetFolder(const std::string& Folder);
    const std::string& Folder() const { return FFolder; }
    // The full path of a name inside the skin folder, or "" when it would leave the folder.
    std::string ResolveInside(const std::string& Name) const;

    std::string FRoot = "Skin";
    std::string FSkinName;
    std::string FExt = "xml";

private:
    static TGraphic* LoadImageFile(const std::string& Path, const std::string& Type, int Kind);
    TFSSkinEngine* FEngine;
    std::string FFolder;
};

using TSkinChangeEvent = TEvent<void(TObject* Sender, int Phase)>;

class TFSSkinEngine : public TComponent {
    VC_CLASS(TFSSkinEngine, TComponent)
public:
    explicit TFSSkinEngine(TComponent* AOwner = nullptr);
    ~TFSSkinEngine() override;

    bool LoadSkinFile(const std::string& Name);
    // Reads the skin file of that name when the skin folder holds one; its absence is no fault.
    bool LoadSkinFileIfPresent(const std::string& Name);
    void LoadSkinFiles();
    TSkinItem* ItemByName(const std::string& Name);
    TSkinItem* FindItem(const std::string& Name);
    TSkinItemPart* FindPart(const std::string& ItemName, int PartId);
    bool AddListener(TSkinChangeEvent Listener);
    bool RemoveListener(TSkinChangeEvent Listener);
    bool Reload();
    void SetSkinFolder(const std::string& Folder);
    void AddSharedImage(const std::string& Name, std::unique_ptr<TGraphic> Image) {
        FSharedImages.Add(Name, std::move(Image));
    }

    TFSSkinReader* Reader() const { return FReader.get(); }
    // Replaces the reader (tests read from memory).
    void SetReader(std::unique_ptr<TFSSkinReader> Reader) { FReader = std::move(Reader); }
    TSkinShareImageList& SharedImages() { return FSharedImages; }
    TStringList& SkinFileNames() { return FSkinFileNames; }
    int FileCount() const { return static_cast<int>(FFiles.size()); }
    TSkinFile* Files(int Index) const { return FFiles[static_cast<size_t>(Index)].get(); }
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    bool Destroying() const { return FDestroying; }

    int LangId = 0;
    TNotifyEvent OnChange;
    TNotifyEvent OnSkinChanged;

    // The file list's hooks: an item read from a file joins the index (unless a name is known).
    bool IsIndexed(const std::string& Name) const { return FItems.count(Name) != 0; }
    // True the first time a picture fails to load since the last reload: only then is it logged,
    // and later asks for it fail at once instead of on every repaint.
    bool NoteImageFailure(const std::string& Path) { return FFailedImages.emplace(Path, true).second; }
    bool ImageFailed(const std::string& Path) const { return FFailedImages.count(Path) != 0; }
    void IndexItem(TSkinItem* Item);
    void UnindexItem(TSkinItem* Item);

private:
    void Notify(int Phase);
    struct TLess {
        bool operator()(const std::string& A, const std::string& B) const { return CompareText(A, B) < 0; }
    };
    std::vector<std::unique_ptr<TSkinFile>> FFiles;
    TSkinShareImageList FSharedImages;
    std::map<std::string, TSkinItem*, TLess> FItems;
    std::string FCachedName;
    TSkinItem* FCachedItem = nullptr;
    std::unique_ptr<TFSSkinReader> FReader;
    TStringList FSkinFileNames;
    // Names that opened no skin file since the last reload: asked again only after a reload.
    std::map<std::string, bool, TLess> FMissingFiles;
    std::map<std::string, bool, TLess> FFailedImages;
    TFSEventList FListeners;
    bool FDestroying = false;
};

// The program's engine: created by InitSkinEngine at start, freed by FinalizeSkinEngine at the end.
extern TFSSkinEngine* SkinEngine;
void InitSkinEngine();
void FinalizeSkinEngine();
// The skin chosen at start: its folder and the files "Controls", "Pictures" and "SkinForm".
// False (and a line in the log saying why) when the folder or a file is missing or broken;
// the controls then draw their plain looks.
bool LoadStartSkin(const std::string& Folder);
