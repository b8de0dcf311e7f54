#include "vcl/Picture.h"

#include "vcl/Bitmap.h"
#include "vcl/Icon.h"

VC_PUBLISH(TPicture) {}

namespace {
struct TFileFormat {
    std::string Ext, Description;
    TGraphicCreator Creator;
};
std::vector<TFileFormat>& Formats() {
    static std::vector<TFileFormat> f = {{"bmp", "Bitmaps", &CreateGraphicOf<TBitmap>},
                                         {"ico", "Icons", &CreateGraphicOf<TIcon>}};
    return f;
}
std::string ExtOf(const std::string& name) {
    size_t dot = name.find_last_of('.');
    size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot + 1);
}
} // namespace

void TPicture::RegisterFileFormat(const std::string& ext, const std::string& description,
                                  TGraphicCreator creator) {
    auto& f = Formats();
    f.insert(f.begin(), {ext, description, creator}); // a later registration wins
}

void TPicture::UnregisterGraphicClass(TGraphicCreator creator) {
    auto& f = Formats();
    f.erase(std::remove_if(f.begin(), f.end(), [&](const TFileFormat& x) { return x.Creator == creator; }),
            f.end());
}

TGraphicCreator TPicture::FileFormatFor(const std::string& ext) {
    for (const auto& f : Formats())
        if (SameText(f.Ext, ext)) return f.Creator;
    return nullptr;
}

TPicture::~TPicture() {
    delete FGraphic;
}

void TPicture::NewGraphic(TGraphic* g) {
    delete FGraphic;
    FGraphic = g;
    if (g) {
        g->OnChange = MakeEvent<&TPicture::Changed>(this);
        g->OnProgress = MakeEvent<&TPicture::Progress>(this);
    }
}

void TPicture::Changed(TObject*) {
    if (OnChange) OnChange(this);
}

void TPicture::Progress(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow, const TRect& R,
                        const std::string& Msg) {
    if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

void TPicture::SetGraphic(TGraphic* g) {
    if (!g) {
        NewGraphic(nullptr);
        Changed(this);
        return;
    }
    auto* copy = static_cast<TGraphic*>(g->ClassInfo()->Create ? g->ClassInfo()->Create(nullptr) : nullptr);
    if (!copy) throw EInvalidGraphic("Invalid graphic format");
    try {
        copy->Assign(g);
    } catch (...) {
        delete copy;
        throw;
    }
    NewGraphic(copy);
    Changed(this);
}

void TPicture::Assign(TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
    } else if (auto* p = dynamic_cast<TPicture*>(Source)) {
        SetGraphic(p->FGraphic);
    } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(g);
    } else {
        TPersistent::Assign(Source);
    }
}

void TPicture::LoadFromFile(const std::string& fileName) {
    std::string ext = ExtOf(fileName);
    TGraphicCreator c = FileFormatFor(ext);
    if (!c) throw EInvalidGraphic(Format("Unknown picture file extension (.%s)", {ext}));
    TGraphic* g = c();
    try {
        g->OnChange = MakeEvent<&TPicture::Changed>(this);
        g->OnProgress = MakeEvent<&TPicture::Progress>(this);
        g->LoadFromFile(fileName);
    } catch (...) {
        delete g;
        throw;
    }
    NewGraphic(g);
    Changed(this);
}

void TPicture::SaveToFile(const std::string& fileName) {
    if (FGraphic) FGraphic->SaveToFile(fileName);
}
