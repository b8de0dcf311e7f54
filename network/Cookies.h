#pragma once
// The process-wide cookie store: cookies of "Set-Cookie" answers kept per domain in memory,
// matched by domain and path when a request is built.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rtl/Types.h"

class TCookie {
public:
    std::string Name;
    std::string Value;
    std::string Path;
    std::string Domain;
    TDateTime Expires = -1.0; // -1: ends with the program
    bool Secure = false;
    // Sent to the host that set it only (no "domain" attribute).
    bool HostOnly = true;
    void Assign(const TCookie& Source) { *this = Source; }
};

class TCookieCollection {
public:
    // Cookies are told apart by name (without regard to case) and path.
    TCookie* Find(const std::string& Name, const std::string& Path) const;
    TCookie* Add(const std::string& Domain, const std::string& Name, const std::string& Path);
    void Delete(size_t Index) { FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Index)); }
    size_t Count() const { return FItems.size(); }
    TCookie& Item(size_t Index) const { return *FItems[Index]; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TCookie>> FItems;
};

enum class TCookieChannel { Plain, Secure };

class TCookieManager {
public:
    static constexpr size_t MaxValueLength = 4096;
    static constexpr size_t MaxPerDomain = 50;
    static constexpr size_t MaxTotal = 3000;

    // RequestPath gives the default path of a cookie that names none.
    void ParseSetCookie(const std::string& Host, const std::string& Value,
                        const std::string& RequestPath = "/");
    std::string GetCookieHeader(const std::string& Host, const std::string& Path,
                                TCookieChannel Channel = TCookieChannel::Plain);
    void Clear();
    size_t CookieCount();
    // The current local time; tests replace it.
    TDateTime (*Clock)() = nullptr;

private:
    void Purge(TDateTime Now);
    std::recursive_mutex FLock;
    std::map<std::string, TCookieCollection> FDomains; // lower-case domain
};

TCookieManager& CookieManager();
// "host" or "host:port" to the lower-case host alone.
std::string CookieHostOf(const std::string& HostAndPort);
