#pragma once
// Reads the media information of the files being added on a worker thread, in the order of the
// names, so that the window keeps repainting while a long list is added. The worker touches no
// window object: each result carries the name's position and a loaded (or failed) source, and the
// interface thread takes the results and makes the tasks and rows.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class TMediaTaskVideoSource;
}

// What a name turned out to be.
enum class TAddedKind {
    Media,     // a media file; Source is set (Loaded tells whether it could be read)
    Folder,    // a dropped folder
    Flash,     // a ".swf" file, never added
    Picture,   // a ".bmp" or ".jpg" file, or a still picture read as a video; never added
    DVDFile,   // an IFO file, read on the interface thread
    DiscImage, // a disc image, read on the interface thread
};

struct TAddedFile {
    int Index = 0;
    std::string Name;
    TAddedKind Kind = TAddedKind::Media;
    std::unique_ptr<engine::TMediaTaskVideoSource> Source;
    TAddedFile();
    TAddedFile(TAddedFile&&) noexcept;
    TAddedFile& operator=(TAddedFile&&) noexcept;
    ~TAddedFile();
};

// Whether the names come from a drop: only then is a folder among them refused as a folder.
enum class TAddOrigin { Chosen, Dropped };

class TMediaInfoReader {
public:
    // Reads one media file; replaceable so that tests can hold the worker at a known point.
    using TLoader = engine::TMediaTaskVideoSource* (*)(const std::string& Name, int Decoder);
    static engine::TMediaTaskVideoSource* LoadSource(const std::string& Name, int Decoder);
    static TAddedKind Classify(const std::string& Name, TAddOrigin Origin);

    explicit TMediaInfoReader(TLoader Loader = &LoadSource);
    ~TMediaInfoReader();
    TMediaInfoReader(const TMediaInfoReader&) = delete;
    TMediaInfoReader& operator=(const TMediaInfoReader&) = delete;

    // Starts reading; a reader reads one list.
    void Start(std::vector<std::string> Names, int Decoder, TAddOrigin Origin);
    // Results ready since the last call, in name order (interface thread).
    std::vector<TAddedFile> TakeResults();
    // Readable whenever results are waiting (for MsgWaitForMultipleObjects).
    int WakeHandle() const { return FWake; }
    // Every name has been read.
    bool Finished();
    // Asks the worker to end after the file it reads now; Stop also waits for it.
    void RequestStop();
    // Ends the worker; the names not read yet are dropped.
    void Stop();

private:
    void Execute(std::vector<std::string> Names, int Decoder, TAddOrigin Origin);
    void Signal();
    void ClearSignal();
    TLoader FLoader;
    std::mutex FLock;
    std::deque<TAddedFile> FResults;
    bool FFinished = false;
    bool FTerminate = false;
    int FWake = -1;
    std::thread FThread;
};

// Reads Names with Reader and hands each result to Each on this thread, in name order, while the
// application's messages keep flowing (windows repaint, timers fire): between results too, once
// a results' pump interval has passed, so a long batch of results does not hold the loop up.
// Returns false when the application was ended first; the names not delivered then are dropped.
inline constexpr std::chrono::milliseconds ResultsPumpInterval{16};
bool ReadWhilePumping(TMediaInfoReader& Reader, std::vector<std::string> Names, int Decoder,
                      TAddOrigin Origin, const std::function<void(TAddedFile&)>& Each);
