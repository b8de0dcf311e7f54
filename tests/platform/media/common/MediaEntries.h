#pragma once
// The C entries of our media libraries as the tests call them (linked directly).
#include "media/ffcommon/Dib.h"
#include "media/ffcommon/VideoProcessor.h"

#include <cstdint>

extern "C" {
int32_t QZDecMgrInit();
const uint32_t* QZGetMediaInfo(const char* fileName, int32_t streamIndex);
void QZFreeMediaInfo(const uint32_t* record);
uint32_t QVDCreate(const char* fileName, int32_t streamIndex, uint32_t* info, const uint32_t* params);
uint32_t QADCreate(const char* fileName, int32_t streamIndex, uint32_t* info, const uint32_t* params);
void QVDDestroy(uint32_t h);
void QADDestroy(uint32_t h);
const uint32_t* QVDGetVideoInfo(uint32_t h);
const uint32_t* QADGetAudioInfo(uint32_t h);
int32_t QVDGetNextFrame(uint32_t h, int32_t bitCount, media::ff::TBitmapInfoHeader* header, const uint8_t** bits,
                        double* seconds);
uint32_t QADGetNextSamples(uint32_t h, const uint8_t** data, double* seconds);
uint32_t QZCreateDVDDecoder(const char*, const uint32_t*, const uint32_t*, uint32_t*);
}
