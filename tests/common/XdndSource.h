#pragma once
// A drag source on its own X connection, as a file manager is: it offers files as text/uri-list
// to the window under a root point (XdndEnter, XdndPosition, XdndDrop) and answers the target's
// selection request. In-process, the test pumps its own loop and calls Serve; against another
// program, DropFiles serves until the drop is finished. Xlib stays inside XdndSource.cpp (its
// names clash with the framework's).
#include <memory>
#include <string>
#include <vector>

#include "tests/common/EventWait.h"

class TXdndSource {
public:
    TXdndSource();
    ~TXdndSource();
    TXdndSource(const TXdndSource&) = delete;
    TXdndSource& operator=(const TXdndSource&) = delete;
    bool Ok() const;

    // file:// addresses with every byte outside the unreserved set escaped.
    static std::string FileUri(const std::string& Path);
    // The window under a root point that takes drops (0 for none): the first window from the
    // top-level one down that says it is XdndAware.
    unsigned long TargetAt(int X, int Y);
    // Enters the target and offers the files at a root point; false when no window takes drops.
    bool Begin(int X, int Y, const std::vector<std::string>& Files);
    void Drop();
    void Leave();
    // Takes the target's answers and serves its request for the data.
    void Serve();
    // The whole drag, serving on its own (the target is another program): true when the target
    // accepted and finished the drop.
    bool DropFiles(int X, int Y, const std::vector<std::string>& Files,
                   int TimeoutMs = kEventWaitSeconds * 1000);

    // The root rectangle of the first mapped top-level window whose title is Name.
    bool FindWindow(const std::string& Name, int& X, int& Y, int& W, int& H);

    bool StatusSeen = false, Accepted = false, Finished = false, FinishedOk = false;

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};
