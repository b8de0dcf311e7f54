// A file chooser portal for the tests, on the bus of DBUS_SESSION_BUS_ADDRESS:
//   stub_portal <record file> chosen <uri>...   answers every request with the uris
//   stub_portal <record file> cancel            answers that the user cancelled
//   stub_portal <record file> later <uri>...    answers with the uris once sent SIGUSR1
// Each request's arguments and options are written to the record file, one "key=value" a
// line; "ready" is printed once the portal's name is owned.
#include <signal.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string GRecord;
bool GCancel = false;
std::vector<std::string> GUris;
int GCount = 0;
bool GLater = false;
volatile sig_atomic_t GGo = 0;
std::string GPending; // the request to answer once told

void Go(int) {
    GGo = 1;
}

// One filter (sa(us)) as "name:glob,glob".
std::string ReadFilter(sd_bus_message* m) {
    std::string out;
    const char* name = nullptr;
    sd_bus_message_enter_container(m, 'r', "sa(us)");
    sd_bus_message_read_basic(m, 's', &name);
    out = std::string(name ? name : "") + ":";
    sd_bus_message_enter_container(m, 'a', "(us)");
    uint32_t kind = 0;
    const char* glob = nullptr;
    bool first = true;
    while (sd_bus_message_read(m, "(us)", &kind, &glob) > 0) {
        out += (first ? "" : ",") + std::string(glob ? glob : "");
        first = false;
    }
    sd_bus_message_exit_container(m);
    sd_bus_message_exit_container(m);
    return out;
}

int Respond(sd_bus* bus, const std::string& handle);

int Request(sd_bus_message* m, void*, sd_bus_error*) {
    std::ostringstream rec;
    const char *parent = nullptr, *title = nullptr;
    sd_bus_message_read(m, "ss", &parent, &title);
    rec << "method=" << sd_bus_message_get_member(m) << "\nparent=" << parent << "\ntitle=" << title << "\n";
    std::string token;
    sd_bus_message_enter_container(m, 'a', "{sv}");
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        sd_bus_message_read_basic(m, 's', &key);
        const char* contents = nullptr;
        char type = 0;
        sd_bus_message_peek_type(m, &type, &contents);
        std::string sig = contents ? contents : "";
        sd_bus_message_enter_container(m, 'v', contents);
        std::string value;
        if (sig == "s") {
            const char* s = nullptr;
            sd_bus_message_read_basic(m, 's', &s);
            value = s ? s : "";
        } else if (sig == "b") {
            int b = 0;
            sd_bus_message_read_basic(m, 'b', &b);
            value = b ? "1" : "0";
        } else if (sig == "ay") {
            const void* p = nullptr;
            size_t n = 0;
            sd_bus_message_read_array(m, 'y', &p, &n);
            value.assign(static_cast<const char*>(p), n);
            if (!value.empty() && value.back() == '\0') value.pop_back();
        } else if (sig == "(sa(us))") {
            value = ReadFilter(m);
        } else if (sig == "a(sa(us))") {
            sd_bus_message_enter_container(m, 'a', "(sa(us))");
            while (sd_bus_message_at_end(m, false) == 0)
                value += ReadFilter(m) + ";";
            sd_bus_message_exit_container(m);
        } else {
            sd_bus_message_skip(m, contents);
            value = "?";
        }
        sd_bus_message_exit_container(m);
        sd_bus_message_exit_container(m);
        rec << key << "=" << value << "\n";
        if (std::strcmp(key, "handle_token") == 0) token = value;
    }
    sd_bus_message_exit_container(m);

    std::string sender = sd_bus_message_get_sender(m) + 1;
    for (char& c : sender)
        if (c == '.') c = '_';
    std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                         (token.empty() ? "t" + std::to_string(++GCount) : token);
    rec << "handle=" << handle << "\n";
    std::ofstream(GRecord, std::ios::app) << rec.str();

    int r = sd_bus_reply_method_return(m, "o", handle.c_str());
    if (r < 0) return r;
    if (GLater) {
        GPending = handle;
        return 1;
    }
    return Respond(sd_bus_message_get_bus(m), handle);
}

int Respond(sd_bus* bus, const std::string& handle) {
    sd_bus_message* signal = nullptr;
    sd_bus_message_new_signal(bus, &signal, handle.c_str(), "org.freedesktop.portal.Request", "Response");
    sd_bus_message_append(signal, "u", GCancel ? 1u : 0u);
    sd_bus_message_open_container(signal, 'a', "{sv}");
    if (!GCancel) {
        sd_bus_message_open_container(signal, 'e', "sv");
        sd_bus_message_append_basic(signal, 's', "uris");
        sd_bus_message_open_container(signal, 'v', "as");
        sd_bus_message_open_container(signal, 'a', "s");
        for (const std::string& u : GUris)
            sd_bus_message_append_basic(signal, 's', u.c_str());
        sd_bus_message_close_container(signal);
        sd_bus_message_close_container(signal);
        sd_bus_message_close_container(signal);
    }
    sd_bus_message_close_container(signal);
    int r = sd_bus_send(bus, signal, nullptr);
    sd_bus_message_unref(signal);
    return r < 0 ? r : 1;
}

const sd_bus_vtable ChooserTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("OpenFile", "ssa{sv}", "o", Request, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SaveFile", "ssa{sv}", "o", Request, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    GRecord = argv[1];
    GCancel = std::strcmp(argv[2], "cancel") == 0;
    GLater = std::strcmp(argv[2], "later") == 0;
    struct sigaction sa {};
    sa.sa_handler = Go;
    sigaction(SIGUSR1, &sa, nullptr);
    for (int i = 3; i < argc; ++i)
        GUris.emplace_back(argv[i]);
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return 1;
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/portal/desktop",
                                 "org.freedesktop.portal.FileChooser", ChooserTable, nullptr) < 0)
        return 1;
    if (sd_bus_request_name(bus, "org.freedesktop.portal.Desktop", 0) < 0) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        if (GGo && !GPending.empty()) {
            Respond(bus, GPending);
            GPending.clear();
            sd_bus_flush(bus);
        }
        int r = sd_bus_process(bus, nullptr);
        if (r < 0) return 0; // the bus went away: the test is over
        if (r > 0) continue;
        // SIGUSR1 interrupts the wait; the bound only covers a signal that came just before it.
        r = sd_bus_wait(bus, 200000);
        if (r < 0 && r != -EINTR) return 0;
    }
}
