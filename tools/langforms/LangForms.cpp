// Keeps the "Forms" node of a shipped language file equal to what the program's language-file
// switch writes from its built-in forms, with the language's own corrections put over it. Runs
// the program with -MakeLangRes into a temporary folder (with no display, so the notice goes to
// the standard output) and then either puts the new node into the language file in place of the
// old one, or with --check only compares them.
// Everything else in the language file stays byte for byte.
// Usage: langforms [--check] <program> <language file>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::optional<std::string> ReadFile(const std::string& Name) {
    std::ifstream in(Name, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where the "Forms" child of the root lies: its lines, from the indentation of its opening tag
// to the line break after its end (an empty element counts too). npos when it is missing.
struct TSpan {
    size_t Begin = std::string::npos, End = std::string::npos;
};

TSpan FindFormsNode(const std::string& Text) {
    TSpan r;
    for (const char* open : {"\n  <Forms>", "\n  <Forms/>"}) {
        size_t a = Text.find(open);
        if (a == std::string::npos) continue;
        const bool empty = open[9] == '/';
        size_t b = empty ? a + std::strlen(open) : Text.find("\n  </Forms>", a);
        if (b == std::string::npos) continue;
        if (!empty) b += std::strlen("\n  </Forms>");
        r.Begin = a + 1;
        r.End = b + (b < Text.size() && Text[b] == '\n' ? 1 : 0);
        return r;
    }
    return r;
}

std::string FormsNode(const std::string& Text) {
    TSpan s = FindFormsNode(Text);
    return s.Begin == std::string::npos ? std::string("  <Forms/>\n") : Text.substr(s.Begin, s.End - s.Begin);
}

// The program's environment without DISPLAY, so that the switch never opens a window.
std::vector<char*> EnvironmentWithoutDisplay() {
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
    env.push_back(nullptr);
    return env;
}

bool RunSwitch(const std::string& Program, const std::string& Output) {
    std::string program = Program, arg = "-MakeLangRes:" + Output;
    char* argv[] = {program.data(), arg.data(), nullptr};
    std::vector<char*> env = EnvironmentWithoutDisplay();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "langforms: cannot run %s: %s\n", program.c_str(), std::strerror(rc));
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "langforms: %s %s failed\n", program.c_str(), arg.c_str());
        return false;
    }
    return true;
}

} // namespace

// A language's own corrections to the texts of the built-in forms, kept beside its file
// ("ENU.corrections" for "ENU.dat"): lines "<text as the forms have it><TAB><the language's
// text>", '#' starting a comment. Each is put over every place the generated node has it; one
// that no longer matches anything is an error, so a corrected text never goes stale unseen.
bool ApplyCorrections(std::string& Node, const std::string& LangFile) {
    const std::string name = std::filesystem::path(LangFile).replace_extension(".corrections").string();
    std::optional<std::string> list = ReadFile(name);
    if (!list) return true;
    std::istringstream lines(*list);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) {
            std::fprintf(stderr, "langforms: %s:%d: no tab between the two texts\n", name.c_str(), number);
            return false;
        }
        const std::string from = line.substr(0, tab), to = line.substr(tab + 1);
        size_t at = Node.find(from);
        if (at == std::string::npos) {
            std::fprintf(stderr, "langforms: %s:%d: the forms no longer have %s\n", name.c_str(), number,
                         from.c_str());
            return false;
        }
        for (; at != std::string::npos; at = Node.find(from, at + to.size()))
            Node.replace(at, from.size(), to);
    }
    return true;
}

int main(int argc, char** argv) {
    bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 3 && !check) {
        std::fprintf(stderr, "usage: langforms [--check] <program> <language file>\n");
        return 2;
    }
    const std::string program = argv[argc - 2], langFile = argv[argc - 1];

    std::string tmpl = (std::filesystem::temp_directory_path() / "langforms-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("langforms: temporary folder");
        return 1;
    }
    const std::filesystem::path dir = tmpl;
    std::optional<std::string> made;
    if (RunSwitch(program, (dir / "made.dat").string())) made = ReadFile(dir / "made.dat");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!made) {
        std::fprintf(stderr, "langforms: the program wrote no language file\n");
        return 1;
    }
    std::optional<std::string> lang = ReadFile(langFile);
    if (!lang) {
        std::fprintf(stderr, "langforms: cannot read %s\n", langFile.c_str());
        return 1;
    }

    std::string now = FormsNode(*made);
    if (!ApplyCorrections(now, langFile)) return 1;
    TSpan old = FindFormsNode(*lang);
    if (check) {
        if (old.Begin != std::string::npos && lang->compare(old.Begin, old.End - old.Begin, now) == 0)
            return 0;
        std::fprintf(
            stderr,
            "%s: its \"Forms\" node differs from what the program's -MakeLangRes switch writes now.\n"
            "Regenerate it with scripts/make-lang.sh (or: langforms <program> <language file>) and "
            "commit the result.\n",
            langFile.c_str());
        return 1;
    }
    std::string text = *lang;
    if (old.Begin != std::string::npos) {
        text.replace(old.Begin, old.End - old.Begin, now);
    } else {
        // A file without the node gets it after its strings, or else before its end.
        size_t at = text.find("  </Strings>\n");
        at = at != std::string::npos ? at + std::strlen("  </Strings>\n") : text.rfind("</LanguageResource>");
        if (at == std::string::npos) {
            std::fprintf(stderr, "langforms: %s is no language file\n", langFile.c_str());
            return 1;
        }
        text.insert(at, now);
    }
    // Written beside and renamed over, so a failed write keeps the old file.
    const std::string temp = langFile + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "langforms: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temp, langFile, ec);
    if (ec) {
        std::fprintf(stderr, "langforms: cannot replace %s: %s\n", langFile.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
