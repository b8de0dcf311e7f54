#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "Codecs.h"

namespace {
struct TJpegError {
    jpeg_error_mgr Mgr;
    jmp_buf Jump;
};
void OnError(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<TJpegError*>(cinfo->err)->Jump, 1);
}
void OnMessage(j_common_ptr, int) {}
} // namespace

GpImage* DecodeJpeg(const uint8_t* data, size_t size) {
    jpeg_decompress_struct cinfo;
    TJpegError err;
    cinfo.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = OnError;
    err.Mgr.emit_message = OnMessage;
    GpImage* volatile out = nullptr;
    std::vector<uint8_t> row;
    if (setjmp(err.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (out) GdipDisposeImage(out);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    // The library's own buffers (a progressive file keeps every coefficient) share the limit.
    cinfo.mem->max_memory_to_use = static_cast<long>(kMaxImageBytes / 2);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // Every 8 x 8 block costs at least a bit: one byte covers at most 512 pixels.
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !SizeOk(cinfo.image_width, cinfo.image_height) ||
        !FileCanHold(size, int64_t(cinfo.image_width) * cinfo.image_height, 1024)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    out = NewGpImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                     PixelFormat24bppRGB);
    if (!out) longjmp(err.Jump, 1);
    TGpFrame& f = out->Frames[0];
    row.resize(static_cast<size_t>(f.W) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        int y = static_cast<int>(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) longjmp(err.Jump, 1);
        ARGB* dst = &f.Argb[static_cast<size_t>(y) * f.W];
        for (int x = 0; x < f.W; ++x) {
            const uint8_t* p = &row[4 * x];
            if (cmyk) { // stored inverted by the usual writers
                int k = p[3];
                dst[x] = MakeARGB(255, p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
            } else {
                dst[x] = MakeARGB(255, p[2], p[1], p[0]);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    out->RawFormat = ImageFormatJPEG;
    out->Flags = (grey   ? ImageFlagsColorSpaceGRAY
                  : cmyk ? ImageFlagsColorSpaceCMYK
                         : ImageFlagsColorSpaceYCBCR) |
                 ImageFlagsHasRealPixelSize | ImageFlagsReadOnly;
    if (cinfo.density_unit == 1 || cinfo.density_unit == 2) {
        double k = cinfo.density_unit == 2 ? 2.54 : 1.0;
        if (cinfo.X_density && cinfo.Y_density) {
            out->DpiX = cinfo.X_density * k;
            out->DpiY = cinfo.Y_density * k;
            out->Flags |= ImageFlagsHasRealDPI;
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return out;
}

bool EncodeJpeg(const GpImage* img, int quality, std::vector<uint8_t>& out) {
    const TGpFrame& f = img->Cur();
    jpeg_compress_struct cinfo;
    TJpegError err;
    cinfo.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = OnError;
    err.Mgr.emit_message = OnMessage;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&cinfo);
        free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(f.W);
    cinfo.image_height = static_cast<JDIMENSION>(f.H);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 0, 100), TRUE);
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(img->DpiX + 0.5);
    cinfo.Y_density = static_cast<UINT16>(img->DpiY + 0.5);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(
            const_cast<ARGB*>(&f.Argb[static_cast<size_t>(cinfo.next_scanline) * f.W]))};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return true;
}
