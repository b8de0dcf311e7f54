#pragma once
// The base class of every window: a self-drawn form bound to one skin item (frame, caption,
// caption buttons, shape, layout of named controls), built from its XML form file when there
// is one, else from its built-in form.
#include <string>

#include "skin/BaseForm.h"

class TSkinForm;
VC_DECLARE_ENUM(TControlShapeType)
VC_DECLARE_ENUM(TKeepingSizeType)

class TSkinFormShape : public TPersistent {
    VC_CLASS(TSkinFormShape, TPersistent)
public:
    explicit TSkinFormShape(TSkinForm* Form = nullptr) : FForm(Form) {}
    TControlShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TControlShapeType V);
    int Value1() const { return FValue1; }
    void SetValue1(int V);
    int Value2() const { return FValue2; }
    void SetValue2(int V);
    void Assign(TPersistent* Source) override;
    void AssignShape(const TSkinControlShape& Shape);

private:
    void Changed();
    TSkinForm* FForm;
    TControlShapeType FShapeType = fstNormal;
    int FValue1 = 0, FValue2 = 0;
};

class TExtendFrame : public TPersistent {
    VC_CLASS(TExtendFrame, TPersistent)
public:
    explicit TExtendFrame(TSkinForm* Form = nullptr) : FForm(Form) {}
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    void SetLeft(int V) { Set(FLeft, V); }
    void SetTop(int V) { Set(FTop, V); }
    void SetRight(int V) { Set(FRight, V); }
    void SetBottom(int V) { Set(FBottom, V); }
    void Assign(TPersistent* Source) override;
    void AssignMargins(const TBorderMargins& M);
    void Clear();
    bool AnyMinusOne() const { return FLeft == -1 || FTop == -1 || FRight == -1 || FBottom == -1; }
    bool AnyNonZero() const { return FLeft || FTop || FRight || FBottom; }

private:
    void Set(int& Field, int V);
    TSkinForm* FForm;
    int FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
};

class TSkinForm : public TBaseForm {
    VC_CLASS(TSkinForm, TBaseForm)
public:
    explicit TSkinForm(TComponent* AOwner);
    ~TSkinForm() override;

    // Reads the form from its XML form files (the program folder, then its "xforms" folder),
    // else from the built-in form. A broken form file, or one that cannot make a usable window, is
    // logged and the built-in form used.
    void ReadForm();
    void InitInheritedComponent() override { ReadForm(); }
    // Drops what a form file made and reads the built-in form instead.
    void UseBuiltInForm();
    std::string UnusableReason();
    const std::string& FormFileName() const { return FFormFileName; }

    const std::string& SkinName() const { return FSkinName; }
    void SetSkinName(const std::string& Name);
    bool SetSkinItem(const std::string& Name, bool MustExist);
    TSkinItem* SkinItem() const { return FItem; }
    TSkinFormShape* FormShape() const { return const_cast<TSkinFormShape*>(&FFormShape); }
    TExtendFrame* ExtendFrame() const { return const_cast<TExtendFrame*>(&FExtendFrame); }
    bool FullSkin() const;
    void SetFullSkin(bool V);
    bool HasSkinnedClient() const;
    TRect GetSkinClientRect(bool WindowRelative);
    TNotifyEvent OnLoadSkin;

    void UpdateFormRegion(TRepaint Repaint) override;
    HRGN GetFormRegion() override;
    void WndProc(TMessage& M) override;
    void LoadSkin() override;
    void RedrawFormPublic() { RedrawForm(); }
    // While the form is read a name also reads the skin file of that name, before any item is
    // looked up.
    void SetName(const std::string& NewName) override;

    // The client size setters of the published properties: while the form is read they only
    // keep the value, applied once every other property is read.
    void SetClientWidthProp(int Value);
    void SetClientHeightProp(int Value);

protected:
    void Loaded() override;
    void PaintSkin(HDC DC) override;
    void UpdateCaptionButtons() override;
    // The skinned band of the client area, then the form's own painting.
    void PaintWindow(HDC DC) override;

private:
    // The caption buttons as published objects, stored as their table says.
    template <TCaptionButton TBaseForm::*Button> TCaptionButton* ButtonOf() const {
        return const_cast<TCaptionButton*>(&(this->*Button));
    }
    template <TCaptionButton TBaseForm::*Button> bool ButtonStored() const {
        const TCaptionButton& b = this->*Button;
        return b.HintStored() || !b.SkinName().empty();
    }
    void ApplySkinItem(TSkinItem* Item);
    void PaintSkinnedClient(HDC DC);
    void EraseSkinnedClient(TMessage& M);
    void SkinChanged(TObject* Sender, int Phase);
    TSkinItemState* FrameState();
    bool FrameFullSkinStored() const { return FFullSkin; }
    bool SkinNameStored() const { return FSkinName != "SkinForm"; }
    bool WindowSizeStored() const { return KeepingSize == kstWindow; }
    bool ClientSizeStored() const { return !WindowSizeStored(); }
    // The band of the client area the skin paints, after an activation change.
    void RedrawSkinnedClient();

    std::string FSkinName = "SkinForm";
    TSkinItem* FItem = nullptr;
    bool FSkinLoaded = false, FFullSkin = false, FRegionSet = false, FUpdatingRegion = false;
    TSkinFormShape FFormShape{this};
    TExtendFrame FExtendFrame{this};
    std::string FFormFileName;
    int FPendingClientWidth = 0, FPendingClientHeight = 0; // 0: none
};

// Reads the built-in form of a class (foundation/BuiltInForms.h) into Instance; false when
// there is none. The form-stream loader the program registers.
bool LoadBuiltInForm(TComponent* Instance, const TClassInfo* Class);
