#include "controls/FontChooserForm.h"

#include <algorithm>

#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSEdit.h"
#include "controls/FSLabel.h"
#include "controls/FSListBox.h"
#include "controls/FSPanel.h"
#include "controls/SkinnedDialog.h"
#include "foundation/LangMgr.h"
#include "rtl/SysUtils.h"
#include "skin/SkinEngine.h"

VC_PUBLISH(TFontChooserForm) {}

namespace {
constexpr TColor FrameColor = static_cast<TColor>(0xDDD5D0);  // the frame of the boxes, as the file window's
constexpr TColor SampleColor = static_cast<TColor>(0xF8F6F5); // the sample stands out from the window
constexpr int Sizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 48, 56, 64, 72};
constexpr UINT WM_FONTCHOOSERSHOWN = WM_APP + 0x31B;
constexpr int MinSize = 1, MaxSize = 1638;
// The styles a font of the framework has, in the order of their bits (bold 1, italic 2).
const char* const StyleIds[] = {"INF_FontDlg_Regular", "INF_FontDlg_Bold", "INF_FontDlg_Italic",
                                "INF_FontDlg_BoldItalic"};
const char* const StyleNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};
// The named colours a font can take here, as 0x00BBGGRR.
struct TNamedColor {
    const char* Id;
    const char* Name;
    TColor Color;
};
constexpr TNamedColor NamedColors[] = {
    {"INF_FontDlg_ColorBlack", "Black", 0x000000},   {"INF_FontDlg_ColorMaroon", "Maroon", 0x000080},
    {"INF_FontDlg_ColorGreen", "Green", 0x008000},   {"INF_FontDlg_ColorOlive", "Olive", 0x008080},
    {"INF_FontDlg_ColorNavy", "Navy", 0x800000},     {"INF_FontDlg_ColorPurple", "Purple", 0x800080},
    {"INF_FontDlg_ColorTeal", "Teal", 0x808000},     {"INF_FontDlg_ColorGray", "Gray", 0x808080},
    {"INF_FontDlg_ColorSilver", "Silver", 0xC0C0C0}, {"INF_FontDlg_ColorRed", "Red", 0x0000FF},
    {"INF_FontDlg_ColorLime", "Lime", 0x00FF00},     {"INF_FontDlg_ColorYellow", "Yellow", 0x00FFFF},
    {"INF_FontDlg_ColorBlue", "Blue", 0xFF0000},     {"INF_FontDlg_ColorFuchsia", "Fuchsia", 0xFF00FF},
    {"INF_FontDlg_ColorAqua", "Aqua", 0xFFFF00},     {"INF_FontDlg_ColorWhite", "White", 0xFFFFFF},
};
// Light letters are shown on a dark sample, or white ones would vanish on the window's white.
constexpr TColor DarkSampleColor = static_cast<TColor>(0x505050);
bool IsLight(TColor c) {
    const COLORREF rgb = ColorToRGB(c);
    return (77 * (rgb & 0xFF) + 150 * ((rgb >> 8) & 0xFF) + 29 * ((rgb >> 16) & 0xFF)) >> 8 > 0xB0;
}
} // namespace

TFontChooserForm::TFontChooserForm(const TFont& Start) : TSkinForm(nullptr) {
    Build();
    Select(Start);
    OnShow = MakeEvent<&TFontChooserForm::Shown>(this);
}

TFSLabel* TFontChooserForm::AddCaption(const std::string& Text, int X, int Y) {
    auto* l = new TFSLabel(this);
    l->SetParent(this);
    l->SetTransparent(true);
    l->SetCaption(Text);
    l->SetLeft(X);
    l->SetTop(Y);
    return l;
}

void TFontChooserForm::Build() {
    SetUpSkinnedDialog(this, "FontChooserForm", GetLangStringDef("INF_FontDlg_Title", "Font"), 520, 464);

    AddCaption(GetLangStringDef("INF_FontDlg_Family", "Family"), 10, 10);
    AddCaption(GetLangStringDef("INF_FontDlg_Style", "Style"), 290, 10);
    AddCaption(GetLangStringDef("INF_FontDlg_Size", "Size"), 420, 10);
    auto list = [&](const char* Name, int X, int Y, int W, int H, int Order) {
        auto* l = new TFSListBox(this);
        l->SetName(Name);
        l->SetParent(this);
        l->SetBounds(X, Y, W, H);
        l->SetParentColor(true);
        l->SetBorderColor(FrameColor);
        l->SetTabOrder(Order);
        return l;
    };
    auto edit = [&](const char* Name, int X, int W, int Order) {
        auto* e = new TFSEdit(this);
        e->SetName(Name);
        e->SetParent(this);
        e->SetBounds(X, 30, W, 24);
        e->SetTabOrder(Order);
        return e;
    };
    edFamily = edit("edFamily", 10, 270, 0);
    edFamily->OnChange = MakeEvent<&TFontChooserForm::FamilySearchChange>(this);
    edFamily->OnKeyDown = MakeEvent<&TFontChooserForm::FamilySearchKeyDown>(this);
    lbFamilies = list("lbFamilies", 10, 60, 270, 200, 1);
    lbFamilies->OnClick = MakeEvent<&TFontChooserForm::FamiliesClick>(this);
    lbStyles = list("lbStyles", 290, 30, 120, 230, 2);
    for (int i = 0; i < 4; ++i)
        lbStyles->Items()->Add(GetLangStringDef(StyleIds[i], StyleNames[i]));
    lbStyles->OnClick = MakeEvent<&TFontChooserForm::StylesClick>(this);
    edSize = edit("edSize", 420, 90, 3);
    edSize->OnChange = MakeEvent<&TFontChooserForm::SizeChange>(this);
    edSize->OnKeyDown = MakeEvent<&TFontChooserForm::SizeKeyDown>(this);
    lbSizes = list("lbSizes", 420, 60, 90, 200, 4);
    for (int s : Sizes)
        lbSizes->Items()->Add(IntToStr(s));
    lbSizes->OnClick = MakeEvent<&TFontChooserForm::SizesClick>(this);

    AddCaption(GetLangStringDef("INF_FontDlg_Effects", "Effects"), 10, 270);
    auto check = [&](const char* Name, const std::string& Caption, int X, int Order) {
        auto* c = new TFSCheckBox(this);
        c->SetName(Name);
        c->SetParent(this);
        c->SetCaption(Caption);
        c->SetLeft(X);
        c->SetTop(294);
        c->SetTabOrder(Order);
        c->OnClick = MakeEvent<&TFontChooserForm::EffectClick>(this);
        return c;
    };
    chbStrikeOut = check("chbStrikeOut", GetLangStringDef("INF_FontDlg_Strikeout", "Strikeout"), 10, 5);
    chbUnderline = check("chbUnderline", GetLangStringDef("INF_FontDlg_Underline", "Underline"), 140, 6);
    AddCaption(GetLangStringDef("INF_FontDlg_Color", "Color"), 290, 270);
    cbColor = new TFSComboBox(this);
    cbColor->SetName("cbColor");
    cbColor->SetStyle(csOwnerDrawFixed);
    cbColor->SetParent(this);
    cbColor->SetBounds(290, 290, 220, 24);
    cbColor->SetDropDownCount(16);
    cbColor->SetTabOrder(7);
    cbColor->OnDrawItem = MakeEvent<&TFontChooserForm::ColorDrawItem>(this);
    cbColor->OnSelect = MakeEvent<&TFontChooserForm::EffectClick>(this);
    for (const TNamedColor& c : NamedColors) {
        cbColor->Items()->Add(GetLangStringDef(c.Id, c.Name));
        FColors.push_back(c.Color);
    }

    AddCaption(GetLangStringDef("INF_FontDlg_Sample", "Sample"), 10, 330);
    pnlSample = new TFSPanel(this);
    pnlSample->SetParent(this);
    pnlSample->SetBounds(10, 350, 500, 64);
    pnlSample->SetColor(SampleColor);
    lblSample = new TFSLabel(pnlSample);
    lblSample->SetParent(pnlSample);
    lblSample->SetAutoSize(false);
    lblSample->SetBounds(2, 2, 496, 60);
    lblSample->SetAlignment(taCenter);
    lblSample->SetLayout(tlCenter);
    lblSample->SetTransparent(true);
    lblSample->SetCaption(GetLangStringDef("INF_FontDlg_SampleText", "AaBbYyZz 0123"));

    auto button = [&](const char* Name, const std::string& Caption, int X, int Order) {
        return AddDialogButton(this, Name, Caption, X, 426, Order);
    };
    btnOk = button("btnOk", GetLangStringDef("INF_BtnOk", "OK"), 320, 8);
    btnOk->SetModalResult(mrOk);
    btnOk->SetDefault(true);
    btnCancel = button("btnCancel", GetLangStringDef("INF_BtnCancel", "Cancel"), 420, 9);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetCancel(true);

    FFamilies = FontFamilies();
    SetActiveControl(edFamily);
}

void TFontChooserForm::Select(const TFont& Start) {
    TFont start;
    start.Assign(const_cast<TFont*>(&Start));
    // A family the system lacks stays choosable: it is what the caller has now.
    if (std::none_of(FFamilies.begin(), FFamilies.end(),
                     [&](const std::string& n) { return WideSameText(n, start.Name()); }))
        FFamilies.insert(FFamilies.begin(), start.Name());
    FFilling = true;
    for (const std::string& n : FFamilies)
        lbFamilies->Items()->Add(n);
    for (size_t i = 0; i < FFamilies.size(); ++i)
        if (WideSameText(FFamilies[i], start.Name())) lbFamilies->SetItemIndex(static_cast<int>(i));
    ShowFamilyName();
    const TFontStyles st = start.Style();
    lbStyles->SetItemIndex((st.Contains(fsBold) ? 1 : 0) + (st.Contains(fsItalic) ? 2 : 0));
    // A size between the usual ones takes its place among them: it is what the caller has now.
    const std::string size = IntToStr(start.Size());
    if (start.Size() >= MinSize && start.Size() <= MaxSize && lbSizes->Items()->IndexOf(size) < 0) {
        int at = 0;
        while (at < lbSizes->Items()->Count() && StrToIntDef(lbSizes->Items()->Get(at), 0) < start.Size())
            ++at;
        lbSizes->Items()->Insert(at, size);
    }
    edSize->SetText(size);
    lbSizes->SetItemIndex(lbSizes->Items()->IndexOf(size));
    chbStrikeOut->SetChecked(st.Contains(fsStrikeOut));
    chbUnderline->SetChecked(st.Contains(fsUnderline));
    // A colour that is none of the named ones stays choosable: it is what the caller has now.
    const TColor color = static_cast<TColor>(ColorToRGB(start.Color()));
    auto known = std::find(FColors.begin(), FColors.end(), color);
    if (known == FColors.end()) {
        cbColor->Items()->Add(GetLangStringDef("INF_FontDlg_ColorCustom", "Custom"));
        FColors.push_back(color);
        known = FColors.end() - 1;
    }
    cbColor->SetItemIndex(static_cast<int>(known - FColors.begin()));
    FFilling = false;
    ShowSample();
}

int TFontChooserForm::ChosenSize() const {
    const int typed = StrToIntDef(Trim(edSize->GetText()), 0);
    return typed >= MinSize && typed <= MaxSize ? typed : 0;
}

void TFontChooserForm::GetChosenFont(TFont& Font) const {
    if (int i = lbFamilies->ItemIndex(); i >= 0) Font.SetName(lbFamilies->Items()->Get(i));
    if (int size = ChosenSize()) Font.SetSize(size);
    TFontStyles st = Font.Style();
    st.Exclude(fsBold);
    st.Exclude(fsItalic);
    const int k = std::max(0, lbStyles->ItemIndex());
    if (k & 1) st.Include(fsBold);
    if (k & 2) st.Include(fsItalic);
    st.Exclude(fsStrikeOut);
    st.Exclude(fsUnderline);
    if (chbStrikeOut->Checked()) st.Include(fsStrikeOut);
    if (chbUnderline->Checked()) st.Include(fsUnderline);
    Font.SetStyle(st);
    if (int i = cbColor->ItemIndex(); i >= 0 && i < static_cast<int>(FColors.size()))
        Font.SetColor(FColors[i]);
}

void TFontChooserForm::ShowSample() {
    TFont f;
    f.Assign(lblSample->Font());
    GetChosenFont(f);
    lblSample->Font()->Assign(&f);
    const bool light = IsLight(f.Color());
    lblSample->SetTransparent(!light);
    lblSample->SetColor(DarkSampleColor);
}

bool TFontChooserForm::MoveInList(TFSListBox* List, Word Key) {
    const int count = List->Items()->Count();
    if (count == 0) return false;
    const int page = std::max(1, List->Height() / std::max(1, List->ItemHeight()) - 1);
    int step = 0;
    switch (Key) {
    case VK_UP:
        step = -1;
        break;
    case VK_DOWN:
        step = 1;
        break;
    case VK_PRIOR:
        step = -page;
        break;
    case VK_NEXT:
        step = page;
        break;
    default:
        return false;
    }
    const int at = List->ItemIndex() < 0 ? (step > 0 ? -1 : count) : List->ItemIndex();
    List->SetItemIndex(std::clamp(at + step, 0, count - 1));
    return true;
}

// The first family that begins with the typed text (then the first that holds it) is chosen.
void TFontChooserForm::FamilySearchChange(TObject*) {
    if (FFilling) return;
    const std::string typed = Trim(edFamily->GetText());
    if (typed.empty()) return;
    auto pick = [&](auto Match) {
        for (size_t i = 0; i < FFamilies.size(); ++i)
            if (Match(FFamilies[i])) {
                lbFamilies->SetItemIndex(static_cast<int>(i));
                ShowSample();
                return true;
            }
        return false;
    };
    const std::string upper = WideUpperCase(typed);
    if (!pick([&](const std::string& n) { return WideUpperCase(n).rfind(upper, 0) == 0; }))
        pick([&](const std::string& n) { return WideUpperCase(n).find(upper) != std::string::npos; });
}

void TFontChooserForm::FamilySearchKeyDown(TObject*, Word& Key, TShiftState) {
    if (!MoveInList(lbFamilies, Key)) return;
    Key = 0;
    ShowFamilyName();
    edFamily->SelectAll();
    ShowSample();
}

void TFontChooserForm::FamiliesClick(TObject*) {
    ShowFamilyName();
    ShowSample();
}

// The box above the list names the family the list shows chosen; what is typed there searches.
void TFontChooserForm::ShowFamilyName() {
    const int i = lbFamilies->ItemIndex();
    if (i < 0) return;
    const bool filling = FFilling;
    FFilling = true;
    edFamily->SetText(lbFamilies->Items()->Get(i));
    FFilling = filling;
}

void TFontChooserForm::StylesClick(TObject*) {
    ShowSample();
}

void TFontChooserForm::SizeChange(TObject*) {
    if (FFilling) return;
    FFilling = true;
    lbSizes->SetItemIndex(lbSizes->Items()->IndexOf(IntToStr(ChosenSize())));
    FFilling = false;
    ShowSample();
}

void TFontChooserForm::SizeKeyDown(TObject*, Word& Key, TShiftState) {
    if (!MoveInList(lbSizes, Key)) return;
    Key = 0;
    SizesClick(lbSizes);
}

void TFontChooserForm::SizesClick(TObject*) {
    if (FFilling || lbSizes->ItemIndex() < 0) return;
    FFilling = true;
    edSize->SetText(lbSizes->Items()->Get(lbSizes->ItemIndex()));
    FFilling = false;
    ShowSample();
}

void TFontChooserForm::EffectClick(TObject*) {
    ShowSample();
}

// Each colour's swatch before its name, in the list and in the box's face.
void TFontChooserForm::ColorDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState) {
    TCanvas* c = cbColor->Canvas();
    c->FillRect(Rect);
    if (Index < 0 || Index >= static_cast<int>(FColors.size())) return;
    const TBrushStyle style = c->Brush()->Style();
    const TColor back = c->Brush()->Color();
    const int side = std::max(4, Rect.Height() - 6);
    const TRect swatch(Rect.Left + 3, Rect.Top + (Rect.Height() - side) / 2, Rect.Left + 3 + side * 2,
                       Rect.Top + (Rect.Height() - side) / 2 + side);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FColors[Index]);
    c->Pen()->SetColor(clGray);
    c->Rectangle(swatch.Left, swatch.Top, swatch.Right, swatch.Bottom);
    c->Brush()->SetColor(back);
    c->Brush()->SetStyle(bsClear);
    const std::string text = cbColor->Items()->Get(Index);
    c->TextOut(swatch.Right + 6, Rect.Top + (Rect.Height() - c->TextHeight(text)) / 2, text);
    c->Brush()->SetStyle(style);
}

// The hook runs once the window has the focus: after what showing it posted.
void TFontChooserForm::Shown(TObject*) {
    PostMessage(Handle(), WM_FONTCHOOSERSHOWN, 0, 0);
}

void TFontChooserForm::WndProc(TMessage& M) {
    if (M.Msg == WM_FONTCHOOSERSHOWN) {
        CallDialogShownHook(this);
        return;
    }
    inherited::WndProc(M);
}

TFontChoice RunSkinnedFontChooser(TFont& Font) {
    if (!SkinEngine || SkinEngine->ItemCount() == 0) return TFontChoice::Unavailable;
    TFontChooserForm f(Font);
    f.DoCreate(); // the skin takes the frame once the form is fully made
    if (f.ShowModal() != mrOk) return TFontChoice::Cancelled;
    f.GetChosenFont(Font);
    return TFontChoice::Chosen;
}
