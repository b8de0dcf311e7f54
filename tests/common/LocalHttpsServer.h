#pragma once
// An HTTPS server on 127.0.0.1 for the update tests: the openssl tool serves the files of a
// folder, each holding a whole HTTP answer, with a certificate of a CA made for the test.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

#include "tests/common/EventWait.h"
#include "tests/common/ToolRun.h"

class TLocalHttpsServer {
public:
    // Makes the certificates and the folder in Folder and starts the server.
    explicit TLocalHttpsServer(const std::string& Folder) : FFolder(Folder) {
        namespace fs = std::filesystem;
        fs::create_directories(FFolder + "/www");
        if (!MakeCertificates()) return;
        Start();
    }
    ~TLocalHttpsServer() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    TLocalHttpsServer(const TLocalHttpsServer&) = delete;
    TLocalHttpsServer& operator=(const TLocalHttpsServer&) = delete;

    bool Ok() const { return FPort > 0; }
    std::string CAFile() const { return FFolder + "/ca.pem"; }
    std::string Url(const std::string& Path) const {
        return "https://127.0.0.1:" + std::to_string(FPort) + Path;
    }
    // Path is served with Body as a complete answer.
    void Serve(const std::string& Path, const std::string& Body,
               const std::string& Type = "application/octet-stream") {
        std::ofstream(FFolder + "/www" + Path, std::ios::binary)
            << "HTTP/1.0 200 OK\r\nContent-Type: " << Type << "\r\nContent-Length: " << Body.size()
            << "\r\nConnection: close\r\n\r\n"
            << Body;
    }
    // The requests the server logged so far (its output names each file it served).
    std::string Log() const {
        std::ifstream in(FFolder + "/server.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    bool MakeCertificates() {
        const std::string d = FFolder + "/";
        std::ofstream(d + "leaf.cnf")
            << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
               "extendedKeyUsage=serverAuth\n";
        return RunTool({"openssl",
                        "req",
                        "-x509",
                        "-newkey",
                        "ec",
                        "-pkeyopt",
                        "ec_paramgen_curve:prime256v1",
                        "-nodes",
                        "-keyout",
                        d + "ca.key",
                        "-out",
                        d + "ca.pem",
                        "-days",
                        "2",
                        "-subj",
                        "/CN=Update Test CA",
                        "-addext",
                        "basicConstraints=critical,CA:TRUE",
                        "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"}) &&
               RunTool({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", d + "leaf.key", "-out", d + "leaf.csr", "-subj",
                        "/CN=127.0.0.1"}) &&
               RunTool({"openssl", "x509", "-req", "-in", d + "leaf.csr", "-CA", d + "ca.pem", "-CAkey",
                        d + "ca.key", "-CAcreateserial", "-out", d + "leaf.pem", "-days", "2", "-extfile",
                        d + "leaf.cnf"});
    }
    void Start() {
        const std::string log = FFolder + "/server.log", www = FFolder + "/www";
        std::vector<std::string> args = {"openssl", "s_server",
                                         "-accept", "127.0.0.1:0",
                                         "-cert",   FFolder + "/leaf.pem",
                                         "-key",    FFolder + "/leaf.key",
                                         "-HTTP"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, www.c_str());
        CloseInheritedFiles(&actions);
        if (posix_spawnp(&FPid, argv[0], &actions, nullptr, argv.data(), environ) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (FPid <= 0) return;
        const std::regex accept("ACCEPT 127\\.0\\.0\\.1:([0-9]+)");
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventWaitSeconds);
        while (std::chrono::steady_clock::now() < until) {
            std::smatch m;
            const std::string text = Log();
            if (std::regex_search(text, m, accept)) {
                FPort = std::stoi(m[1]);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::string FFolder;
    pid_t FPid = -1;
    int FPort = 0;
};
