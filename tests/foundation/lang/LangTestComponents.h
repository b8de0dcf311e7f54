#pragma once
// Plain components standing in for forms and controls: a form, a control that holds other
// controls, a collection, a string list and a font; each logs the messages it receives.
#include <string>
#include <vector>

#include "rtl/Classes.h"

const TTypeInfo* LtColorType();
inline constexpr int32_t ltclRed = 0x0000FF;
inline constexpr int32_t ltclBtnFace = static_cast<int32_t>(0xFF00000F);

enum TLtFontStyle { ltfsBold, ltfsItalic, ltfsUnderline };
VC_DECLARE_ENUM(TLtFontStyle)
using TLtFontStyles = TSet<TLtFontStyle>;

class TLtFont : public TPersistent {
    VC_CLASS(TLtFont, TPersistent)
public:
    std::string FName = "Sans";
    int32_t FSize = 8;
    int32_t FCharset = 1;
    TLtFontStyles FStyle;
};

class TLtColumn : public TCollectionItem {
    VC_CLASS(TLtColumn, TCollectionItem)
public:
    explicit TLtColumn(TCollection* C) : TCollectionItem(C) {}
    std::string FCaption;
    int32_t FWidth = 50;
};

struct TLtMessage {
    std::string Target;
    uint32_t Msg;
};

class TLtControl : public TComponent {
    VC_CLASS(TLtControl, TComponent)
public:
    explicit TLtControl(TComponent* AOwner);
    ~TLtControl() override;
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override { return FParent; }
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetFont(TLtFont* V) { FFont->Assign(V); }
    void SetItems(TStringList* V) { FItems->Assign(V); }
    void ReadState(TReader* Reader) override;
    void Loaded() override;
    void DefineProperties(TFiler* Filer) override;
    void ReadBlob(TStream* S);
    void WriteBlob(TStream* S);
    std::string FBlob; // stored as raw bytes of its own

    // What the control answers.
    virtual intptr_t Perform(uint32_t Msg, uintptr_t WParam, intptr_t LParam);

    int32_t FLeft = 0;
    int32_t FColor = ltclBtnFace;
    std::string FCaption;
    std::string FHint;
    int64_t FBig = 0;
    double FRatio = 0;
    float FScale = 0;
    bool FVisible = true;
    TLtFont* FFont;
    TStringList* FItems;
    TOwnedCollection* FColumns;
    TLtControl* FBuddy = nullptr;
    TNotifyEvent FOnClick;
    TComponent* FParent = nullptr;
    std::vector<TComponent*> FControls;
    bool FScrolling = false;                // a frame or scroll box
    bool FHandlesLanguage = false;          // answers WM_LANGUAGECHANGED
    TObject* FSkipTranslation = nullptr;    // answers WM_TRANSLATECONTROL for this object
    TComponent* FTranslateItself = nullptr; // translates this one itself when asked
};

class TLtForm : public TLtControl {
    VC_CLASS(TLtForm, TLtControl)
public:
    explicit TLtForm(TComponent* AOwner);
    bool HasParent() const override { return false; }
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void ButtonClick(TObject* Sender);
    TLtControl* btnOK = nullptr;
};

// Names of the components told Loaded, in order.
std::vector<std::string>& LtLoaded();
// Every message delivered through the seam, in order.
std::vector<TLtMessage>& LtMessages();
// Fills the translation hooks with the stand-ins; forms is the screen's list.
void InstallLtHooks(std::vector<TComponent*>* Forms);
void RegisterLtClasses();
