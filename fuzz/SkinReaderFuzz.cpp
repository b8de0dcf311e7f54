// Fuzz target: one input is one skin file. It is read by the engine through a reader that
// serves it from memory (with a small picture for any image name), then every item, part,
// state and slice is looked up and drawn. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "skin/SkinDraw.h"
#include "skin/SkinEngine.h"

namespace {
class TMemorySkinReader : public TFSSkinReader {
public:
    explicit TMemorySkinReader(std::string_view Text) : FText(Text) {}
    int EnumSkins(TEnumSkinProc, void*, intptr_t, intptr_t) override { return 0; }
    bool SetSkin(const std::string&) override { return true; }
    TXmlDocPtr OpenXML(const std::string& Name) override {
        if (Name != "Controls") return nullptr;
        return XmlParseText(FText, Name);
    }
    TGraphic* LoadImage(const std::string& Name, const std::string&, int, const std::string&) override {
        if (Name.find("missing") != std::string::npos) return nullptr;
        auto* b = new TBitmap;
        b->SetPixelFormat(Name.find("24") != std::string::npos ? pf24bit : pf32bit);
        b->SetSize(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < (b->PixelFormat() == pf32bit ? 24 * 4 : 24 * 3); ++x)
                b->ScanLine(y)[x] = static_cast<uint8_t>(x * 7 + y * 13);
        return b;
    }

private:
    std::string FText;
};

void Exercise(TFSSkinEngine& Engine, TBitmap& Target) {
    TCanvas* c = Target.Canvas();
    const TRect r = Rect(1, 1, 31, 21);
    for (int f = 0; f < Engine.FileCount(); ++f)
        for (int i = 0; i < Engine.Files(f)->ItemCount(); ++i) {
            TSkinItem* item = Engine.Files(f)->Items(i);
            item->AssignBase(
                Engine.FindItem(item->FInheritFrom) == item ? nullptr : Engine.FindItem(item->FInheritFrom));
            for (int p = 0; p < item->GetPartCount() && p < 16; ++p) {
                TSkinItemPart* part = item->GetPart(p);
                for (int s = 0; s < part->GetStateCount() && s < 8; ++s) {
                    TSkinItemState* st = part->GetState(s);
                    st->Draw(c, r, {.Frame = s});
                    st->Draw(c, r, {.Centre = true, .SkipWhenSmall = s % 2 == 1});
                    if (HRGN rgn = st->CreateRegion(17, 9)) DeleteObject(rgn);
                }
                for (int e = 0; e < 2; ++e)
                    if (TSkinItemState* st = part->GetStateForEx(e, e, !e, true)) st->Draw(c, r);
                DrawSkinProgress(c, r, part, 3, 0, 7, true);
                part->FPos.GetRect(r);
            }
            for (int s = 0; s < item->FSlices.Count() && s < 8; ++s)
                c->StretchDraw(r, item->GetSlice(s));
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > 64 * 1024) return 0;
    TFSSkinEngine engine;
    engine.SetReader(
        std::make_unique<TMemorySkinReader>(std::string_view(reinterpret_cast<const char*>(Data), Size)));
    engine.LoadSkinFile("Controls");
    engine.FindItem("Nothing");
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(32, 22);
    try {
        Exercise(engine, target);
    } catch (const Exception&) {
        // drawing reports failures of the layer below as exceptions; they are no crash
    }
    engine.Reload();
    return 0;
}
