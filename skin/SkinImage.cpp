#include "skin/SkinImage.h"

#include "foundation/WideFileUtils.h"
#include "skin/GPGraphic.h"
#include "skin/SkinEngine.h"
#include "skin/SkinTypes.h"

void TSkinImageRef::LoadFromXML(const xmlNode* Node) {
    FName = skinxml::Attr(Node, "Name");
    FType = skinxml::Attr(Node, "Type");
}

void TSkinImageRef::Assign(const TSkinImageRef& Source) {
    FName = Source.FName;
    FType = Source.FType;
    FFolder = Source.FFolder;
    FShared = false;
}

TGraphic* TSkinImageRef::GetImage(TSkinImageKind Kind, TSkinShare Share) {
    if (FName.empty() || !FEngine) return nullptr;
    std::string type = FType;
    if (type.empty()) {
        type = WideExtractFileExt(FName);
        if (!type.empty() && type[0] == '.') type.erase(0, 1);
    }
    if (type.empty()) return nullptr;
    bool shared = Share == TSkinShare::Shared;
    TSkinShareImageList& cache = FEngine->SharedImages();
    if (shared) {
        if (TGraphic* g = cache.Find(FName)) {
            bool fits = Kind == ikBitmap      ? dynamic_cast<TBitmap*>(g) != nullptr
                        : Kind == ikGPGraphic ? dynamic_cast<TGPGraphic*>(g) != nullptr
                                              : true;
            if (fits) {
                FShared = true;
                return g;
            }
            cache.Remove(FName);
        }
    }
    TFSSkinReader* reader = FEngine->Reader();
    if (!reader) return nullptr;
    std::unique_ptr<TGraphic> image(reader->LoadImage(FName, type, Kind, FFolder));
    if (!image) return nullptr;
    if (!shared) return image.release();
    TGraphic* g = image.get();
    cache.Add(FName, std::move(image));
    FShared = true;
    return g;
}

void TSkinShareImageList::Add(const std::string& Name, std::unique_ptr<TGraphic> Image) {
    FItems.emplace(Name, std::move(Image));
}

TGraphic* TSkinShareImageList::Find(const std::string& Name) const {
    auto it = FItems.find(Name);
    return it == FItems.end() ? nullptr : it->second.get();
}

bool TSkinShareImageList::Remove(const std::string& Name) {
    return FItems.erase(Name) > 0;
}
