// The format library: the catalogue of every container this build can write, each with the
// audio and video codecs it can hold, as an array of 424-byte records ended by a zero FourCC.
#include "EncMgr.h"
#include "media/core/HandleRegistry.h"
#include "media/ffcommon/FFCommon.h"
#include "media/ffcommon/FourCCTable.h"

#include "rtl/Ordinals.h"
#include <cstddef>

#include <cstring>
#include <mutex>
#include <vector>

using namespace media;
using namespace media::ff;

namespace {

class TCatalogue : public THandleObject {
public:
    TCatalogue();
    ~TCatalogue() override {
        for (QZHandle h : FBlocks)
            ReleaseHandle(h);
    }
    const TCatalogueRecord* Table() const { return FRecords.data(); }

private:
    QZHandle CodecList(const std::vector<const char*>& codes, TCodecKind kind, const TFormatMap& f,
                       uint32_t& count);
    std::vector<TCatalogueRecord> FRecords;
    std::vector<QZHandle> FBlocks;
};

QZHandle TCatalogue::CodecList(const std::vector<const char*>& codes, TCodecKind kind, const TFormatMap& f,
                               uint32_t& count) {
    std::vector<uint32_t> handles;
    for (const char* code : codes) {
        const TCodecMap* c = FindCodec(MakeFourCC(code), kind);
        if (!c || !CanWrite(f, *c)) continue; // only what this build can really write
        TCodecRecord rec{};
        rec.FourCC = MakeFourCC(c->FourCC);
        std::strncpy(rec.Name, c->Name, sizeof rec.Name - 1);
        QZHandle h = RegisterBlock(&rec, sizeof rec);
        FBlocks.push_back(h);
        handles.push_back(h);
    }
    count = static_cast<uint32_t>(handles.size());
    if (handles.empty()) return 0;
    QZHandle list = RegisterBlock(handles.data(), handles.size() * 4);
    FBlocks.push_back(list);
    return list;
}

TCatalogue::TCatalogue() {
    for (const TFormatMap& f : FormatTable()) {
        TCatalogueRecord rec{};
        rec.FourCC = MakeFourCC(f.FourCC);
        std::strncpy(rec.Name, f.Name, sizeof rec.Name - 1);
        std::strncpy(rec.Extension, f.Extension, sizeof rec.Extension - 1);
        bool copy = rec.FourCC == CopyFourCC();
        if (!copy && !av_guess_format(f.Muxer, nullptr, nullptr)) continue;
        rec.AudioCodecs = CodecList(f.AudioCodecs, TCodecKind::Audio, f, rec.AudioCount);
        rec.VideoCodecs = CodecList(f.VideoCodecs, TCodecKind::Video, f, rec.VideoCount);
        if (!copy && rec.AudioCount == 0 && rec.VideoCount == 0) continue;
        FRecords.push_back(rec);
    }
    FRecords.push_back(TCatalogueRecord{}); // end marker: FourCC 0
}

std::mutex Lock;
std::shared_ptr<TCatalogue>& Current() {
    static std::shared_ptr<TCatalogue> c; // freed with the library
    return c;
}
QZHandle CurrentHandle = 0;

} // namespace

namespace media::encmgr {
extern "C" {

// The manager: one instance holds the catalogue.
uint32_t EMCreateManager() {
    std::lock_guard<std::mutex> g(Lock);
    if (!Current()) {
        Current() = std::make_shared<TCatalogue>();
        CurrentHandle = RegisterHandle(Current());
    }
    return CurrentHandle;
}

void EMDestroyManager(uint32_t h) {
    std::lock_guard<std::mutex> g(Lock);
    if (h == 0 || h != CurrentHandle) return;
    ReleaseHandle(h);
    Current().reset();
    CurrentHandle = 0;
}

// The catalogue of the live manager, null without one.
const void* EMGetFormatTable() {
    std::lock_guard<std::mutex> g(Lock);
    return Current() ? Current()->Table() : nullptr;
}

} // extern "C"
} // namespace media::encmgr

VC_EXPORT_ORDINALS({5, "EMCreateManager"}, {6, "EMDestroyManager"}, {7, "EMGetFormatTable"});
