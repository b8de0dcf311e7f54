#pragma once
// A named mutex of this user's session: a lock file in the runtime folder. The first holder
// owns it; later ones learn that it exists.
#include <string>

namespace shell {

class TNamedMutex {
public:
    // Opens (or makes) the lock file named after Name; characters that cannot stand in a file
    // name are replaced. Never waits.
    explicit TNamedMutex(const std::string& Name);
    ~TNamedMutex(); // releases and closes
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    bool Valid() const { return FFd >= 0; }
    // True when another holder had it already when this one was made.
    bool AlreadyExists() const { return FAlreadyExists; }
    bool Owned() const { return FOwned; }
    void Release();
    const std::string& FileName() const { return FFileName; }

private:
    int FFd = -1;
    bool FAlreadyExists = false;
    bool FOwned = false;
    std::string FFileName;
};

} // namespace shell
