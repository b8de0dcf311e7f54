// The font and colour dialogs.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/DialogsInternal.h"
#include "vcl/StdCtrls.h"

std::vector<std::string> FontFamilies() {
    std::vector<std::string> out;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = (pat && os) ? FcFontList(nullptr, pat, os) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
            out.emplace_back(reinterpret_cast<const char*>(family));
    }
    if (set) FcFontSetDestroy(set);
    if (os) FcObjectSetDestroy(os);
    if (pat) FcPatternDestroy(pat);
    std::sort(out.begin(), out.end(),
              [](const std::string& a, const std::string& b) { return WideCompareText(a, b) < 0; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const std::string& a, const std::string& b) { return WideSameText(a, b); }),
              out.end());
    return out;
}

VC_PUBLISH(TFontDialog) {}
VC_PUBLISH(TColorDialog) {}

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

namespace {
TFontChooser GFontChooser = nullptr;
}

void SetFontChooser(TFontChooser Chooser) {
    GFontChooser = Chooser;
}

// The program's own window when it has one; else the family list, size edit and style list
// below. The chosen values go into Font.
bool TFontDialog::Execute() {
    if (GFontChooser) {
        const TFontChoice choice = GFontChooser(FFont);
        if (choice != TFontChoice::Unavailable) {
            if (OnClose) OnClose(this);
            return choice == TFontChoice::Chosen;
        }
    }
    TDialogForm f(nullptr);
    f.SetCaption("Font");
    f.SetBounds(0, 0, 420, 330);
    auto* families = new TListBox(&f);
    families->SetParent(&f);
    families->SetBounds(10, 10, 250, 260);
    std::vector<std::string> names = FontFamilies();
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& n) { return WideSameText(n, FFont.Name()); }))
        names.insert(names.begin(), FFont.Name());
    for (const std::string& n : names)
        families->Items()->Add(n);
    families->SetItemIndex(std::max(0, families->Items()->IndexOf(FFont.Name())));
    auto* size = new TEdit(&f);
    size->SetParent(&f);
    size->SetBounds(270, 10, 140, 0);
    size->SetText(std::to_string(FFont.Size()));
    auto* style = new TComboBox(&f);
    style->SetStyle(csDropDownList);
    style->SetParent(&f);
    style->SetBounds(270, 44, 140, 24);
    for (const char* s : {"Regular", "Bold", "Italic", "Bold Italic"})
        style->Items()->Add(s);
    TFontStyles st = FFont.Style();
    style->SetItemIndex((st.Contains(fsBold) ? 1 : 0) + (st.Contains(fsItalic) ? 2 : 0));
    auto* ok = f.AddButton("OK", mrOk, 240, 280);
    ok->SetDefault(true);
    f.AddButton("Cancel", mrCancel, 330, 280)->SetCancel(true);
    f.Run(families);
    if (OnShow) OnShow(this);
    bool confirmed = f.ShowModal() == mrOk;
    if (confirmed) {
        if (int i = families->ItemIndex(); i >= 0) FFont.SetName(families->Items()->Get(i));
        int pt = StrToIntDef(Trim(size->GetText()), FFont.Size());
        if (pt >= 1 && pt <= 1638) FFont.SetSize(pt);
        int k = style->ItemIndex();
        TFontStyles ns = FFont.Style();
        ns.Exclude(fsBold);
        ns.Exclude(fsItalic);
        if (k == 1 || k == 3) ns.Include(fsBold);
        if (k == 2 || k == 3) ns.Include(fsItalic);
        FFont.SetStyle(ns);
    }
    if (OnClose) OnClose(this);
    return confirmed;
}

// A palette of basic colours plus red, green and blue edits; the edits win when changed.
bool TColorDialog::Execute() {
    static const COLORREF basic[] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
        RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    TDialogForm f(nullptr);
    f.SetCaption("Colour");
    f.SetBounds(0, 0, 330, 300);
    auto* list = new TListBox(&f);
    list->SetParent(&f);
    list->SetBounds(10, 10, 150, 240);
    static const char* names[] = {"Black",  "Maroon", "Green", "Olive",  "Navy", "Purple",  "Teal", "Gray",
                                  "Silver", "Red",    "Lime",  "Yellow", "Blue", "Fuchsia", "Aqua", "White"};
    for (const char* n : names)
        list->Items()->Add(n);
    COLORREF rgb = ColorToRGB(Color);
    int at = -1;
    for (int i = 0; i < 16; ++i)
        if (basic[i] == rgb) at = i;
    list->SetItemIndex(at);
    TEdit* parts[3];
    const int values[3] = {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
    for (int i = 0; i < 3; ++i) {
        parts[i] = new TEdit(&f);
        parts[i]->SetParent(&f);
        parts[i]->SetBounds(170, 10 + i * 34, 60, 0);
        parts[i]->SetText(std::to_string(values[i]));
        parts[i]->SetModified(false);
    }
    auto* ok = f.AddButton("OK", mrOk, 150, 250);
    ok->SetDefault(true);
    f.AddButton("Cancel", mrCancel, 240, 250)->SetCancel(true);
    f.Run(list);
    if (OnShow) OnShow(this);
    bool confirmed = f.ShowModal() == mrOk;
    if (confirmed) {
        if (parts[0]->Modified() || parts[1]->Modified() || parts[2]->Modified()) {
            int c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = std::clamp(StrToIntDef(Trim(parts[i]->GetText()), values[i]), 0, 255);
            Color = static_cast<TColor>(RGB(c[0], c[1], c[2]));
        } else if (int i = list->ItemIndex(); i >= 0 && i < 16) {
            Color = static_cast<TColor>(basic[i]);
        }
    }
    if (OnClose) OnClose(this);
    return confirmed;
}
