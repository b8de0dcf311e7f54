#pragma once
// The table of live drawing objects and the stock objects.
#include "GdiTypes.h"

// Adds a new object to the table and returns it.
template <typename T> T* GdiRegister(T* obj);
void GdiRegisterObject(TGdiObject* obj);
bool GdiIsLive(const TGdiObject* obj);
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
template <typename T> T* GdiCast(TGdiObject* obj, uint32_t type) {
    return obj && GdiIsLive(obj) && obj->FType == type ? static_cast<T*>(obj) : nullptr;
}

BOOL DeleteObject(HGDIOBJ obj);
uint32_t GetObjectType(HGDIOBJ obj);
HGDIOBJ GetStockObject(int index);
