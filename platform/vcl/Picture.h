#pragma once
#include "vcl/Graphic.h"

// A picture of whichever kind was loaded, chosen by file extension.
class TPicture : public TPersistent {
    VC_CLASS(TPicture, TPersistent)
public:
    TPicture() = default;
    ~TPicture() override;
    void Assign(TPersistent* Source) override;
    TGraphic* Graphic() const { return FGraphic; }
    void SetGraphic(TGraphic* g); // copies through Assign
    // Loads by extension through the registered classes; EInvalidGraphic "Unknown picture file
    // extension (.%s)" for an extension nobody registered.
    void LoadFromFile(const std::string& fileName);
    // Loads the embedded resource of that name, its kind chosen by the resource's extension.
    void LoadFromResourceName(HINSTANCE Instance, const std::string& Name);
    void SaveToFile(const std::string& fileName);
    int Width() { return FGraphic ? FGraphic->Width() : 0; }
    int Height() { return FGraphic ? FGraphic->Height() : 0; }
    void Changed(TObject* sender);
    TNotifyEvent OnChange;
    // The graphic's progress, passed on.
    TProgressEvent OnProgress;
    void Progress(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow, const TRect& R,
                  const std::string& Msg);

    static void RegisterFileFormat(const std::string& ext, const std::string& description,
                                   TGraphicCreator creator);
    static void UnregisterGraphicClass(TGraphicCreator creator);
    // The creator registered for an extension (without the dot), or null.
    static TGraphicCreator FileFormatFor(const std::string& ext);

private:
    void NewGraphic(TGraphic* g);
    TGraphic* FGraphic = nullptr;
};
