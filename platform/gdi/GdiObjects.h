#pragma once
// The table of live drawing objects and the stock objects.
#include "GdiTypes.h"

// Adds a new object to the table and returns it.
template <typename T> T* GdiRegister(T* obj);
void GdiRegisterObject(TGdiObject* obj);
bool GdiIsLive(const void* obj);
bool GdiIsLiveDC(const TGdiDC* dc);
void GdiRegisterDC(TGdiDC* dc);
void GdiUnregisterDC(TGdiDC* dc);
// Selection bookkeeping: an object deleted while selected is freed when released.
void GdiSelectRef(TGdiObject* obj);
void GdiSelectRelease(TGdiObject* obj);

template <typename T> T* GdiRegister(T* obj) {
    GdiRegisterObject(obj);
    return obj;
}
// A live object of the wanted type, or null.
// Handles are the objects' addresses: every object derives from TGdiObject alone, first.
inline TGdiObject* GdiObjectOf(const void* h) {
    return static_cast<TGdiObject*>(const_cast<void*>(h));
}
template <typename T> T* GdiCast(const void* h, uint32_t type) {
    TGdiObject* obj = GdiObjectOf(h);
    return obj && GdiIsLive(obj) && obj->FType == type ? static_cast<T*>(obj) : nullptr;
}

BOOL DeleteObject(HGDIOBJ obj);
uint32_t GetObjectType(HGDIOBJ obj);
HGDIOBJ GetStockObject(int index);

struct TGdiPen : TGdiObject {
    TGdiPen() : TGdiObject(OBJ_PEN) {}
    LOGPEN FLog;
};

struct TGdiBrush : TGdiObject {
    TGdiBrush() : TGdiObject(OBJ_BRUSH) {}
    LOGBRUSH FLog;
    HBITMAP FPattern = nullptr; // owned copy for pattern brushes
    ~TGdiBrush() override;
};

struct TGdiFont : TGdiObject {
    TGdiFont() : TGdiObject(OBJ_FONT) {}
    ~TGdiFont() override;
    LOGFONT FLog;
    void* FDescription = nullptr; // the text engine's font description, made on first use
};

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* log);
HPEN ExtCreatePen(uint32_t style, uint32_t width, const LOGBRUSH* brush, uint32_t styleCount,
                  const uint32_t* styles);
HBRUSH CreateSolidBrush(COLORREF color);
inline TGdiBrush* BrushOf(HBRUSH h) {
    return static_cast<TGdiBrush*>(GdiObjectOf(h));
}
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* log);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HFONT CreateFontIndirect(const LOGFONT* log);
inline HFONT CreateFontIndirectW(const LOGFONT* log) {
    return CreateFontIndirect(log);
}
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, uint32_t italic,
                 uint32_t underline, uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision,
                 uint32_t clipPrecision, uint32_t quality, uint32_t pitchAndFamily, const char* face);
// Bytes written; the size needed when out is null; 0 on failure.
int GetObject(HGDIOBJ obj, int size, void* out);
inline int GetObjectW(HGDIOBJ obj, int size, void* out) {
    return GetObject(obj, size, out);
}

// System colours for edges and frame controls: the window layer's GetSysColor once the start-up
// installs it, a built-in table before that.
COLORREF GdiSysColor(int index);
HBRUSH GdiSysColorBrush(int index);
using TSysColorProvider = COLORREF (*)(int index);
void SetGdiSysColorProvider(TSysColorProvider provider);
