// Notifications of child windows come back to their control as CN_ messages, and a control can
// make its window one of a registered class that handles what the control leaves.
#include <vector>

#include "VclFixture.h"
#include "vcl/CommCtrl.h"

namespace {
std::vector<UINT>* GSystemLog = nullptr;

// A "system" class that answers one message itself and notes its creation and end.
LRESULT CALLBACK_SystemProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (GSystemLog && (Msg == WM_NCCREATE || Msg == WM_CREATE || Msg == WM_NCDESTROY || Msg == WM_USER + 7))
        GSystemLog->push_back(Msg);
    if (Msg == WM_USER + 7) return 42;
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

class TWrapped : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::vector<UINT> Reflected;

protected:
    void CreateParams(TCreateParams& Params) override {
        TWinControl::CreateParams(Params);
        CreateSubClass(Params, "TestSystemClass");
    }
    void WndProc(TMessage& M) override {
        if (M.Msg == CN_NOTIFY || M.Msg == CN_COMMAND || M.Msg == CN_DRAWITEM || M.Msg == CN_MEASUREITEM) {
            Reflected.push_back(M.Msg);
            if (M.Msg == CN_MEASUREITEM) reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam)->itemHeight = 19;
            M.Result = 5;
            return;
        }
        TWinControl::WndProc(M);
    }
};

void RegisterSystemClass() {
    WNDCLASS wc;
    if (GetClassInfo(nullptr, "TestSystemClass", &wc)) return;
    wc = WNDCLASS{};
    wc.style = CS_DBLCLKS | CS_HREDRAW;
    wc.lpfnWndProc = CALLBACK_SystemProc;
    wc.lpszClassName = "TestSystemClass";
    RegisterClass(&wc);
}
} // namespace

TEST_F(VclTest, SubclassedWindowPassesWhatTheControlLeavesToTheClass) {
    RegisterSystemClass();
    std::vector<UINT> log;
    GSystemLog = &log;
    auto* form = new TForm(Application);
    auto* c = new TWrapped(form);
    c->SetParent(form);
    HWND h = c->Handle();
    EXPECT_EQ(SendMessage(h, WM_USER + 7, 0, 0), 42) << "a message the control leaves reaches the class";
    char name[64] = {};
    GetClassName(h, name, sizeof name);
    EXPECT_STRNE(name, "TestSystemClass") << "the window is of the control's own class";
    delete form;
    GSystemLog = nullptr;
    EXPECT_EQ(log, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_USER + 7, WM_NCDESTROY}))
        << "the class sees its window made and its last message";
}

TEST_F(VclTest, SubclassOfAnUnknownClassFails) {
    struct TBad : TWinControl {
        using TWinControl::TWinControl;
        void CreateParams(TCreateParams& P) override {
            TWinControl::CreateParams(P);
            CreateSubClass(P, "NoSuchClass");
        }
    };
    auto* form = new TForm(Application);
    auto* c = new TBad(form);
    c->SetParent(form);
    EXPECT_THROW(c->HandleNeeded(), EOutOfResources);
    delete form;
}

TEST_F(VclTest, ChildNotificationsAreReflectedAsControlNotifications) {
    RegisterSystemClass();
    auto* form = new TForm(Application);
    auto* c = new TWrapped(form);
    c->SetParent(form);
    HWND parent = form->Handle(), child = c->Handle();
    SetWindowLong(child, GWL_ID, 77);

    NMHDR nm;
    nm.hwndFrom = child;
    nm.code = NM_CLICK;
    EXPECT_EQ(SendMessage(parent, WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&nm)), 5);
    EXPECT_EQ(SendMessage(parent, WM_COMMAND, MAKEWPARAM(77, 1), reinterpret_cast<LPARAM>(child)), 5);
    DRAWITEMSTRUCT di;
    di.CtlType = ODT_LISTBOX;
    di.hwndItem = child;
    EXPECT_EQ(SendMessage(parent, WM_DRAWITEM, 77, reinterpret_cast<LPARAM>(&di)), 5);
    MEASUREITEMSTRUCT mi;
    mi.CtlType = ODT_LISTBOX;
    mi.CtlID = 77;
    EXPECT_EQ(SendMessage(parent, WM_MEASUREITEM, 77, reinterpret_cast<LPARAM>(&mi)), 5);
    EXPECT_EQ(mi.itemHeight, 19u);
    EXPECT_EQ(c->Reflected, (std::vector<UINT>{CN_NOTIFY, CN_COMMAND, CN_DRAWITEM, CN_MEASUREITEM}));

    // A menu's record, an unknown sender and a command without a window are not reflected.
    mi.CtlType = ODT_MENU;
    SendMessage(parent, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
    nm.hwndFrom = nullptr;
    SendMessage(parent, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    SendMessage(parent, WM_NOTIFY, 0, 0);
    SendMessage(parent, WM_COMMAND, 5, 0);
    EXPECT_EQ(c->Reflected.size(), 4u);
    delete form;
}
