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

extern "C" {
uint32_t PCCreateVideoProcessor(uint32_t source, const media::ff::TVideoSizeRecord* size, double frameRate);
void PCDestroyVideoProcessor(uint32_t h);
uint32_t PCCreateAudioProcessor(uint32_t source, int32_t sampleRate, int32_t channels, int32_t bits, int32_t keepSync);
void PCDestroyAudioProcessor(uint32_t h);
int32_t PCSetCropRectEx(uint32_t h, const int32_t* rect, int32_t mode);
int32_t PCSetVideoBrightness(uint32_t h, int32_t v);
int32_t PCSetRotation(uint32_t h, int32_t degrees, int32_t reserved);
int32_t PCSetFlipFlag(uint32_t h, uint32_t flags);
int32_t PCSetUserWatermarkImage(uint32_t h, const void* bitmapInfo, const void* bits, int32_t opacity, const float* rect);
int32_t PCSetVolum(uint32_t h, int32_t volume);
int32_t PCSaveSnapshot(uint32_t h, const char* fileName, int32_t format, int32_t flag);
const uint32_t* PCGetVideoInfo(uint32_t h);

uint32_t QECreate(uint32_t video, uint32_t audio);
void QEDestroy(uint32_t h);
int32_t QESetOutputFile(uint32_t h, const char* fileName);
int32_t QESetEncodeParam(uint32_t h, const uint32_t* record);
int32_t QEStart(uint32_t h);
int32_t QEPause(uint32_t h);
int32_t QEStop(uint32_t h);
int32_t QEWait(uint32_t h);
int32_t QEGetState(uint32_t h, int32_t* position);
uint64_t QEGetEstimateDiskSpaceEx(const uint32_t* record, double seconds);

uint32_t EMCreateManager();
void EMDestroyManager(uint32_t h);
const void* EMGetFormatTable();
}

extern "C" {
int32_t PCSetSubPicEx(uint32_t h, const void* record, int32_t opacity);
int32_t PCSetUserSubPicture(uint32_t h, const void* record, int32_t opacity);
}
