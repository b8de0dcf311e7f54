#pragma once
// Small component classes that publish one property of every kind, for the object model tests.
#include <string>
#include <vector>

#include "rtl/Classes.h"

enum TTestAlign { taNone, taTop, taClient };
VC_DECLARE_ENUM(TTestAlign)
enum TTestFontStyle { tfsBold, tfsItalic, tfsUnderline };
VC_DECLARE_ENUM(TTestFontStyle)
using TTestFontStyles = TSet<TTestFontStyle>;

// An integer type with names, as colours have.
const TTypeInfo* TestColorType();
inline constexpr int32_t tclRed = 0x0000FF;
inline constexpr int32_t tclBtnFace = -16777201;
void RegisterTestColors();

class TTestFont : public TPersistent {
    VC_CLASS(TTestFont, TPersistent)
public:
    void Assign(TPersistent* Source) override;
    std::string FName = "Sans";
    int32_t FSize = 8;
    TTestFontStyles FStyle;
};

class TTestItem : public TCollectionItem {
    VC_CLASS(TTestItem, TCollectionItem)
public:
    explicit TTestItem(TCollection* Collection) : TCollectionItem(Collection) {}
    std::string DisplayName() const override {
        return FCaption.empty() ? TCollectionItem::DisplayName() : FCaption;
    }
    void Assign(TPersistent* Source) override;
    std::string FCaption;
    int32_t FWidth = 50;
};

class TTestControl : public TComponent {
    VC_CLASS(TTestControl, TComponent)
public:
    explicit TTestControl(TComponent* AOwner);
    ~TTestControl() override;

    void SetBuddy(TTestControl* Value);
    void SetFont(TTestFont* Value) { FFont->Assign(Value); }
    void SetItems(TStringList* Value) { FItems->Assign(Value); }
    int32_t GetItemCount() const { return FItems->Count(); }
    bool IsHintStored() const { return FHint != "default"; }
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Loaded() override;
    void DefineProperties(TFiler* Filer) override;

    int32_t FLeft = 0;
    int32_t FColor = tclBtnFace;
    bool FVisible = true;
    TTestAlign FAlign = taNone;
    char FAccel = 0;
    double FRatio = 0;
    float FScale = 0;
    double FPrice = 0;
    TDateTime FStamp = 0;
    std::string FCaption;
    std::string FHint = "default";
    std::string FSecret;
    int64_t FBig = 0;
    TTestFont* FFont;
    TTestControl* FBuddy = nullptr;
    TNotifyEvent FOnClick;
    TOwnedCollection* FColumns;
    TStringList* FItems;
    std::string FData; // stored as binary data of its own
    std::vector<std::string>* LoadedLog = nullptr;
    static std::vector<std::string>* SharedLog;

private:
    void ReadDataBin(TStream* S);
    void WriteDataBin(TStream* S);
};

// A control that adds a property to the inherited ones.
class TTestButton : public TTestControl {
    VC_CLASS(TTestButton, TTestControl)
public:
    explicit TTestButton(TComponent* AOwner) : TTestControl(AOwner) {}
    bool FDefault = false;
};

// Owns a sub-component that streams as part of it ("Inner.Left").
class TTestCombo : public TTestControl {
    VC_CLASS(TTestCombo, TTestControl)
public:
    explicit TTestCombo(TComponent* AOwner);
    TTestControl* FInner;
};

// Never registered: found through the form's published field.
class TTestLabel : public TTestControl {
    VC_CLASS(TTestLabel, TTestControl)
public:
    explicit TTestLabel(TComponent* AOwner) : TTestControl(AOwner) {}
};

// A root that writes its owned components as children and publishes handlers.
class TTestForm : public TComponent {
    VC_CLASS(TTestForm, TComponent)
public:
    explicit TTestForm(TComponent* AOwner) : TComponent(AOwner) {}
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, int32_t Order) override {
        ChildOrders.push_back({Child->Name(), Order});
    }
    std::vector<std::pair<std::string, int32_t>> ChildOrders;
    void Loaded() override;
    void ButtonClick(TObject* Sender);
    void OtherClick(TObject* Sender);
    void WrongShape(int) {}

    TTestButton* Button1 = nullptr;
    TTestControl* Panel = nullptr;
    TTestLabel* Label1 = nullptr;
    int Clicks = 0;
    TObject* LastSender = nullptr;
};

void RegisterTestClasses();
