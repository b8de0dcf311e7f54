#pragma once
#include "vcl/GraphicsTypes.h"

class TCanvas;

// How far a picture is in a long operation (loading, decoding), reported through OnProgress.
enum TProgressStage { psStarting, psRunning, psEnding };
using TProgressEvent = TEvent<void(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                                   const TRect& R, const std::string& Msg)>;

// A picture of any kind.
class TGraphic : public TPersistent {
    VC_CLASS(TGraphic, TPersistent)
public:
    TGraphic() = default;
    virtual bool Equals(TGraphic* graphic);
    virtual bool GetEmpty() = 0;
    virtual int GetHeight() = 0;
    virtual int GetWidth() = 0;
    virtual void SetHeight(int v) = 0;
    virtual void SetWidth(int v) = 0;
    virtual void SetSize(int w, int h) {
        SetWidth(w);
        SetHeight(h);
    }
    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName);
    virtual void LoadFromStream(TStream& stream) = 0;
    // Loads the program's embedded resource of that name (EResNotFound when there is none).
    void LoadFromResourceName(HINSTANCE Instance, const std::string& Name);
    virtual void SaveToStream(TStream& stream) = 0;
    virtual void LoadFromClipboardFormat(uint16_t, uintptr_t, uintptr_t) {}
    virtual void SaveToClipboardFormat(uint16_t&, uintptr_t&, uintptr_t&) {}
    // The persistent form: 32-bit byte count and the saved picture.
    virtual void ReadData(TStream& stream);
    virtual void WriteData(TStream& stream);
    virtual bool GetTransparent() { return FTransparent; }
    virtual void SetTransparent(bool v);
    bool Empty() { return GetEmpty(); }
    int Width() { return GetWidth(); }
    int Height() { return GetHeight(); }
    bool Modified = false;
    TNotifyEvent OnChange;
    TProgressEvent OnProgress;
    // The picture's palette; none for the true-colour pictures of this platform.
    virtual HPALETTE GetPalette() { return nullptr; }
    virtual void Progress(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                          const TRect& R, const std::string& Msg) {
        if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
    }

    // Draws the picture into the rectangle of the canvas (TCanvas::StretchDraw calls it).
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
    virtual void Changed(TObject* sender);

protected:
    bool FTransparent = false;
};

using TGraphicCreator = TGraphic* (*)();
template <class T> TGraphic* CreateGraphicOf() {
    return new T();
}

// A reference-counted holder of a picture's data shared by copies.
class TSharedImage {
public:
    virtual ~TSharedImage() = default;
    void Reference() { ++FRefCount; }
    void Release() {
        if (--FRefCount <= 0) delete this;
    }
    int RefCount() const { return FRefCount; }

protected:
    virtual void FreeHandle() {}

private:
    int FRefCount = 0;
};
