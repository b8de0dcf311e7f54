#include "controls/QZMsgBox.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>

#include "controls/FSButton.h"
#include "controls/FSLabel.h"
#include "controls/FSListBox.h"
#include "controls/FSSkinImage.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/MathUtils.h"
#include "rtl/SysUtils.h"
#include "win/UserControls.h"

VC_PUBLISH(TMsgBoxForm) {
    P.Field("lblInfo", &TMsgBoxForm::lblInfo);
    P.Field("imgbase", &TMsgBoxForm::imgbase);
    P.Field("btnYes", &TMsgBoxForm::btnYes);
    P.Field("btnNo", &TMsgBoxForm::btnNo);
    P.Field("btnOk", &TMsgBoxForm::btnOk);
    P.Field("btnCancel", &TMsgBoxForm::btnCancel);
    P.Field("lbFileList", &TMsgBoxForm::lbFileList);
    P.Method<&TMsgBoxForm::FormCreate>("FormCreate");
    P.Method<&TMsgBoxForm::SkinFormShow>("SkinFormShow");
    P.Method<&TMsgBoxForm::SkinFormCloseQuery>("SkinFormCloseQuery");
}

namespace {
TMsgBoxForm* GCurrentBox = nullptr;

// Built-in layout.
constexpr int DefaultFormWidth = 364, DefaultFormHeight = 146;
constexpr int DefaultBottomOffset = 30, DefaultListBottomOffset = 52, DefaultSpace = 4;
constexpr int FileListFormHeight = 390, WidestForm = 700;

struct TXmlDocFree {
    void operator()(xmlDoc* D) const { xmlFreeDoc(D); }
};

const xmlNode* Child(const xmlNode* Node, const char* Name) {
    for (const xmlNode* c = Node ? Node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && SameText(reinterpret_cast<const char*>(c->name), Name)) return c;
    return nullptr;
}

// An attribute as an integer; absent or not a number leaves Value alone.
bool IntAttr(const xmlNode* Node, const char* Name, int& Value) {
    xmlChar* v = xmlGetProp(Node, reinterpret_cast<const xmlChar*>(Name));
    if (!v) return false;
    int32_t n = 0;
    bool ok = TryStrToInt(Trim(reinterpret_cast<const char*>(v)), n);
    xmlFree(v);
    if (ok) Value = n;
    return ok;
}

// The first left edge of a row of N buttons of width B, centred in W.
int RowLeft(int W, int B, int N, int Space) {
    return static_cast<int>(Round(W / 2.0 - (B * N + (N - 1) * Space) / 2.0));
}
} // namespace

TConfigRead ReadMsgBoxConfig(const std::string& FileName, TMsgBoxLayout& L, bool& HasFontColor,
                             TColor& FontColor) {
    HasFontColor = false;
    if (!WideFileExists(FileName)) return TConfigRead::Missing;
    std::unique_ptr<xmlDoc, TXmlDocFree> doc(
        xmlReadFile(FileName.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) return TConfigRead::Malformed;
    const xmlNode* form = Child(root, "MessageForm");
    if (!form) return TConfigRead::Read;
    if (const xmlNode* font = Child(form, "Font")) {
        int color = 0;
        if (IntAttr(font, "Color", color)) {
            FontColor = static_cast<TColor>(color);
            HasFontColor = true;
        }
    }
    if (const xmlNode* item = Child(form, "Item")) {
        struct {
            const char* Name;
            int* Field;
        } fields[] = {{"FormWidth", &L.FormWidth}, {"FormHeight", &L.FormHeight},
                      {"BtnWidth", &L.BtnWidth},   {"BtnHeight", &L.BtnHeight},
                      {"BtnSpace", &L.BtnSpace},   {"BtnBottomOffset", &L.BtnBottomOffset},
                      {"ListWidth", &L.ListWidth}, {"ListHeight", &L.ListHeight},
                      {"ListTop", &L.ListTop},     {"ListBottomOffset", &L.ListBottomOffset},
                      {"IconWidth", &L.IconWidth}, {"IconHeight", &L.IconHeight},
                      {"IconTop", &L.IconTop},     {"IconLeft", &L.IconLeft},
                      {"InfoWidth", &L.InfoWidth}, {"InfoHeight", &L.InfoHeight},
                      {"InfoTop", &L.InfoTop},     {"InfoLeft", &L.InfoLeft}};
        for (auto& f : fields)
            IntAttr(item, f.Name, *f.Field);
    }
    return TConfigRead::Read;
}

TMsgBoxForm::TMsgBoxForm(const std::string& Caption, const std::string& Text, TMsgBoxStyle Style,
                         TStrings* Files)
    : TSkinForm(nullptr), FText(Text), FCaption(Caption), FFiles(Files), FStyle(Style) {}

void TMsgBoxForm::InitInheritedComponent() {
    ReadForm();
    if (!HasAllComponents()) {
        WriteLog("Form file " + FormFileName() + " not used: it lacks a component of the message box");
        ClearComponents();
        UseBuiltInForm();
    }
    // What a box starts with, whatever its form says: the style shows the buttons it needs.
    ShowAnimate = false;
    for (TControl* c :
         {static_cast<TControl*>(btnYes), static_cast<TControl*>(btnNo), static_cast<TControl*>(btnOk),
          static_cast<TControl*>(btnCancel), static_cast<TControl*>(lbFileList)})
        c->SetVisible(false);
    imgbase->SetVisible(true);
}

bool TMsgBoxForm::HasAllComponents() const {
    return lblInfo && imgbase && btnYes && btnNo && btnOk && btnCancel && lbFileList;
}

void TMsgBoxForm::ClearComponents() {
    lblInfo = nullptr;
    imgbase = nullptr;
    btnYes = btnNo = btnOk = btnCancel = nullptr;
    lbFileList = nullptr;
}

void TMsgBoxForm::FormCreate(TObject*) {
    // Translation ends with WM_LANGUAGECHANGED, which sets the texts too; they are set here as
    // well for a framework that delivers no message and for a program without a language.
    TranslateForm(this);
    SetTexts();
    ApplyLayout();
}

void TMsgBoxForm::SetTexts() {
    lblInfo->SetCaption(FText);
    std::string title = FCaption.empty() ? GetLangString("Info_Title") : FCaption;
    if (!title.empty()) SetCaption(title);
    struct {
        TFSButton* Button;
        const char* Id;
    } texts[] = {
        {btnOk, "INF_BtnOk"}, {btnYes, "INF_BtnYes"}, {btnNo, "INF_BtnNo"}, {btnCancel, "INF_BtnCancel"}};
    for (auto& t : texts) {
        std::string s = GetLangString(t.Id);
        if (!s.empty()) t.Button->SetCaption(s);
    }
}

void TMsgBoxForm::ApplyLayout() {
    SetWidth(DefaultFormWidth);
    SetHeight(DefaultFormHeight);
    lblInfo->SetBounds(60, 30, 300, 38);
    imgbase->SetBounds(20, 20, 32, 32);
    btnOk->SetBounds(128, 91, 80, 25);
    btnYes->SetBounds(86, 91, 80, 25);
    btnNo->SetBounds(172, 91, 80, 25);
    btnCancel->SetBounds(216, 91, 80, 25);
    int bottom = DefaultBottomOffset;

    bool hasColor = false;
    TColor color = 0;
    TMsgBoxLayout& L = FLayout;
    std::string config = GetAppFileNameW("Config.xml");
    if (ReadMsgBoxConfig(config, L, hasColor, color) == TConfigRead::Malformed) {
        WriteLog(config + " is not readable XML: the message box keeps its built-in layout");
        L = TMsgBoxLayout();
    }
    if (hasColor) lblInfo->Font()->SetColor(color);
    auto apply = [](int Value, auto Set) {
        if (Value > 0) Set(Value);
    };
    apply(L.FormWidth, [&](int v) { SetWidth(v); });
    apply(L.FormHeight, [&](int v) { SetHeight(v); });
    for (TFSButton* b : {btnOk, btnYes, btnNo, btnCancel}) {
        apply(L.BtnWidth, [&](int v) { b->SetWidth(v); });
        apply(L.BtnHeight, [&](int v) { b->SetHeight(v); });
    }
    apply(L.BtnBottomOffset, [&](int v) { bottom = v; });
    apply(L.ListWidth, [&](int v) { lbFileList->SetWidth(v); });
    apply(L.ListHeight, [&](int v) { lbFileList->SetHeight(v); });
    apply(L.ListTop, [&](int v) { lbFileList->SetTop(v); });
    apply(L.IconWidth, [&](int v) { imgbase->SetWidth(v); });
    apply(L.IconHeight, [&](int v) { imgbase->SetHeight(v); });
    apply(L.IconTop, [&](int v) { imgbase->SetTop(v); });
    apply(L.IconLeft, [&](int v) { imgbase->SetLeft(v); });
    apply(L.InfoWidth, [&](int v) { lblInfo->SetWidth(v); });
    apply(L.InfoHeight, [&](int v) { lblInfo->SetHeight(v); });
    apply(L.InfoTop, [&](int v) { lblInfo->SetTop(v); });
    apply(L.InfoLeft, [&](int v) { lblInfo->SetLeft(v); });

    for (TFSButton* b : {btnOk, btnYes, btnNo, btnCancel})
        b->SetTop(Height() - bottom - btnOk->Height());

    const std::string& caption = lblInfo->Caption();
    size_t lf = caption.find('\n');
    if (lf != std::string::npos) {
        imgbase->SetTop(lblInfo->Top() + 2);
        // Characters, not bytes: a line of accented or CJK letters is no wider for its UTF-8.
        int w = static_cast<int>(Utf8ToUtf16(std::string_view(caption).substr(0, lf)).size()) * 5 + 10;
        if (lblInfo->Left() + w > Width()) {
            int width = lblInfo->Left() + w + 6;
            if (width > WidestForm) {
                width = WidestForm;
                w = WidestForm - lblInfo->Left() - 6;
            }
            SetWidth(width);
            lblInfo->SetWidth(w + 1);
        }
        lblInfo->SetHeight(lblInfo->Height() * 2);
        // Doubling fits two lines; more lines make room for themselves instead of being cut.
        int lines = static_cast<int>(std::count(caption.begin(), caption.end(), '\n')) + 1;
        int needed = lines * std::max(1, -lblInfo->Font()->Height() + 4);
        if (needed > lblInfo->Height()) {
            int extra = needed - lblInfo->Height();
            lblInfo->SetHeight(needed);
            SetHeight(Height() + extra);
            for (TFSButton* b : {btnOk, btnYes, btnNo, btnCancel})
                b->SetTop(b->Top() + extra);
        }
    }
    if (FStyle == 8) {
        LayoutFileList(bottom);
    } else {
        FitTextAboveButtons();
        PlaceButtons();
    }
    KeepButtonsInside();
    // OK alone is also the box's cancel: Esc closes it, as it closes the platform's boxes.
    btnOk->SetCancel(btnOk->Visible() && !btnYes->Visible() && !btnNo->Visible() && !btnCancel->Visible());
}

// The counts above know only the line breaks; a paragraph wraps at the label's width into as
// many lines as its words and its language take. The text is measured as the label draws it,
// and the button row moves below all of it.
void TMsgBoxForm::FitTextAboveButtons() {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, lblInfo->Font()->GetHandle());
    TRect r(0, 0, lblInfo->Width(), 0);
    DrawText(dc, lblInfo->Caption().empty() ? std::string(" ") : lblInfo->Caption(), &r,
             DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    constexpr int Gap = 12;
    const int shift = lblInfo->Top() + r.Height() + Gap - btnOk->Top();
    if (shift > 0) {
        SetHeight(Height() + shift);
        for (TFSButton* b : {btnOk, btnYes, btnNo, btnCancel})
            b->SetTop(b->Top() + shift);
    }
    // The label's box ends above the buttons too, and still holds all its text.
    const int room = btnOk->Top() - Gap - lblInfo->Top();
    lblInfo->SetHeight(std::max(static_cast<int>(r.Height()), std::min(lblInfo->Height(), room)));
}

// The offsets above count the frame as 33 pixels high; a skin with a taller caption would cut
// the buttons off, so the form grows until they show whole.
void TMsgBoxForm::KeepButtonsInside() {
    int lowest = 0;
    for (TControl* c :
         {static_cast<TControl*>(btnOk), static_cast<TControl*>(btnYes), static_cast<TControl*>(btnNo),
          static_cast<TControl*>(btnCancel), static_cast<TControl*>(lbFileList)})
        if (c->Visible()) lowest = std::max(lowest, c->Top() + c->Height());
    constexpr int Margin = 4;
    if (lowest + Margin > ClientHeight()) SetClientHeight(lowest + Margin);
}

void TMsgBoxForm::PlaceButtons() {
    int space = FLayout.BtnSpace < 1 ? DefaultSpace : FLayout.BtnSpace;
    auto row = [&](std::initializer_list<TFSButton*> Buttons) {
        int b = btnOk->Width();
        int left = RowLeft(ClientWidth(), b, static_cast<int>(Buttons.size()), space);
        for (TFSButton* button : Buttons) {
            button->SetLeft(left);
            button->SetVisible(true);
            left += b + space;
        }
    };
    switch (FStyle) {
    case 0:
    case 7:
    case 64:
        row({btnOk});
        imgbase->SetSkinName("IconInfo");
        break;
    case 6:
        row({btnOk});
        imgbase->SetSkinName("IconError");
        break;
    case 9:
        row({btnOk});
        imgbase->SetSkinName("IconWarning");
        break;
    case 1:
        row({btnOk, btnCancel});
        imgbase->SetSkinName("IconQuest");
        break;
    case 2:
        row({btnYes, btnNo, btnCancel});
        imgbase->SetSkinName("IconQuest");
        break;
    case 3:
        row({btnYes, btnNo});
        imgbase->SetSkinName("IconQuest");
        break;
    default:
        break;
    }
}

void TMsgBoxForm::LayoutFileList(int BottomOffset) {
    lbFileList->SetVisible(true);
    btnOk->SetVisible(true);
    imgbase->SetVisible(false);
    SetHeight(FileListFormHeight);
    if (lbFileList->Height() > 0)
        SetClientHeight(lbFileList->Top() + lbFileList->Height() +
                        (FLayout.ListBottomOffset > 0 ? FLayout.ListBottomOffset : DefaultListBottomOffset));
    lblInfo->SetLeft(18);
    lblInfo->SetTop(18);
    lbFileList->SetTop(FLayout.ListTop > 0 ? FLayout.ListTop : 50);
    lbFileList->SetHeight(FLayout.ListHeight > 0 ? FLayout.ListHeight : 270);
    lbFileList->SetWidth(FLayout.ListWidth > 0 ? FLayout.ListWidth : 330);
    btnOk->SetLeft(RowLeft(Width(), btnOk->Width(), 1, 0));
    lbFileList->SetLeft(RowLeft(ClientWidth(), lbFileList->Width(), 1, 0));
    btnOk->SetTop(Height() - (FLayout.BtnBottomOffset > 0 ? FLayout.BtnBottomOffset : DefaultBottomOffset) -
                  btnOk->Height());
    lbFileList->SetStyle(lbOwnerDrawVariable);
    lbFileList->OnDrawItem = MakeEvent<&TMsgBoxForm::FileListDrawItem>(this);
}

constexpr int FileLinePad = 3, FileTextLeft = 6, FileTextRight = 4;
// Breaks at spaces, and inside a name too long for a line at a character, so it shows whole.
constexpr UINT FileTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_LEFT;

// The text of line Index as drawn from the top left of Within: the rectangle it takes. Every
// row is measured and drawn at one width, so each shows the lines it was measured for.
TRect TMsgBoxForm::FileLineRect(int Index, TRect Within) {
    TRect r(Within.Left + FileTextLeft, Within.Top + FileLinePad, Within.Left + FileTextLeft + FFileTextWidth,
            Within.Top + FileLinePad);
    if (Index < 0 || Index >= lbFileList->Items()->Count()) return r;
    // Measured in the list's font on a context of our own: rows are measured outside painting.
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return r;
    HGDIOBJ old = SelectObject(dc, lbFileList->Font()->GetHandle());
    RECT calc = r;
    DrawText(dc, lbFileList->Items()->Get(Index), &calc, DT_CALCRECT | FileTextFormat);
    SelectObject(dc, old);
    DeleteDC(dc);
    r.Bottom = calc.Bottom;
    return r;
}

void TMsgBoxForm::FileListMeasureItem(TWinControl*, int Index, int& Height) {
    const TRect r = FileLineRect(Index, TRect(0, 0, 0, 0));
    Height = std::clamp(static_cast<int>(r.Height()) + 2 * FileLinePad, 1, 255);
}

void TMsgBoxForm::FileListDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas* c = lbFileList->Canvas();
    const bool selected = State.Contains(odSelected);
    c->Brush()->SetColor(selected ? clHighlight : lbFileList->Color());
    c->FillRect(Rect);
    if (Index < 0 || Index >= lbFileList->Items()->Count()) return;
    TRect r = FileLineRect(Index, Rect);
    r.Bottom = Rect.Bottom;
    c->Font()->Assign(lbFileList->Font());
    c->Font()->SetColor(selected ? clHighlightText : clWindowText);
    c->Brush()->SetStyle(bsClear);
    RECT draw = r;
    DrawText(c->GetHandle(), lbFileList->Items()->Get(Index), &draw, FileTextFormat);
    if (State.Contains(odFocused)) DrawFocusRect(c->GetHandle(), &Rect);
}

void TMsgBoxForm::SkinFormShow(TObject*) {
    KeepButtonsInside(); // the skinned frame is known once the window exists
    if (!FFiles) return;
    // The width beside the vertical scroll bar that a long list shows, whether it shows or not.
    const int border = (lbFileList->Width() - lbFileList->ClientWidth()) / 2;
    FFileTextWidth = std::max(40, lbFileList->Width() - 2 * border - GetSystemMetrics(SM_CXVSCROLL) -
                                      FileTextLeft - FileTextRight);
    for (int i = 0; i < FFiles->Count(); ++i)
        lbFileList->Items()->Add(FFiles->Get(i));
    // Each row as tall as its wrapped line, set once the list has its width.
    if (lbFileList->Style() == lbOwnerDrawVariable)
        for (int i = 0; i < lbFileList->Items()->Count(); ++i) {
            int height = 0;
            FileListMeasureItem(lbFileList, i, height);
            SendMessage(lbFileList->Handle(), LB_SETITEMHEIGHT, i, MAKELPARAM(height, 0));
        }
}

void TMsgBoxForm::SkinFormCloseQuery(TObject*, bool& CanClose) {
    CanClose = true;
}

void TMsgBoxForm::WndProc(TMessage& M) {
    TSkinForm::WndProc(M);
    if (M.Msg == WM_LANGUAGECHANGED) SetTexts();
}

TMsgBoxForm* CurrentMsgBox() {
    return GCurrentBox;
}

TMsgBoxForm* CreateMsgBox(const std::string& Caption, const std::string& Text, TMsgBoxStyle Style,
                          TStrings* Files) {
    RegisterControlForms();
    // The program registers the same reader at start; a program of controls alone needs it too.
    RegisterFormLoader(&LoadBuiltInForm);
    std::unique_ptr<TMsgBoxForm> box(new TMsgBoxForm(Caption, Text, Style, Style == 8 ? Files : nullptr));
    box->InitInheritedComponent();
    box->DoCreate();
    return box.release();
}

int RunMsgBox(TMsgBoxForm* Box) {
    std::unique_ptr<TMsgBoxForm> box(Box);
    if (GCurrentBox) return -1;
    GCurrentBox = box.get();
    // Cleared however the modal loop ends, so one failure does not silence every later box.
    struct TClear {
        ~TClear() { GCurrentBox = nullptr; }
    } clear;
    int result = box->ShowModal();
    box.reset();
    return result;
}

int ShowMsgBox(const std::string& Caption, const std::string& Text, TMsgBoxStyle Style) {
    if (GCurrentBox) return -1;
    return RunMsgBox(CreateMsgBox(Caption, Text, Style));
}

int ShowMsgBoxText(const std::string& Text, TMsgBoxStyle Style) {
    return ShowMsgBox("", Text, Style);
}

int ShowMsgBoxFiles(const std::string& Caption, const std::string& Text, TStrings* Files) {
    if (GCurrentBox) return -1;
    return RunMsgBox(CreateMsgBox(Caption, Text, 8, Files));
}
