#include "vcl/Graphic.h"

#include <cstring>

#include "rtl/Streams.h"

VC_PUBLISH(TGraphic) {}

bool TGraphic::Equals(TGraphic* g) {
    if (!g || g->ClassInfo() != ClassInfo()) return false;
    if (GetEmpty() || g->GetEmpty()) return GetEmpty() && g->GetEmpty();
    TMemoryStream a, b;
    SaveToStream(a);
    g->SaveToStream(b);
    return a.Size() == b.Size() && std::memcmp(a.Memory(), b.Memory(), static_cast<size_t>(a.Size())) == 0;
}

void TGraphic::LoadFromFile(const std::string& fileName) {
    TFileStream s(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(s);
}

void TGraphic::SaveToFile(const std::string& fileName) {
    TFileStream s(fileName, fmCreate);
    SaveToStream(s);
}

void TGraphic::ReadData(TStream& stream) {
    int32_t n = 0;
    stream.ReadBuffer(&n, 4);
    if (n <= 0) return;
    TMemoryStream m;
    m.CopyFrom(stream, n);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TGraphic::WriteData(TStream& stream) {
    TMemoryStream m;
    SaveToStream(m);
    int32_t n = static_cast<int32_t>(m.Size());
    stream.WriteBuffer(&n, 4);
    if (n) stream.WriteBuffer(m.Memory(), n);
}

void TGraphic::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    Changed(this);
}

void TGraphic::Changed(TObject*) {
    Modified = true;
    if (OnChange) OnChange(this);
}
