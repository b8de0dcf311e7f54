#include "network/Cookies.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <libpsl.h>

#include "network/HttpDate.h"
#include "network/HttpUtil.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

bool HasControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

bool IsAddress(const std::string& Host) {
    unsigned char buf[16];
    std::string h = Host;
    if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    return inet_pton(AF_INET, h.c_str(), buf) == 1 || inet_pton(AF_INET6, h.c_str(), buf) == 1;
}

bool DomainMatch(const std::string& Host, const std::string& Domain) {
    if (Host == Domain) return true;
    if (IsAddress(Host) || Host.size() <= Domain.size()) return false;
    return Host.compare(Host.size() - Domain.size(), Domain.size(), Domain) == 0 &&
           Host[Host.size() - Domain.size() - 1] == '.';
}

// The public suffix list of the system, else the library's own copy.
const psl_ctx_t* PublicSuffixes() {
    static const psl_ctx_t* const ctx = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return ctx;
}

// A name under which anyone may register ("com", "co.uk"): no cookie may claim it for others.
bool IsPublicSuffix(const std::string& Domain) {
    if (Domain.find('.') == std::string::npos) return true;
    const psl_ctx_t* psl = PublicSuffixes();
    return psl && psl_is_public_suffix2(psl, Domain.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE);
}

bool PathMatch(const std::string& RequestPath, const std::string& CookiePath) {
    if (RequestPath == CookiePath) return true;
    if (RequestPath.compare(0, CookiePath.size(), CookiePath) != 0) return false;
    return CookiePath.back() == '/' || RequestPath[CookiePath.size()] == '/';
}

std::string DefaultPath(std::string RequestPath) {
    RequestPath = RequestPath.substr(0, RequestPath.find('?'));
    if (RequestPath.empty() || RequestPath[0] != '/') return "/";
    size_t last = RequestPath.rfind('/');
    return last == 0 ? "/" : RequestPath.substr(0, last);
}

} // namespace

std::string CookieHostOf(const std::string& HostAndPort) {
    std::string h = HostAndPort;
    if (!h.empty() && h[0] == '[') {
        size_t close = h.find(']');
        return LowerCase(h.substr(0, close == std::string::npos ? h.size() : close + 1));
    }
    return LowerCase(h.substr(0, h.find(':')));
}

TCookie* TCookieCollection::Find(const std::string& Name, const std::string& Path) const {
    for (auto& c : FItems)
        if (SameText(c->Name, Name) && c->Path == Path) return c.get();
    return nullptr;
}

TCookie* TCookieCollection::Add(const std::string& Domain, const std::string& Name, const std::string& Path) {
    auto c = std::make_unique<TCookie>();
    c->Domain = Domain;
    c->Name = Name;
    c->Path = Path;
    FItems.push_back(std::move(c));
    return FItems.back().get();
}

TCookieManager& CookieManager() {
    static TCookieManager manager;
    return manager;
}

void TCookieManager::ParseSetCookie(const std::string& HostText, const std::string& Value,
                                    const std::string& RequestPath) {
    std::string host = CookieHostOf(HostText);
    std::vector<std::pair<std::string, std::string>> parts;
    std::vector<std::string> raw;
    std::string rest = Value;
    while (!rest.empty()) {
        std::string part = Fetch(rest, ";");
        raw.push_back(part);
        size_t eq = part.find('=');
        if (eq == std::string::npos)
            parts.emplace_back(TrimBlanks(part), "");
        else
            parts.emplace_back(TrimBlanks(part.substr(0, eq)), TrimBlanks(part.substr(eq + 1)));
    }
    if (parts.empty() || parts[0].first.empty()) return;
    const std::string& name = parts[0].first;
    const std::string& value = parts[0].second;
    if (value.size() > MaxValueLength || name.size() > MaxValueLength) return;
    // A cookie is sent back as it is stored: nothing that could end a header line.
    if (HasControl(name) || HasControl(value)) return;
    std::string domain = host, path, expires;
    bool hostOnly = true, secure = false, hasExpires = false;
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto& [key, val] = parts[i];
        if (SameText(key, "domain") && !val.empty()) {
            std::string d = LowerCase(val);
            if (d[0] == '.') d.erase(0, 1);
            // Only the host itself or a domain above it; never a public suffix such as "co.uk".
            if (d.empty() || !DomainMatch(host, d)) return;
            if (d != host && !IsAddress(d) && IsPublicSuffix(d)) return;
            domain = d;
            hostOnly = d == host;
        } else if (SameText(key, "path")) {
            path = val;
        } else if (SameText(key, "expires")) {
            expires = val;
            hasExpires = true;
        } else if (SameText(raw[i], "secure") || SameText(key, "secure")) {
            secure = true;
        }
    }
    if (path.empty() || path[0] != '/') path = DefaultPath(RequestPath);
    if (HasControl(path)) return;

    std::lock_guard lock(FLock);
    TCookieCollection& list = FDomains[domain];
    TCookie* c = list.Find(name, path);
    if (!c) {
        if (list.Count() >= MaxPerDomain) list.Delete(0);
        if (CookieCount() >= MaxTotal) {
            if (list.Count() == 0) FDomains.erase(domain);
            return;
        }
        c = list.Add(domain, name, path);
    }
    c->Value = value;
    c->Secure = secure;
    c->HostOnly = hostOnly;
    if (hasExpires) {
        TDateTime e = GMTToLocalDateTime(expires);
        c->Expires = e == 0 ? c->Expires : e;
    }
}

void TCookieManager::Purge(TDateTime Now) {
    for (auto it = FDomains.begin(); it != FDomains.end();) {
        TCookieCollection& list = it->second;
        for (size_t i = list.Count(); i-- > 0;)
            if (list.Item(i).Expires != -1.0 && list.Item(i).Expires < Now) list.Delete(i);
        it = list.Count() == 0 ? FDomains.erase(it) : std::next(it);
    }
}

std::string TCookieManager::GetCookieHeader(const std::string& HostText, const std::string& PathText,
                                            TCookieChannel Channel) {
    std::string host = CookieHostOf(HostText);
    std::string path = PathText.substr(0, PathText.find('?'));
    if (path.empty()) path = "/";
    std::lock_guard lock(FLock);
    Purge(Clock ? Clock() : Now());
    std::vector<const TCookie*> found;
    for (auto& [domain, list] : FDomains) {
        for (auto& c : list) {
            bool hostOk = c->HostOnly ? host == domain : DomainMatch(host, domain);
            if (!hostOk || !PathMatch(path, c->Path)) continue;
            if (c->Secure && Channel != TCookieChannel::Secure) continue;
            found.push_back(c.get());
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const TCookie* a, const TCookie* b) { return a->Path.size() > b->Path.size(); });
    std::string result;
    for (const TCookie* c : found) {
        if (!result.empty()) result += "; ";
        result += c->Name + "=" + c->Value;
    }
    return result;
}

void TCookieManager::Clear() {
    std::lock_guard lock(FLock);
    FDomains.clear();
}

size_t TCookieManager::CookieCount() {
    std::lock_guard lock(FLock);
    size_t n = 0;
    for (auto& [d, list] : FDomains)
        n += list.Count();
    return n;
}
