#pragma once
// Picture classes that load, draw, reduce and save through the imaging interface, one general
// class and six that fix the saved format, plus a canvas over an imaging graphics object.
#include <vector>

#include "gdiplus/GdiPlus.h"
#include "vcl/Graphics.h"

class TGPImageAnimator;

// The shared holder of an image: the image (owned), its animator, its size, and the bytes it
// was loaded from (kept so that saving in the same format writes them unchanged).
class TGPImageData : public TSharedImage {
public:
    ~TGPImageData() override;
    GpImage* FImage = nullptr;
    TGPImageAnimator* FAnimator = nullptr; // owned by the animation thread's list
    int FHeight = 0;
    int FWidth = 0;
    std::vector<uint8_t> FSource;
    GUID FSourceFormat = ImageFormatUndefined;
};

class TGPGraphic : public TGraphic {
    VC_CLASS(TGPGraphic, TGraphic)
public:
    TGPGraphic();
    ~TGPGraphic() override;
    void Assign(TPersistent* Source) override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    bool Equals(TGraphic* Graphic) override;
    bool GetEmpty() override;
    int GetHeight() override;
    int GetWidth() override;
    void SetHeight(int Value) override;
    void SetWidth(int Value) override;
    void LoadFromFile(const std::string& FileName) override;
    void SaveToFile(const std::string& FileName) override;
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    void LoadFromClipboardFormat(uint16_t, uintptr_t, uintptr_t) override {}
    void SaveToClipboardFormat(uint16_t&, uintptr_t&, uintptr_t&) override {}
    void SetSize(int AWidth, int AHeight) override;

    GpImage* GetImage() const;
    // A new TBMPImage holding a thumbnail fitted to the box, or null.
    TGraphic* GetThumbnail(int AWidth, int AHeight);

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat Value) { FPixelFormat = Value; }
    bool Resizable() const { return FResizable; }
    void SetResizable(bool Value);
    const GUID& RawFormat() const { return FRawFormat; }
    bool Animate() const { return FAnimate; }
    void SetAnimate(bool Value);
    uint8_t JPEGQuality = 0;
    uint8_t JPEGTransform = 0;
    TNotifyEvent OnFrameChanged;
    ::InterpolationMode InterpolationMode = InterpolationModeDefault;
    bool StreamLoading = false;
    ::SmoothingMode SmoothingMode = SmoothingModeDefault;

    // The frame handler the animator calls on the interface thread.
    void FrameChanged(TObject* Sender);

protected:
    void AssignTo(TPersistent* Dest) override;
    // Saves in the given format (undefined: the class's own or the image's), to the file when
    // a name is given, else to the stream.
    void SaveAs(const GUID& Own, const std::string& FileName, TStream* Stream);
    GUID FRawFormat = ImageFormatUndefined;

private:
    void NewImageData();
    void SetImage(GpImage* Image, std::vector<uint8_t> Source);
    void ReadProperties();
    void UpdateAnimation();
    void StopAnimation();
    void MakeBlank();
    bool SaveSourceBytes(const GUID& Format, const std::string& FileName, TStream* Stream);
    void Encode(const CLSID& Encoder, const EncoderParameters* Params, const std::string& FileName,
                TStream* Stream);
    TGPImageData* FImage = nullptr;
    TPixelFormat FPixelFormat = pf32bit;
    bool FResizable = false;
    bool FAnimate = false;
    // This picture's own frame handler plays the image: pictures share image data (a copy made
    // by Assign), and only the one that started the playing stops it.
    bool FAnimating = false;
};

#define VC_GP_IMAGE_CLASS(Name)                                                                              \
    class Name : public TGPGraphic {                                                                         \
        VC_CLASS(Name, TGPGraphic)                                                                           \
    public:                                                                                                  \
        Name();                                                                                              \
        void SaveToFile(const std::string& FileName) override;                                               \
        void SaveToStream(TStream& Stream) override;                                                         \
    };
VC_GP_IMAGE_CLASS(TBMPImage)
VC_GP_IMAGE_CLASS(TICONImage)
VC_GP_IMAGE_CLASS(TJPEGImage)
VC_GP_IMAGE_CLASS(TPNGImage)
VC_GP_IMAGE_CLASS(TGIFImage)
VC_GP_IMAGE_CLASS(TTIFImage)
#undef VC_GP_IMAGE_CLASS

// A framework canvas over an imaging graphics object (not owned); its handle is the graphics
// object's context, returned by ReleaseGraphicsDC and on destruction.
class TGPCanvas : public TCanvas {
public:
    explicit TGPCanvas(GpGraphics* Graphics) : FGraphics(Graphics) {}
    ~TGPCanvas() override;
    void ReleaseGraphicsDC();
    GpGraphics* Graphics() const { return FGraphics; }

protected:
    void CreateHandle() override;

private:
    GpGraphics* FGraphics;
    HDC FDC = nullptr;
};

// Picture formats by framework pixel format and back.
TPixelFormat FrameworkPixelFormat(PixelFormat Format);
PixelFormat ImagingPixelFormat(TPixelFormat Format);

// Registers "jfif", "jpeg", "jpg", "png", "gif", "tif" and "tiff" with the picture registry;
// the start-up and shut-down sequence call these.
void RegisterPictureFormats();
void UnregisterPictureFormats();
