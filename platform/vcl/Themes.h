#pragma once
// The system look is the classic one: visual themes are neither available nor enabled, so
// controls draw themselves with the system colours and metrics of the window layer.
class TThemeServices {
public:
    bool ThemesAvailable() const { return false; }
    bool ThemesEnabled() const { return false; }
};

inline TThemeServices* ThemeServices() {
    static TThemeServices services;
    return &services;
}
