#pragma once
// Runs a test in a fixed time zone and restores the previous one.
#include <cstdlib>
#include <ctime>
#include <string>

class TZoneGuard {
public:
    explicit TZoneGuard(const char* zone) {
        const char* old = std::getenv("TZ");
        FHad = old != nullptr;
        if (FHad) FOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TZoneGuard() {
        if (FHad)
            setenv("TZ", FOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TZoneGuard(const TZoneGuard&) = delete;
    TZoneGuard& operator=(const TZoneGuard&) = delete;

private:
    bool FHad = false;
    std::string FOld;
};
