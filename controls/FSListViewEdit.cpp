// In-place editing of any column of the skinned list view.
#include "controls/FSListView.h"

#include "rtl/ScopeGuard.h"
#include "win/UserControls.h"

namespace {
constexpr const char* EditorProp = "FSListViewEditor";
constexpr size_t MaxEditText = 4096;
} // namespace

bool TFSCustomListView::IsEditing() {
    if (!HandleAllocated()) return false;
    HWND ed = reinterpret_cast<HWND>(SendMessage(Handle(), LVM_GETEDITCONTROL, 0, 0));
    return ed && IsWindowVisible(ed);
}

bool TFSCustomListView::CanEdit(TFSListItem* Item) {
    bool allow = true;
    if (OnEditing) OnEditing(this, Item, allow);
    return allow;
}

bool TFSCustomListView::EditSubItem(TFSListItem* Item, int Column, const std::string& Text) {
    if (!HandleAllocated() || !Item || Column < 0) return false;
    int index = Item->GetIndex();
    if (index < 0) return false;
    EndSubItemEdit(false);
    FEditRow = Item;
    FEditColumn = Column;
    SetFocus();
    FEditText = Text;
    if (FEditText.empty()) {
        if (Column == 0)
            FEditText = Item->Caption();
        else if (Column - 1 < Item->SubItems()->Count())
            FEditText = Item->SubItems()->Get(Column - 1);
    }
    return SendMessage(Handle(), LVM_EDITLABEL, index, 0) != 0;
}

void TFSCustomListView::BeginEditNotify(int Index) {
    NMLVDISPINFO di{};
    di.hdr.hwndFrom = Handle();
    di.hdr.idFrom = 1;
    di.hdr.code = LVN_BEGINLABELEDIT;
    di.item.iItem = Index;
    di.item.iSubItem = FEditColumn;
    Perform(CN_NOTIFY, 1, reinterpret_cast<LPARAM>(&di));
}

void TFSCustomListView::EndSubItemEdit(bool Accept) {
    if (FEditIndex < 0) {
        FEditRow = nullptr;
        return;
    }
    std::string text;
    if (Accept && FEditor) {
        text.resize(MaxEditText);
        text.resize(static_cast<size_t>(std::max(0, GetWindowText(FEditor, text.data(), MaxEditText))));
    }
    NMLVDISPINFO di{};
    di.hdr.hwndFrom = Handle();
    di.hdr.idFrom = 1;
    di.hdr.code = LVN_ENDLABELEDIT;
    di.item.iItem = FEditIndex;
    di.item.iSubItem = FEditColumn;
    di.item.pszText = Accept && FEditor ? text.data() : nullptr;
    if (FOwnEditor || !Accept)
        Perform(CN_NOTIFY, 1, reinterpret_cast<LPARAM>(&di));
    else
        SendMessage(Handle(), LVM_EDITLABEL, static_cast<WPARAM>(-1), 0);
}

void TFSCustomListView::Edit(int Index, int Column, const std::string& Text) {
    std::string s = Text;
    TFSListItem* row = FEditRow && FEditRow->GetIndex() == Index ? FEditRow : RowOfIndex(Index);
    if (OnEdited) OnEdited(this, row, s);
    if (!row) return;
    if (Column == 0) {
        row->SetCaption(s);
        return;
    }
    while (row->SubItems()->Count() < Column)
        row->SubItems()->Add("");
    row->SubItems()->Put(Column - 1, s);
}

void TFSCustomListView::ReleaseEditor() {
    if (!FEditor) return;
    if (FEditorPrevProc) SetWindowLongPtr(FEditor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FEditorPrevProc));
    RemoveProp(FEditor, EditorProp);
    // The owner's editor stays the owner's: it is hidden, not destroyed; the keys come back here.
    if (FOwnEditor) {
        const bool hadFocus = GetFocus() == FEditor;
        ShowWindow(FEditor, SW_HIDE);
        if (hadFocus) ::SetFocus(Handle());
    }
    FEditor = nullptr;
    FEditorPrevProc = nullptr;
    FOwnEditor = false;
}

// Handles the label-edit messages and notifications; true when the message was used.
bool TFSCustomListView::LabelEditNotify(TMessage& M) {
    if (M.Msg == LVM_EDITLABEL) {
        int index = static_cast<int>(M.WParam);
        if (index == -1) {
            EndSubItemEdit(false);
            return false;
        }
        HWND ed = OnGetEditControl ? OnGetEditControl(this) : nullptr;
        if (!ed) return false; // the native edit box edits column 0
        FOwnEditor = true;
        FEditor = ed;
        SetWindowLongPtr(ed, GWLP_ID, 1);
        SetWindowText(ed, FEditText.c_str());
        M.Result = reinterpret_cast<LRESULT>(ed);
        BeginEditNotify(index);
        return true;
    }
    auto* di = reinterpret_cast<NMLVDISPINFO*>(M.LParam);
    if (di->hdr.code == LVN_BEGINLABELEDIT) {
        TFSListItem* row =
            FEditRow && FEditRow->GetIndex() == di->item.iItem ? FEditRow : RowOfIndex(di->item.iItem);
        if (!CanEdit(row)) {
            M.Result = 1;
            if (FOwnEditor) ReleaseEditor();
            FEditRow = nullptr;
            return true;
        }
        FEditRow = row;
        FEditIndex = di->item.iItem;
        if (!FEditor) FEditor = reinterpret_cast<HWND>(SendMessage(Handle(), LVM_GETEDITCONTROL, 0, 0));
        if (FEditor && GetWindowLongPtr(FEditor, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&EditorProc)) {
            SetProp(FEditor, EditorProp, reinterpret_cast<HANDLE>(this));
            FEditorPrevProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(FEditor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorProc)));
        }
        if (FOwnEditor) {
            ShowWindow(FEditor, SW_SHOW);
            ::SetFocus(FEditor);
            SetWindowPos(FEditor, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        M.Result = 0;
        return true;
    }
    if (di->hdr.code == LVN_ENDLABELEDIT) {
        ScopeGuard reset([&] {
            FEditIndex = -1;
            FEditColumn = 0;
            FEditRow = nullptr;
            ReleaseEditor();
            Invalidate();
        });
        if (di->item.pszText && di->item.iItem != -1) Edit(di->item.iItem, FEditColumn, di->item.pszText);
        M.Result = 0; // the view stores the text itself
        return true;
    }
    return false;
}

LRESULT TFSCustomListView::EditorProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* view = reinterpret_cast<TFSCustomListView*>(GetProp(Wnd, EditorProp));
    if (!view) return DefWindowProc(Wnd, Msg, WParam, LParam);
    return view->EditorMessage(Msg, WParam, LParam);
}

LRESULT TFSCustomListView::EditorMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    HWND ed = FEditor;
    WNDPROC prev = FEditorPrevProc;
    switch (Msg) {
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Esc on an edit left as it began ends it and goes on to the form: the dialog's Cancel
        // closes it as the user asked, the edit having nothing to take back.
        if (FOwnEditor && WParam == VK_ESCAPE && !SendMessage(ed, EM_GETMODIFY, 0, 0)) {
            EndSubItemEdit(false);
            break;
        }
        // Enter, and Esc taking a change back, end the edit and go no further: not to the form's
        // default button, not to its key preview.
        if (FOwnEditor && (WParam == VK_RETURN || WParam == VK_ESCAPE)) {
            if (WParam == VK_ESCAPE) SetWindowText(ed, FEditText.c_str()); // the old text stays
            EndSubItemEdit(WParam == VK_RETURN);
            return 1;
        }
        [[fallthrough]];
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
        // The editor's keys pass the view's key events first (its owner filters what a name may
        // hold); a key an event takes goes no further.
        if (Msg != CN_KEYDOWN && Msg != CN_SYSKEYDOWN && FEditIndex >= 0) {
            if (Msg == WM_CHAR) {
                auto ch = static_cast<char32_t>(WParam);
                KeyPress(ch);
                if (ch == 0) return 0;
                WParam = ch;
            } else {
                Word key = static_cast<Word>(WParam);
                if (Msg == WM_KEYUP || Msg == WM_SYSKEYUP)
                    KeyUp(key, KeyDataToShiftState(LParam));
                else
                    KeyDown(key, KeyDataToShiftState(LParam));
                if (key == 0) return 0;
                WParam = key;
            }
        }
        break;
    case WM_KILLFOCUS:
        if (FOwnEditor && reinterpret_cast<HWND>(WParam) != ed) {
            LRESULT r = CallWindowProc(prev, ed, Msg, WParam, LParam);
            EndSubItemEdit(false);
            return r;
        }
        break;
    case WM_WINDOWPOSCHANGING: {
        LRESULT r = CallWindowProc(prev, ed, Msg, WParam, LParam);
        auto* wp = reinterpret_cast<WINDOWPOS*>(LParam);
        if (wp && FEditRow && FEditIndex >= 0) {
            TRect cell = FEditColumn == 0 ? FEditRow->DisplayRect(LVIR_LABEL)
                                          : SubItemRect(FEditIndex, FEditColumn, LVIR_LABEL);
            wp->x = cell.Left + 3;
            wp->y = cell.Top;
            if (FOwnEditor || FEditColumn != 0) wp->cx = std::max(wp->cx, cell.Width() - 4);
            wp->cy = std::max(wp->cy, cell.Height());
            wp->flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
        }
        return r;
    }
    default:
        break;
    }
    return CallWindowProc(prev, ed, Msg, WParam, LParam);
}
