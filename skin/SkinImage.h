#pragma once
// Image references of skin files and the engine's cache that keeps one decoded copy per image
// name until the next reload.
#include <map>
#include <memory>
#include <string>

#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"

typedef struct _xmlNode xmlNode;
class TFSSkinEngine;

// What a caller wants from an image file.
enum TSkinImageKind { ikAny = 0, ikBitmap = 1, ikGPGraphic = 2 };
enum class TSkinShare { Private, Shared };

class TSkinImageRef {
public:
    explicit TSkinImageRef(TFSSkinEngine* Engine = nullptr, const std::string& Folder = "")
        : FFolder(Folder), FEngine(Engine) {}
    void LoadFromXML(const xmlNode* Node);
    void Assign(const TSkinImageRef& Source);
    bool NamesFile() const { return !FName.empty(); }
    // The image, or null. A shared image belongs to the engine's cache; a private one to the caller.
    TGraphic* GetImage(TSkinImageKind Kind, TSkinShare Share);
    TBitmap* GetBitmap() { return dynamic_cast<TBitmap*>(GetImage(ikBitmap, TSkinShare::Shared)); }

    std::string FName;
    std::string FType;
    std::string FFolder;
    TFSSkinEngine* FEngine;
    bool FShared = false;
};

// Cached images by name, without regard to case.
class TSkinShareImageList {
public:
    void Add(const std::string& Name, std::unique_ptr<TGraphic> Image);
    TGraphic* Find(const std::string& Name) const;
    bool Remove(const std::string& Name);
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    void Assign(TSkinShareImageList& Other) { FItems = std::move(Other.FItems); }

private:
    struct TLess {
        bool operator()(const std::string& A, const std::string& B) const { return CompareText(A, B) < 0; }
    };
    std::map<std::string, std::unique_ptr<TGraphic>, TLess> FItems;
};
