// The desktop's file chooser through the portal: one request per dialog, answered by the
// Response signal on the request's object, waited for beside the program's own messages.
#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <memory>

#include "rtl/ScopeGuard.h"
#include "vcl/Application.h"
#include "vcl/FileChooser.h"
#include "vcl/Forms.h"
#include "win/WinSystem.h"

namespace {

constexpr const char* PortalName = "org.freedesktop.portal.Desktop";
constexpr const char* PortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* ChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* RequestInterface = "org.freedesktop.portal.Request";
constexpr uint64_t CallTimeoutUsec = 60ull * 1000 * 1000; // the portal may first have to start

struct TBusDeleter {
    void operator()(sd_bus* b) const { sd_bus_flush_close_unref(b); }
};
struct TSlotDeleter {
    void operator()(sd_bus_slot* s) const { sd_bus_slot_unref(s); }
};
struct TMessageDeleter {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using TBus = std::unique_ptr<sd_bus, TBusDeleter>;
using TSlot = std::unique_ptr<sd_bus_slot, TSlotDeleter>;
using TBusMessage = std::unique_ptr<sd_bus_message, TMessageDeleter>;

// What one request has heard so far.
struct TPending {
    const TFileChooserRequest* Request = nullptr;
    sd_bus* Bus = nullptr;
    std::string Expected; // the request object we listen on
    bool Done = false;
    std::string Handle; // the request object the portal reported
    sd_bus_slot* OtherSlot = nullptr;
    ~TPending() { sd_bus_slot_unref(OtherSlot); }
    TFileChooserAnswer Answer;
    void Finish(TChooserOutcome Outcome) {
        Answer.Outcome = Outcome;
        Done = true;
    }
};

// A unique name ":1.42" becomes "1_42" in request paths.
std::string SenderPart(const char* Unique) {
    std::string s = Unique && Unique[0] == ':' ? Unique + 1 : (Unique ? Unique : "");
    for (char& c : s)
        if (c == '.') c = '_';
    return s;
}

std::string NextToken() {
    static std::atomic<unsigned> n{0};
    return "vc" + std::to_string(getpid()) + "_" + std::to_string(++n);
}

// Every append below goes through this; the first failure sticks.
struct TWriter {
    sd_bus_message* M;
    int R = 0;
    void Check(int r) {
        if (R >= 0 && r < 0) R = r;
    }
    void Open(char Type, const char* Contents) { Check(sd_bus_message_open_container(M, Type, Contents)); }
    void Close() { Check(sd_bus_message_close_container(M)); }
    // Opens the dictionary entry Key with a variant of Signature; Close twice after the value.
    void Entry(const char* Key, const char* Signature) {
        Open('e', "sv");
        Check(sd_bus_message_append_basic(M, 's', Key));
        Open('v', Signature);
    }
    void Bool(const char* Key, bool Value) {
        int v = Value;
        Entry(Key, "b");
        Check(sd_bus_message_append_basic(M, 'b', &v));
        Close();
        Close();
    }
    void String(const char* Key, const std::string& Value) {
        Entry(Key, "s");
        Check(sd_bus_message_append_basic(M, 's', Value.c_str()));
        Close();
        Close();
    }
    // A path as bytes with the closing zero, as the portal wants folders.
    void Bytes(const char* Key, const std::string& Value) {
        Entry(Key, "ay");
        Check(sd_bus_message_append_array(M, 'y', Value.c_str(), Value.size() + 1));
        Close();
        Close();
    }
    // (sa(us)): a name and its glob patterns (kind 0).
    void Filter(const TFileFilter& F) {
        Open('r', "sa(us)");
        Check(sd_bus_message_append_basic(M, 's', F.Description.c_str()));
        Open('a', "(us)");
        for (const std::string& p : F.Patterns) {
            uint32_t kind = 0;
            std::string glob = CaseFreeGlob(p);
            Open('r', "us");
            Check(sd_bus_message_append_basic(M, 'u', &kind));
            Check(sd_bus_message_append_basic(M, 's', glob.c_str()));
            Close();
        }
        Close();
        Close();
    }
};

int AppendOptions(sd_bus_message* M, const TFileChooserRequest& Q, const std::string& Token) {
    TWriter w{M};
    w.Open('a', "{sv}");
    w.String("handle_token", Token);
    w.Bool("modal", true);
    if (Q.Kind != TFileDialogKind::Save) {
        w.Bool("multiple", Q.Multiple == TMultiSelect::Yes && Q.Kind == TFileDialogKind::Open);
        w.Bool("directory", Q.Kind == TFileDialogKind::Folder);
    }
    if (Q.Kind != TFileDialogKind::Folder && !Q.Filters.empty()) {
        w.Entry("filters", "a(sa(us))");
        w.Open('a', "(sa(us))");
        for (const TFileFilter& f : Q.Filters)
            w.Filter(f);
        w.Close();
        w.Close();
        w.Close();
        int i = Q.FilterIndex - 1;
        if (i >= 0 && i < static_cast<int>(Q.Filters.size())) {
            w.Entry("current_filter", "(sa(us))");
            w.Filter(Q.Filters[i]);
            w.Close();
            w.Close();
        }
    }
    if (Q.Kind == TFileDialogKind::Save && !Q.Name.empty()) w.String("current_name", Q.Name);
    if (!Q.Folder.empty()) w.Bytes("current_folder", Q.Folder);
    w.Close();
    return w.R;
}

// Response (u code, a{sv} results): 0 chosen, 1 cancelled, anything else a failure.
int OnResponse(sd_bus_message* M, void* User, sd_bus_error*) {
    auto* p = static_cast<TPending*>(User);
    if (p->Done) return 0;
    uint32_t code = 2;
    if (sd_bus_message_read_basic(M, 'u', &code) < 0) code = 2;
    std::vector<std::string> paths;
    std::string filterName;
    if (code == 0 && sd_bus_message_enter_container(M, 'a', "{sv}") > 0) {
        while (sd_bus_message_enter_container(M, 'e', "sv") > 0) {
            const char* key = nullptr;
            if (sd_bus_message_read_basic(M, 's', &key) < 0 || !key) break;
            std::string k = key;
            if (k == "uris" && sd_bus_message_enter_container(M, 'v', "as") > 0) {
                char** list = nullptr;
                if (sd_bus_message_read_strv(M, &list) >= 0 && list) {
                    for (char** u = list; *u; ++u) {
                        std::string path = FileUriToPath(*u);
                        if (!path.empty()) paths.push_back(path);
                        free(*u);
                    }
                    free(list);
                }
                sd_bus_message_exit_container(M);
            } else if (k == "current_filter" && sd_bus_message_enter_container(M, 'v', "(sa(us))") > 0) {
                const char* name = nullptr;
                if (sd_bus_message_enter_container(M, 'r', "sa(us)") > 0) {
                    if (sd_bus_message_read_basic(M, 's', &name) >= 0 && name) filterName = name;
                    sd_bus_message_skip(M, "a(us)");
                    sd_bus_message_exit_container(M);
                }
                sd_bus_message_exit_container(M);
            } else {
                sd_bus_message_skip(M, "v");
            }
            sd_bus_message_exit_container(M);
        }
        sd_bus_message_exit_container(M);
    }
    if (code == 1) return p->Finish(TChooserOutcome::Cancelled), 0;
    if (code != 0) return p->Finish(TChooserOutcome::Unavailable), 0;
    const auto& filters = p->Request->Filters;
    for (size_t i = 0; i < filters.size(); ++i)
        if (!filterName.empty() && filters[i].Description == filterName)
            p->Answer.FilterIndex = static_cast<int>(i) + 1;
    if (p->Request->Kind != TFileDialogKind::Open || p->Request->Multiple == TMultiSelect::No)
        if (paths.size() > 1) paths.resize(1);
    p->Answer.Paths = std::move(paths);
    // A portal that answers "chosen" with nothing we can open chose nothing.
    p->Finish(p->Answer.Paths.empty() ? TChooserOutcome::Cancelled : TChooserOutcome::Chosen);
    return 0;
}

// The method reply carries the request's object; an error means there is no chooser.
int OnReply(sd_bus_message* M, void* User, sd_bus_error*) {
    auto* p = static_cast<TPending*>(User);
    if (p->Done) return 0;
    if (sd_bus_message_is_method_error(M, nullptr)) {
        p->Finish(TChooserOutcome::Unavailable);
        return 0;
    }
    const char* handle = nullptr;
    if (sd_bus_message_read_basic(M, 'o', &handle) >= 0 && handle) p->Handle = handle;
    // An older portal answers on an object of its own choosing.
    if (!p->Handle.empty() && p->Handle != p->Expected && !p->OtherSlot &&
        sd_bus_match_signal_async(p->Bus, &p->OtherSlot, PortalName, p->Handle.c_str(), RequestInterface,
                                  "Response", &OnResponse, nullptr, p) < 0)
        p->Finish(TChooserOutcome::Unavailable);
    return 0;
}

// The portal leaving the bus ends every request it held.
int OnOwnerChanged(sd_bus_message* M, void* User, sd_bus_error*) {
    auto* p = static_cast<TPending*>(User);
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(M, "sss", &name, &before, &after) >= 0 && name &&
        std::string(name) == PortalName && after && !*after && !p->Done)
        p->Finish(TChooserOutcome::Unavailable);
    return 0;
}

uint64_t MonotonicUsec() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// Runs the bus and the program's messages until the request is done. Ending the program
// withdraws the request.
void Wait(sd_bus* Bus, TPending& P) {
    while (!P.Done) {
        int r;
        while ((r = sd_bus_process(Bus, nullptr)) > 0 && !P.Done) {
        }
        if (r < 0) P.Finish(TChooserOutcome::Unavailable);
        if (P.Done) break;
        if (sd_bus_flush(Bus) < 0) {
            P.Finish(TChooserOutcome::Unavailable);
            break;
        }
        uint64_t due = UINT64_MAX;
        DWORD ms = INFINITE;
        if (sd_bus_get_timeout(Bus, &due) >= 0 && due != UINT64_MAX) {
            uint64_t now = MonotonicUsec();
            ms = due > now ? static_cast<DWORD>(std::min<uint64_t>((due - now + 999) / 1000, 1u << 30)) : 0;
        }
        int fd = sd_bus_get_fd(Bus);
        if (fd < 0) {
            P.Finish(TChooserOutcome::Unavailable);
            break;
        }
        if (!Application) {
            pollfd pf{fd, POLLIN, 0};
            poll(&pf, 1, ms == INFINITE ? -1 : static_cast<int>(ms));
            continue;
        }
        if (MsgWaitForMultipleObjects(1, &fd, FALSE, ms, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
            Application->ProcessMessages();
        if (Application->Terminated() && !P.Done) {
            if (!P.Handle.empty())
                sd_bus_call_method_async(Bus, nullptr, PortalName, P.Handle.c_str(), RequestInterface,
                                         "Close", nullptr, nullptr, "");
            P.Finish(TChooserOutcome::Cancelled);
        }
    }
}

} // namespace

std::string FileUriToPath(const std::string& Uri) {
    std::string rest;
    if (Uri.rfind("file:///", 0) == 0)
        rest = Uri.substr(7);
    else if (Uri.rfind("file://localhost/", 0) == 0)
        rest = Uri.substr(16);
    else
        return {};
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '?' || c == '#') return {}; // a query or fragment is no file
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        auto hex = [](char h) -> int {
            if (h >= '0' && h <= '9') return h - '0';
            h = static_cast<char>(std::tolower(static_cast<unsigned char>(h)));
            return h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
        };
        int hi = i + 1 < rest.size() ? hex(rest[i + 1]) : -1;
        int lo = i + 2 < rest.size() ? hex(rest[i + 2]) : -1;
        if (hi < 0 || lo < 0) return {};
        char d = static_cast<char>(hi * 16 + lo);
        if (d == 0) return {}; // a path cannot hold a zero
        out.push_back(d);
        i += 2;
    }
    return out.empty() || out[0] != '/' ? std::string() : out;
}

std::string PortalParentWindow(uintptr_t XWindow) {
    if (!XWindow) return {};
    char buf[32];
    snprintf(buf, sizeof buf, "x11:%lx", static_cast<unsigned long>(XWindow));
    return buf;
}

std::string CaseFreeGlob(const std::string& Pattern) {
    std::string out;
    bool inClass = false;
    for (char c : Pattern) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '[') inClass = true;
        if (c == ']') inClass = false;
        if (!inClass && u < 0x80 && std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

TFileChooserAnswer AskPortalFileChooser(const TFileChooserRequest& Request) {
    TFileChooserAnswer unavailable;
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0 || !raw) return unavailable;
    TBus bus(raw);
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus.get(), &unique) < 0) return unavailable;

    TPending pending;
    pending.Request = &Request;
    pending.Bus = bus.get();
    // Listen on the request's expected object before asking, so that a quick answer is heard.
    std::string token = NextToken();
    std::string expected = std::string(PortalPath) + "/request/" + SenderPart(unique) + "/" + token;
    pending.Expected = expected;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal(bus.get(), &slot, PortalName, expected.c_str(), RequestInterface, "Response",
                            &OnResponse, &pending) < 0)
        return unavailable;
    TSlot responseSlot(slot);
    slot = nullptr;
    if (sd_bus_match_signal(bus.get(), &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameOwnerChanged", &OnOwnerChanged, &pending) < 0)
        return unavailable;
    TSlot ownerSlot(slot);

    sd_bus_message* m = nullptr;
    const char* method = Request.Kind == TFileDialogKind::Save ? "SaveFile" : "OpenFile";
    if (sd_bus_message_new_method_call(bus.get(), &m, PortalName, PortalPath, ChooserInterface, method) < 0)
        return unavailable;
    TBusMessage call(m);
    std::string parent = PortalParentWindow(Request.ParentWindow);
    if (sd_bus_message_append(call.get(), "ss", parent.c_str(), Request.Title.c_str()) < 0 ||
        AppendOptions(call.get(), Request, token) < 0)
        return unavailable;
    slot = nullptr;
    if (sd_bus_call_async(bus.get(), &slot, call.get(), &OnReply, &pending, CallTimeoutUsec) < 0)
        return unavailable;
    TSlot replySlot(slot);

    TTaskWindowList disabled;
    if (Application) disabled = DisableTaskWindows(nullptr);
    ScopeGuard enable([&] { EnableTaskWindows(disabled); });
    Wait(bus.get(), pending);
    return pending.Answer;
}
