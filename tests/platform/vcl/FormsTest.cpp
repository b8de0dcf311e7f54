#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "VclFixture.h"
#include "tests/common/EventWait.h"
#include "rtl/Threads.h"
#include "vcl/ActnList.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/Panels.h"
#include "vcl/StdCtrls.h"
#include "vcl/Themes.h"

namespace {
// A focusable control that wants no special keys.
class TFocusBox : public TCustomControl {
public:
    explicit TFocusBox(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
};

struct TDialog {
    TForm* Form;
    TButton* Ok;
    TButton* Cancel;
    TFocusBox* Box;
};

TDialog MakeDialog(TComponent* Owner) {
    TDialog d;
    d.Form = new TForm(Owner);
    d.Form->SetBorderStyle(bsDialog);
    d.Form->SetBounds(100, 100, 300, 200);
    d.Box = new TFocusBox(d.Form);
    d.Box->SetBounds(10, 10, 50, 20);
    d.Box->SetParent(d.Form);
    d.Ok = new TButton(d.Form);
    d.Ok->SetCaption("&OK");
    d.Ok->SetBounds(10, 100, 75, 25);
    d.Ok->SetParent(d.Form);
    d.Ok->SetDefault(true);
    d.Ok->SetModalResult(mrOk);
    d.Cancel = new TButton(d.Form);
    d.Cancel->SetCaption("Cancel");
    d.Cancel->SetBounds(100, 100, 75, 25);
    d.Cancel->SetParent(d.Form);
    d.Cancel->SetCancel(true);
    d.Cancel->SetModalResult(mrCancel);
    return d;
}

struct TRecorder {
    std::vector<std::string> Clicks;
    void Click(TObject* Sender) { Clicks.push_back(static_cast<TControl*>(Sender)->Caption()); }
};

void PostKey(HWND Wnd, UINT Vk) {
    PostMessage(Wnd, WM_KEYDOWN, Vk, 1);
    PostMessage(Wnd, WM_KEYUP, Vk, static_cast<LPARAM>(0xC0000001));
}
} // namespace

TEST_F(VclTest, TabOrderAndDialogKeysReachDefaultAndCancelButtons) {
    TDialog d = MakeDialog(nullptr);
    TRecorder rec;
    d.Ok->OnClick = MakeEvent<&TRecorder::Click>(&rec);
    d.Cancel->OnClick = MakeEvent<&TRecorder::Click>(&rec);
    d.Cancel->SetTabOrder(0); // Cancel, Box, OK
    d.Form->Show();
    Application->ProcessMessages();
    EXPECT_TRUE(d.Cancel->Focused()) << "the first in tab order takes the focus";
    EXPECT_TRUE(d.Box->UIState() & UISF_HIDEFOCUS) << "no focus cue before the keyboard is used";
    VclTestKey(VK_TAB);
    Application->ProcessMessages();
    EXPECT_TRUE(d.Box->Focused());
    EXPECT_FALSE(d.Box->UIState() & UISF_HIDEFOCUS);
    EXPECT_FALSE(d.Form->Perform(WM_QUERYUISTATE) & UISF_HIDEFOCUS);
    EXPECT_TRUE(d.Form->UIState() & UISF_HIDEACCEL);
    EXPECT_EQ(d.Form->ActiveControl(), d.Box);
    VclTestKey(VK_TAB);
    Application->ProcessMessages();
    EXPECT_TRUE(d.Ok->Focused());
    VclTestKeyState(VK_SHIFT, true);
    VclTestKey(VK_TAB);
    Application->ProcessMessages();
    VclTestKeyState(VK_SHIFT, false);
    Application->ProcessMessages();
    EXPECT_TRUE(d.Box->Focused()) << "Shift+Tab goes back";

    VclTestKey(VK_RETURN, U'\r');
    Application->ProcessMessages();
    VclTestKey(VK_ESCAPE, U'\x1b');
    Application->ProcessMessages();
    EXPECT_EQ(rec.Clicks, (std::vector<std::string>{"&OK", "Cancel"}));
    rec.Clicks.clear();
    // Focus on Cancel: Enter clicks the focused button, not the default one.
    d.Cancel->SetFocus();
    Application->ProcessMessages();
    VclTestKey(VK_RETURN, U'\r');
    Application->ProcessMessages();
    // An accelerator with Alt reaches the button whose caption has it.
    VclTestKeyState(VK_MENU, true);
    VclTestKey('O', U'o');
    Application->ProcessMessages();
    VclTestKeyState(VK_MENU, false);
    Application->ProcessMessages();
    EXPECT_EQ(rec.Clicks, (std::vector<std::string>{"Cancel", "&OK"}));
    delete d.Form;
}

// A focused button disabled or hidden passes the keyboard on to the next stop: at once, or in a
// form that is not active, when the form is active again. Enter then reaches the default button
// instead of the gone one.
TEST_F(VclTest, AFocusedButtonDisabledOrHiddenPassesTheFocusOnAndEnterReachesTheDefault) {
    for (bool hide : {false, true})
        for (bool inactive : {false, true}) {
            SCOPED_TRACE(std::string(hide ? "hidden" : "disabled") + (inactive ? ", inactive form" : ""));
            TDialog d = MakeDialog(nullptr); // tab order Box, OK, Cancel
            TRecorder rec;
            d.Ok->OnClick = MakeEvent<&TRecorder::Click>(&rec);
            d.Cancel->OnClick = MakeEvent<&TRecorder::Click>(&rec);
            d.Form->Show();
            d.Cancel->SetFocus();
            Application->ProcessMessages();
            ASSERT_TRUE(d.Cancel->Focused());
            std::unique_ptr<TForm> other;
            if (inactive) {
                other = std::make_unique<TForm>(nullptr);
                other->SetBounds(420, 100, 200, 100);
                other->Show();
                Application->ProcessMessages();
                ASSERT_FALSE(d.Form->Active());
            }
            if (hide)
                d.Cancel->SetVisible(false);
            else
                d.Cancel->SetEnabled(false);
            Application->ProcessMessages();
            EXPECT_EQ(d.Form->ActiveControl(), d.Box);
            if (inactive) {
                other.reset();
                SetActiveWindow(d.Form->Handle());
                Application->ProcessMessages();
            }
            EXPECT_TRUE(d.Box->Focused()) << "the next stop has the keyboard";
            VclTestKey(VK_RETURN, U'\r');
            Application->ProcessMessages();
            EXPECT_EQ(rec.Clicks, std::vector<std::string>{"&OK"});
            delete d.Form;
        }
}

namespace {
struct TNested {
    TDialog Outer;
    TButton* Open = nullptr;
    TModalResult InnerResult = -1;
    int Level = -1;
    void OpenClick(TObject*) {
        TDialog inner = MakeDialog(Outer.Form);
        // Enter reaches the inner default button once its loop runs.
        PostKey(inner.Box->Handle(), VK_RETURN);
        InnerResult = inner.Form->ShowModal();
        Level = Application->ModalLevel();
        delete inner.Form;
        // Back in the outer loop: Escape ends it with the cancel button's result.
        PostKey(Outer.Box->Handle(), VK_ESCAPE);
    }
};
} // namespace

TEST_F(VclTest, ShowModalReturnsTheResultOfANestedModalForm) {
    TNested n;
    n.Outer = MakeDialog(nullptr);
    n.Open = new TButton(n.Outer.Form);
    n.Open->SetBounds(200, 10, 75, 25);
    n.Open->SetParent(n.Outer.Form);
    n.Open->OnClick = MakeEvent<&TNested::OpenClick>(&n);
    HWND open = n.Open->Handle();
    PostMessage(open, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessage(open, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    TModalResult r = n.Outer.Form->ShowModal();
    EXPECT_EQ(n.InnerResult, mrOk);
    EXPECT_EQ(n.Level, 1) << "the inner loop had finished";
    EXPECT_EQ(r, mrCancel);
    EXPECT_FALSE(n.Outer.Form->Visible());
    EXPECT_EQ(Application->ModalLevel(), 0);
    delete n.Outer.Form;
}

namespace {
struct TShowMark {
    std::atomic<bool> Shown{false};
    void Show(TObject*) { Shown = true; }
};
} // namespace

// A worker that ends a modal loop through a synchronized call: the loop ends with nothing else
// happening (no input, no timer) to wake it.
TEST_F(VclTest, AResultSetFromAnotherThreadEndsTheModalLoop) {
    TDialog d = MakeDialog(nullptr);
    TShowMark mark;
    std::atomic<bool> ended{false};
    d.Form->OnShow = MakeEvent<&TShowMark::Show>(&mark);
    std::thread worker([&] {
        while (!mark.Shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Let the loop settle into its wait first.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        TThread::Synchronize(nullptr, [&] { d.Form->SetModalResult(mrOk); });
        // The failure bound only: wake a stuck loop so the test ends and says so.
        for (int i = 0; i < 400 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (!ended) PostMessage(d.Form->Handle(), WM_NULL, 0, 0);
    });
    const auto start = std::chrono::steady_clock::now();
    TModalResult r = d.Form->ShowModal();
    ended = true;
    const auto waited = std::chrono::steady_clock::now() - start;
    worker.join();
    EXPECT_EQ(r, mrOk);
    EXPECT_LT(waited, std::chrono::seconds(9)) << "the loop waited for an event after the result was set";
    delete d.Form;
}

// A worker's report shown as a modal box by a call of the synchronize queue, with another
// worker's call queued behind it (a user looking at the window): the box's loop runs that call,
// here the one that closes the box, with nothing else (input, a timer) to wake it.
TEST_F(VclTest, AModalBoxShownByAQueuedCallRunsTheCallsBehindIt) {
    TDialog d = MakeDialog(nullptr);
    TModalResult result = mrNone;
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        TThread::Queue(nullptr, [&] {
            result = d.Form->ShowModal();
            ended = true;
        });
        TThread::Queue(nullptr, [&] { d.Form->SetModalResult(mrOk); });
    });
    worker.join(); // both wait in the queue before the loop looks
    // The failure bound only: a box still open then is closed, so the test ends and says so.
    std::thread bound([&] {
        for (int i = 0; i < kEventWaitSeconds * 10 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!ended) PostMessage(d.Form->Handle(), WM_CLOSE, 0, 0);
    });
    while (!ended)
        Application->HandleMessage();
    bound.join();
    EXPECT_EQ(result, mrOk) << "the call behind the box waited until the box was closed";
    delete d.Form;
}

namespace {
struct TMenuSink {
    std::vector<std::string> Chosen;
    int Popups = 0;
    void Click(TObject* Sender) { Chosen.push_back(static_cast<TMenuItem*>(Sender)->Caption()); }
    void Popup(TObject*) { ++Popups; }
    int Actions = 0;
    void Action(TObject*) { ++Actions; }
};
} // namespace

TEST_F(VclTest, PopupMenuChosenByKeys) {
    TForm form(nullptr);
    auto* menu = new TPopupMenu(&form);
    TMenuSink sink;
    menu->OnPopup = MakeEvent<&TMenuSink::Popup>(&sink);
    auto add = [&](TMenuItem* parent, const char* caption) {
        auto* i = new TMenuItem(&form);
        i->SetCaption(caption);
        i->OnClick = MakeEvent<&TMenuSink::Click>(&sink);
        parent->Add(i);
        return i;
    };
    add(menu->Items(), "&Open");
    add(menu->Items(), "-");
    TMenuItem* off = add(menu->Items(), "Disabled");
    off->SetEnabled(false);
    TMenuItem* fast = add(menu->Items(), "Fast");
    fast->SetRadioItem(true);
    fast->AutoCheck = true;
    TMenuItem* more = add(menu->Items(), "&More");
    add(more, "&First");
    add(more, "&Second");
    HWND any = Application->Handle();

    struct TCase {
        std::vector<std::pair<UINT, WPARAM>> Keys; // message, key or character
        std::string Chosen;
    };
    const TCase cases[] = {
        {{{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_RETURN}}, "&Open"},
        {{{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_RETURN}},
         "Fast"}, // separator and disabled skipped
        {{{WM_KEYDOWN, VK_UP}, {WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_RETURN}},
         "&Second"},
        {{{WM_CHAR, 'm'}, {WM_CHAR, 'f'}}, "&First"},
        {{{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_ESCAPE}}, ""},
    };
    // Opened after a click, the menu starts with nothing highlighted.
    VclTestButton(true, 1279, 1023);
    VclTestButton(false, 1279, 1023);
    for (const TCase& c : cases) {
        sink.Chosen.clear();
        for (auto [msg, key] : c.Keys)
            PostMessage(any, msg, key, 0);
        menu->Popup(200, 200);
        EXPECT_EQ(sink.Chosen,
                  c.Chosen.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Chosen})
            << c.Chosen;
        EXPECT_EQ(menu->LastChosen() ? menu->LastChosen()->Caption() : "", c.Chosen);
    }
    // Opened from the keyboard, it starts on its first item, as desktop menus do.
    VclTestKey(VK_APPS);
    const TCase byKeys[] = {{{{WM_KEYDOWN, VK_RETURN}}, "&Open"},
                            {{{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_RETURN}}, "Fast"}};
    for (const TCase& c : byKeys) {
        for (auto [msg, key] : c.Keys)
            PostMessage(any, msg, key, 0);
        menu->Popup(200, 200);
        EXPECT_EQ(menu->LastChosen() ? menu->LastChosen()->Caption() : "", c.Chosen) << "by keys";
    }
    EXPECT_EQ(sink.Popups, 7);
    EXPECT_TRUE(fast->Checked()) << "auto-check radio item";
    EXPECT_EQ(ShortCutToText(ShortCut('S', {ssCtrl})), "Ctrl+S");
}

namespace {
int gMenuHeight = -1;
constexpr UINT MeasureMenu = WM_USER + 7;
// Measures the open menu from inside its loop, then closes it with Escape.
LRESULT MenuMeasureProc(HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != MeasureMenu) return DefWindowProc(W, Msg, WParam, LParam);
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char cls[64] = {};
        GetClassName(h, cls, sizeof cls);
        RECT r;
        if (std::string(cls) == "TPopupMenuWindow" && IsWindowVisible(h) && GetWindowRect(h, &r))
            gMenuHeight = r.Bottom - r.Top;
    }
    PostMessage(W, WM_KEYDOWN, VK_ESCAPE, 0);
    return 0;
}
} // namespace

// Separators at the start or the end, doubled, or left next to hidden items take no room: the
// menu is as tall as two items and the one separator between them.
TEST_F(VclTest, PopupMenuShowsOnlySeparatorsBetweenItems) {
    TForm form(nullptr);
    auto* menu = new TPopupMenu(&form);
    for (const char* caption : {"-", "-", "One", "-", "Hidden", "-", "-", "Two", "-"}) {
        auto* i = new TMenuItem(&form);
        i->SetCaption(caption);
        if (std::string(caption) == "Hidden") i->SetVisible(false);
        menu->Items()->Add(i);
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = MenuMeasureProc;
    wc.lpszClassName = "MenuMeasure";
    RegisterClass(&wc);
    HWND probe =
        CreateWindowEx(0, "MenuMeasure", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(probe);
    PostMessage(probe, MeasureMenu, 0, 0);
    menu->Popup(200, 200);
    // Frame and padding (1 + 2 on each side), two items of 20 and one separator of 8.
    EXPECT_EQ(gMenuHeight, 3 + 20 + 8 + 20 + 3);
    DestroyWindow(probe);
}

TEST_F(VclTest, ScreenListsFormsAndCursorSlots) {
    auto* a = new TForm(nullptr);
    a->SetName("FirstForm");
    auto* b = new TForm(nullptr);
    EXPECT_EQ(Screen->FormCount(), 2);
    EXPECT_EQ(FindGlobalComponent("firstform"), a);
    a->Show();
    Application->ProcessMessages();
    EXPECT_EQ(Screen->ActiveForm(), a);
    EXPECT_NE(Screen->Cursors(crHandPoint), nullptr);
    HCURSOR own = Screen->Cursors(crIBeam);
    Screen->SetCursors(1, own);
    EXPECT_EQ(Screen->Cursors(1), own);
    EXPECT_EQ(Screen->WorkAreaRect(), TRect(0, 0, 1024, 740));
    delete b;
    EXPECT_EQ(Screen->FormCount(), 1);
    delete a;
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
}

namespace {
struct TCloseSink {
    TCloseAction Action = caHide;
    bool Allow = true;
    int Queries = 0;
    std::vector<Word> Keys;
    void Close(TObject*, TCloseAction& A) { A = Action; }
    void Query(TObject*, bool& Can) {
        ++Queries;
        Can = Allow;
    }
    void Key(TObject*, Word& K, TShiftState) {
        Keys.push_back(K);
        if (K == VK_F1 + 1) K = 0; // the form keeps F2 for itself
    }
};
} // namespace

TEST_F(VclTest, FormsCloseAsTheirHandlersSayAndPreviewKeys) {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 100);
    form->SetPosition(poScreenCenter);
    TCloseSink sink;
    form->OnClose = MakeEvent<&TCloseSink::Close>(&sink);
    form->OnCloseQuery = MakeEvent<&TCloseSink::Query>(&sink);
    form->OnKeyDown = MakeEvent<&TCloseSink::Key>(&sink);
    form->KeyPreview = true;
    auto* box = new TFocusBox(form);
    box->SetParent(form);
    box->OnKeyDown = MakeEvent<&TCloseSink::Key>(&sink);
    form->Show();
    Application->ProcessMessages();
    EXPECT_EQ(form->BoundsRect(), TRect(412, 320, 612, 420)) << "centred in the work area";
    ASSERT_TRUE(box->Focused());
    VclTestKey(VK_F1 + 1);
    VclTestKey('A', U'a');
    Application->ProcessMessages();
    EXPECT_EQ(sink.Keys, (std::vector<Word>{VK_F1 + 1, 'A', 'A'})) << "the form first; F2 stops there";

    sink.Allow = false;
    form->Close();
    EXPECT_TRUE(form->Visible()) << "CloseQuery refused";
    sink.Allow = true;
    sink.Action = caNone;
    form->Close();
    EXPECT_TRUE(form->Visible());
    sink.Action = caHide;
    PostMessage(form->Handle(), WM_CLOSE, 0, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(sink.Queries, 3);
    sink.Action = caFree;
    form->Show();
    form->Close();
    EXPECT_EQ(Screen->FormCount(), 1) << "freed once the queue is done";
    Application->ProcessMessages();
    EXPECT_EQ(Screen->FormCount(), 0);
}

TEST_F(VclTest, LayeredFormsAndBorderStyles) {
    TForm form(nullptr);
    form.SetAlphaBlend(true);
    form.SetAlphaBlendValue(128);
    form.SetTransparentColor(true);
    form.SetTransparentColorValue(clFuchsia);
    form.SetBorderStyle(bsDialog);
    form.SetBorderIcons({biSystemMenu});
    HWND h = form.Handle();
    EXPECT_TRUE(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_SYSMENU);
    EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_MINIMIZEBOX);
    COLORREF key = 0;
    Byte alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(h, &key, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA | LWA_COLORKEY);
    form.SetBorderStyle(bsNone);
    EXPECT_TRUE(GetWindowLong(form.Handle(), GWL_STYLE) & WS_POPUP);
    EXPECT_EQ(form.ClientWidth(), form.Width());
}

TEST_F(VclTest, ContextMenuRunsThePopupMenuAndItsActions) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 200, 100);
    auto* menu = new TPopupMenu(&form);
    auto* list = new TActionList(&form);
    auto* act = new TAction(&form);
    act->SetActionList(list);
    act->SetCaption("&Play");
    TMenuSink sink;
    act->SetOnExecute(MakeEvent<&TMenuSink::Action>(&sink));
    auto* item = new TMenuItem(&form);
    item->SetAction(act);
    menu->Items()->Add(item);
    EXPECT_EQ(item->Caption(), "&Play");
    auto* box = new TFocusBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 50, 50);
    box->SetPopupMenu(menu);
    form.Show();
    Application->ProcessMessages();
    PostMessage(Application->Handle(), WM_CHAR, 'p', 0);
    SendMessage(box->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box->Handle()), MAKELPARAM(10, 10));
    EXPECT_EQ(menu->PopupComponent, box);
    ASSERT_EQ(menu->LastChosen(), item);
    EXPECT_EQ(sink.Actions, 1);
    act->SetEnabled(false);
    EXPECT_FALSE(item->Enabled());
}

namespace {
struct THookSink {
    std::vector<UINT> Seen;
    int Saves = 0;
    bool Hook(TMessage& M) {
        if (M.Msg == WM_USER + 7) {
            Seen.push_back(M.Msg);
            M.Result = 42;
            return true;
        }
        return false;
    }
    void Save(TObject*) { ++Saves; }
};
} // namespace

TEST_F(VclTest, MainWindowHooksAndMenuShortcuts) {
    THookSink sink;
    Application->HookMainWindow(MakeEvent<&THookSink::Hook>(&sink));
    EXPECT_EQ(SendMessage(Application->Handle(), WM_USER + 7, 0, 0), 42);
    Application->UnhookMainWindow(MakeEvent<&THookSink::Hook>(&sink));
    SendMessage(Application->Handle(), WM_USER + 7, 0, 0);
    EXPECT_EQ(sink.Seen.size(), 1u);

    TForm form(nullptr);
    auto* menu = new TMainMenu(&form);
    auto* file = new TMenuItem(&form);
    file->SetCaption("&File");
    menu->Items()->Add(file);
    auto* save = new TMenuItem(&form);
    save->SetCaption("&Save");
    save->ShortCut = ShortCut('S', {ssCtrl});
    save->OnClick = MakeEvent<&THookSink::Save>(&sink);
    file->Add(save);
    form.SetMenu(menu);
    auto* box = new TFocusBox(&form);
    box->SetParent(&form);
    form.Show();
    Application->ProcessMessages();
    VclTestKeyState(VK_CONTROL, true);
    VclTestKey('S', U'\x13');
    Application->ProcessMessages();
    VclTestKeyState(VK_CONTROL, false);
    Application->ProcessMessages();
    EXPECT_EQ(sink.Saves, 1);
    EXPECT_FALSE(ThemeServices()->ThemesEnabled());
}

// A stop signal is a close request of the application: its main form closes (and with it the
// loop ends), as when the user closes the window.
TEST_F(VclTest, StopSignalsCloseTheMainForm) {
    for (int sig : {SIGTERM, SIGINT}) {
        TForm* form = nullptr;
        Application->ResetTerminated();
        Application->CreateForm(form);
        form->Show();
        AppCloseOnStopSignals();
        std::raise(sig);
        // The request arrives from the watcher thread: wait for it (bounded against a hang).
        for (int i = 0; i < 400 && !Application->Terminated(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Application->ProcessMessages();
        }
        EXPECT_TRUE(Application->Terminated()) << sig;
        // Restarting puts the handlers back for the next signal.
        AppShutdown();
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
    }
}

namespace {
// A form with a member of its own that its OnDestroy handler reads: the handler must run
// while the derived part is still alive, however the form is freed.
class TWholeForm : public TForm {
public:
    explicit TWholeForm(TComponent* AOwner, std::vector<std::string>& Log) : TForm(AOwner), FLog(Log) {
        OnDestroy = MakeEvent<&TWholeForm::FormDestroy>(this);
        // A focused control whose exit handler is the form's: it must not run once the form goes.
        auto* box = new TFocusBox(this);
        box->SetParent(this);
        box->OnExit = MakeEvent<&TWholeForm::BoxExit>(this);
        SetActiveControl(box);
        AfterConstruction();
    }
    ~TWholeForm() override { FState = "gone"; }
    void FormDestroy(TObject* Sender) {
        bool whole = dynamic_cast<TWholeForm*>(Sender) != nullptr;
        FLog.push_back(FState + (whole ? " whole" : " partial"));
    }
    void BoxExit(TObject*) { FLog.push_back("exit " + FState); }

private:
    std::vector<std::string>& FLog;
    std::string FState = "alive";
};

struct TCloseToFree {
    void Close(TObject*, TCloseAction& Action) { Action = caFree; }
} GCloseToFree;

enum class TFreePath { Owner, Free, Release, ReleaseWithoutWindow, UniquePtr, BaseDelete, CloseToFree };
} // namespace

TEST_F(VclTest, OnDestroySeesTheWholeFormOnEveryWayItIsFreed) {
    const std::pair<TFreePath, const char*> paths[] = {
        {TFreePath::Owner, "owner"},
        {TFreePath::Free, "Free"},
        {TFreePath::Release, "Release"},
        {TFreePath::ReleaseWithoutWindow, "Release without a window"},
        {TFreePath::UniquePtr, "unique_ptr"},
        {TFreePath::BaseDelete, "delete through TObject*"},
        {TFreePath::CloseToFree, "Close with caFree"},
    };
    for (auto [path, name] : paths) {
        std::vector<std::string> log;
        auto* owner = new TComponent(nullptr);
        auto* form = new TWholeForm(path == TFreePath::Owner ? owner : nullptr, log);
        if (path != TFreePath::ReleaseWithoutWindow) form->Show();
        Application->ProcessMessages();
        switch (path) {
        case TFreePath::Owner:
            owner->Free();
            owner = nullptr;
            break;
        case TFreePath::Free:
            form->Free();
            break;
        case TFreePath::Release:
        case TFreePath::ReleaseWithoutWindow:
            form->Release();
            break;
        case TFreePath::UniquePtr:
            std::unique_ptr<TCustomForm>{form}.reset();
            break;
        case TFreePath::BaseDelete:
            delete static_cast<TObject*>(form);
            break;
        case TFreePath::CloseToFree:
            form->OnClose = MakeEvent<&TCloseToFree::Close>(&GCloseToFree);
            form->Close();
            break;
        }
        Application->ProcessMessages();
        EXPECT_EQ(log, (std::vector<std::string>{"alive whole"})) << name;
        EXPECT_EQ(Screen->FormCount(), 0) << name;
        delete owner;
    }
}

// A component sees itself marked as going before its own destructor runs, and so do the
// components it owns.
TEST_F(VclTest, ComponentsAreMarkedDestroyingBeforeAnyDestructor) {
    struct TMarked : TComponent {
        using TComponent::TComponent;
        std::vector<bool>* Seen = nullptr;
        TComponent* Child = nullptr;
        void BeforeDestruction() override {
            TComponent::BeforeDestruction();
            Seen->push_back(ComponentState().Contains(csDestroying));
            Seen->push_back(Child->ComponentState().Contains(csDestroying));
        }
    };
    std::vector<bool> seen;
    auto* owner = new TComponent(nullptr);
    auto* c = new TMarked(owner);
    c->Seen = &seen;
    c->Child = new TComponent(c);
    delete owner;
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

namespace {
TColor PrintedAt(TBitmap& B, int X, int Y) {
    uint32_t p = reinterpret_cast<uint32_t*>(B.ScanLine(Y))[X];
    return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
}
} // namespace

// A window printed into a bitmap shows as it does on the screen: its frame, its client area at
// the client's offset, each child window at its place (a child's child too), and nothing when
// it is hidden and the caller asks to check visibility.
TEST_F(VclTest, AWindowPrintsItselfAndItsChildrenIntoADC) {
    TForm form(nullptr);
    form.SetBorderStyle(bsSingle);
    form.SetBounds(10, 10, 200, 150);
    form.SetColor(clRed);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clBlue);
    panel->SetBounds(20, 30, 60, 40);
    auto* inner = new TPanel(&form);
    inner->SetParent(panel);
    inner->SetBevelOuter(bvNone);
    inner->SetColor(clLime);
    inner->SetBounds(5, 6, 10, 10);
    auto* hidden = new TPanel(&form);
    hidden->SetParent(&form);
    hidden->SetBevelOuter(bvNone);
    hidden->SetColor(clFuchsia);
    hidden->SetBounds(100, 30, 20, 20);
    hidden->SetVisible(false);
    form.HandleNeeded();
    RECT wr;
    GetWindowRect(form.Handle(), &wr);
    POINT c{0, 0};
    ClientToScreen(form.Handle(), &c);
    const int cx = c.X - wr.Left, cy = c.Y - wr.Top;
    ASSERT_GT(cy, 0) << "a single border has a caption";

    auto print = [&](TBitmap& B, UINT Flags) {
        B.SetPixelFormat(pf32bit);
        B.SetSize(form.Width(), form.Height());
        B.Canvas()->Brush()->SetColor(clWhite);
        B.Canvas()->FillRect(Rect(0, 0, form.Width(), form.Height()));
        form.Perform(WM_PRINT, reinterpret_cast<WPARAM>(B.Canvas()->GetHandle()), static_cast<LPARAM>(Flags));
    };
    const UINT all = PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN;
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "not shown");
        form.SetVisible(shown);
        TBitmap b;
        print(b, all);
        EXPECT_NE(PrintedAt(b, cx / 2, cy / 2), clWhite) << "the frame";
        EXPECT_EQ(PrintedAt(b, cx + 2, cy + 2), clRed) << "the client area at its offset";
        EXPECT_EQ(PrintedAt(b, cx + 20 + 50, cy + 30 + 30), clBlue) << "the child at its place";
        EXPECT_EQ(PrintedAt(b, cx + 20 + 5 + 5, cy + 30 + 6 + 5), clLime) << "the child's child";
        EXPECT_EQ(PrintedAt(b, cx + 105, cy + 35), clRed) << "a hidden child is not printed";
        TBitmap clientOnly;
        print(clientOnly, PRF_CLIENT | PRF_ERASEBKGND);
        EXPECT_EQ(PrintedAt(clientOnly, cx / 2, cy / 2), clWhite) << "no frame unless asked";
        EXPECT_EQ(PrintedAt(clientOnly, cx + 20 + 50, cy + 30 + 30), clRed) << "no children unless asked";
        TBitmap checked;
        print(checked, all | PRF_CHECKVISIBLE);
        EXPECT_EQ(PrintedAt(checked, cx + 2, cy + 2), shown ? clRed : clWhite);
    }
}
