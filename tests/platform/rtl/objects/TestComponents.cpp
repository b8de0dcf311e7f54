#include "TestComponents.h"

VC_DEFINE_ENUM(TTestAlign, "taNone", "taTop", "taClient")
VC_DEFINE_ENUM(TTestFontStyle, "tfsBold", "tfsItalic", "tfsUnderline")

std::vector<std::string>* TTestControl::SharedLog = nullptr;

const TTypeInfo* TestColorType() {
    static const TTypeInfo t = MakeIntegerType("TTestColor");
    return &t;
}

void RegisterTestColors() {
    static const TIdentMapEntry map[] = {{tclRed, "tclRed"}, {tclBtnFace, "tclBtnFace"}};
    static bool done = false;
    if (done) return;
    done = true;
    RegisterIntegerConsts(TestColorType(), map, 2);
}

VC_PUBLISH(TTestFont) {
    P.Prop("Name", &TTestFont::FName, &TTestFont::FName);
    P.Prop("Size", &TTestFont::FSize, &TTestFont::FSize).Default(8);
    P.Prop("Style", &TTestFont::FStyle, &TTestFont::FStyle).Default(0);
}

void TTestFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TTestFont*>(Source)) {
        FName = f->FName;
        FSize = f->FSize;
        FStyle = f->FStyle;
        return;
    }
    TPersistent::Assign(Source);
}

VC_PUBLISH(TTestItem) {
    P.Prop("Caption", &TTestItem::FCaption, &TTestItem::FCaption);
    P.Prop("Width", &TTestItem::FWidth, &TTestItem::FWidth).Default(50);
}

void TTestItem::Assign(TPersistent* Source) {
    if (auto* i = dynamic_cast<TTestItem*>(Source)) {
        FCaption = i->FCaption;
        FWidth = i->FWidth;
        return;
    }
    TCollectionItem::Assign(Source);
}

VC_PUBLISH(TTestControl) {
    P.Prop("Left", &TTestControl::FLeft, &TTestControl::FLeft);
    P.Prop("Color", &TTestControl::FColor, &TTestControl::FColor).Type(TestColorType()).Default(tclBtnFace);
    P.Prop("Visible", &TTestControl::FVisible, &TTestControl::FVisible).Default(1);
    P.Prop("Align", &TTestControl::FAlign, &TTestControl::FAlign).Default(taNone);
    P.Prop("Accel", &TTestControl::FAccel, &TTestControl::FAccel).Default(0);
    P.Prop("Ratio", &TTestControl::FRatio, &TTestControl::FRatio);
    P.Prop("Scale", &TTestControl::FScale, &TTestControl::FScale);
    P.Prop("Price", &TTestControl::FPrice, &TTestControl::FPrice).Type(CurrencyTypeInfo());
    P.Prop("Stamp", &TTestControl::FStamp, &TTestControl::FStamp).Type(DateTimeTypeInfo());
    P.Prop("Caption", &TTestControl::FCaption, &TTestControl::FCaption);
    P.Prop("Hint", &TTestControl::FHint, &TTestControl::FHint).Stored(&TTestControl::IsHintStored);
    P.Prop("Secret", &TTestControl::FSecret, &TTestControl::FSecret).Stored(false);
    P.Prop("Big", &TTestControl::FBig, &TTestControl::FBig);
    P.Prop("Font", &TTestControl::FFont, &TTestControl::SetFont);
    P.Prop("Buddy", &TTestControl::FBuddy, &TTestControl::SetBuddy);
    P.Prop("OnClick", &TTestControl::FOnClick, &TTestControl::FOnClick);
    P.Prop("Columns", &TTestControl::FColumns);
    P.Prop("Items", &TTestControl::FItems, &TTestControl::SetItems);
    P.Prop("ItemCount", &TTestControl::GetItemCount);
}

TTestControl::TTestControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(new TTestFont),
      FColumns(new TOwnedCollection(this, TTestItem::StaticClassInfo())), FItems(new TStringList) {}

TTestControl::~TTestControl() {
    delete FItems;
    delete FColumns;
    delete FFont;
}

void TTestControl::SetBuddy(TTestControl* Value) {
    if (FBuddy == Value) return;
    if (FBuddy) FBuddy->RemoveFreeNotification(this);
    FBuddy = Value;
    if (FBuddy) FBuddy->FreeNotification(this);
}

void TTestControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
}

void TTestControl::Loaded() {
    TComponent::Loaded();
    if (SharedLog) SharedLog->push_back(Name());
}

void TTestControl::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    Filer->DefineBinaryProperty("Data", MakeEvent<&TTestControl::ReadDataBin>(this),
                                MakeEvent<&TTestControl::WriteDataBin>(this), !FData.empty());
}

void TTestControl::ReadDataBin(TStream* S) {
    FData.assign(static_cast<size_t>(S->Size()), '\0');
    S->ReadBuffer(FData.data(), static_cast<int32_t>(FData.size()));
}

void TTestControl::WriteDataBin(TStream* S) {
    S->WriteBuffer(FData.data(), static_cast<int32_t>(FData.size()));
}

VC_PUBLISH(TTestButton) {
    P.Prop("Default", &TTestButton::FDefault, &TTestButton::FDefault).Default(0);
}

VC_PUBLISH(TTestLabel) {}

VC_PUBLISH(TTestCombo) {
    P.Prop("Inner", &TTestCombo::FInner);
}

TTestCombo::TTestCombo(TComponent* AOwner) : TTestControl(AOwner), FInner(new TTestControl(this)) {
    FInner->SetName("Inner");
    FInner->SetSubComponent(true);
}

VC_PUBLISH(TTestForm) {
    P.Method<&TTestForm::ButtonClick>("ButtonClick");
    P.Method<&TTestForm::OtherClick>("OtherClick");
    P.Method<&TTestForm::WrongShape>("WrongShape");
    P.Field("Button1", &TTestForm::Button1);
    P.Field("Panel", &TTestForm::Panel);
    P.Field("Label1", &TTestForm::Label1);
}

void TTestForm::GetChildren(const TGetChildProc& Proc, TComponent*) {
    for (int32_t i = 0; i < ComponentCount(); ++i)
        Proc(Components(i));
}

void TTestForm::Loaded() {
    TComponent::Loaded();
    if (TTestControl::SharedLog) TTestControl::SharedLog->push_back(Name());
}

void TTestForm::ButtonClick(TObject* Sender) {
    ++Clicks;
    LastSender = Sender;
}

void TTestForm::OtherClick(TObject*) {
    Clicks += 100;
}

void RegisterTestClasses() {
    RegisterTestColors();
    RegisterClasses({TTestControl::StaticClassInfo(), TTestButton::StaticClassInfo(),
                     TTestForm::StaticClassInfo(), TTestCombo::StaticClassInfo()});
}
