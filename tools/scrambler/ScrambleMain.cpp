// Writes the program's configuration file: the base file with the plain values of a second
// file added in scrambled form, under the base's "System" "CodeKey2".
//   vcscramble --base <ini> --plain <ini> --output <ini>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Scramble.h"

namespace {

struct TEntry {
    std::string Section, Key, Value;
};

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool ReadLines(const std::string& file, std::vector<std::string>& lines) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

// Section headers and key=value lines; comments (";", "#") and blank lines skipped.
std::vector<TEntry> ParseIni(const std::vector<std::string>& lines) {
    std::vector<TEntry> out;
    std::string section;
    for (const std::string& raw : lines) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        out.push_back({section, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
    return out;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "vcscramble: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2)
        args[argv[i]] = argv[i + 1];
    if (!args.count("--base") || !args.count("--plain") || !args.count("--output"))
        return Fail("usage: vcscramble --base <ini> --plain <ini> --output <ini>");
    std::vector<std::string> base, plainLines;
    if (!ReadLines(args["--base"], base)) return Fail("cannot read " + args["--base"]);
    if (!ReadLines(args["--plain"], plainLines)) return Fail("cannot read " + args["--plain"]);

    std::string key;
    for (const TEntry& e : ParseIni(base))
        if (Lower(e.Section) == "system" && Lower(e.Key) == "codekey2") key = e.Value;
    if (key.empty()) return Fail("the base file has no \"System\" \"CodeKey2\"");

    // Scrambled lines per section, in the plain file's order.
    std::vector<std::pair<std::string, std::vector<std::string>>> added;
    for (const TEntry& e : ParseIni(plainLines)) {
        std::string hex, error;
        if (!ScrambleText(e.Value, key, hex, error)) return Fail(e.Section + " " + e.Key + ": " + error);
        auto it = added.begin();
        while (it != added.end() && Lower(it->first) != Lower(e.Section))
            ++it;
        if (it == added.end()) it = added.insert(added.end(), {e.Section, {}});
        it->second.push_back(e.Key + "=" + hex);
    }

    std::ostringstream out;
    std::string section;
    auto flush = [&](const std::string& name) {
        for (auto it = added.begin(); it != added.end(); ++it)
            if (Lower(it->first) == Lower(name)) {
                for (const std::string& l : it->second)
                    out << l << "\r\n";
                added.erase(it);
                return;
            }
    };
    for (const std::string& raw : base) {
        std::string line = Trim(raw);
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            flush(section);
            section = Trim(line.substr(1, line.size() - 2));
        }
        out << raw << "\r\n";
    }
    flush(section);
    for (const auto& [name, lines] : added) {
        out << "[" << name << "]\r\n";
        for (const std::string& l : lines)
            out << l << "\r\n";
    }
    const std::string target = args["--output"], temp = target + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f << out.str();
        if (!f.flush()) return Fail("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) return Fail("cannot write " + target);
    return 0;
}
