#pragma once
// The thumbnail worker of the photo view. It never touches a row or a window object: a job
// carries a row's serial number and file name, the worker decodes the picture into a pixel
// buffer and posts it back; the interface thread applies it only when the row still exists.
// The worker ends itself after an idle time-out and is made again by the next request.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win/WinTypes.h"

struct GpImage;

struct TThumbJob {
    uint64_t Serial = 0; // the row's serial number, never its address
    std::string FileName;
    int Width = 0, Height = 0; // the picture area inside the cell
    int Quality = 0;           // the interpolation used to reduce the picture, 0 to 7
};

struct TThumbResult {
    uint64_t Serial = 0;
    bool Failed = false;
    // Another program still writes the file: nothing was read, the row is asked for again.
    bool InUse = false;
    int Width = 0, Height = 0;    // of Pixels, at most the job's area
    std::vector<uint32_t> Pixels; // 0xAARRGGBB, top row first
};

// Whether a new job is built next or after the waiting ones.
enum class TThumbOrder { Next, Last };

class TThumbThread {
public:
    // Builds one thumbnail; replaceable so that tests can hold a build at a known point.
    using TBuilder = void (*)(const TThumbJob& Job, TThumbResult& Result);
    // A missing file fails; a file held open for writing is left for later; a file that no
    // decoder reads shows the desktop's icon of its kind, else it fails.
    static void BuildPicture(const TThumbJob& Job, TThumbResult& Result);
    // The picture (or a video's first frame) fitted into the job's area.
    static void DecodePicture(const TThumbJob& Job, TThumbResult& Result);
    // A decoded picture reduced or enlarged into the area with its shape kept.
    static void FitImage(GpImage* Image, int Width, int Height, int Quality, TThumbResult& Result);

    // Results are announced to Target with NotifyMsg (posted, never sent).
    TThumbThread(HWND Target, UINT NotifyMsg, TBuilder Builder = &BuildPicture,
                 std::chrono::milliseconds IdleTimeout = std::chrono::milliseconds(20000));
    ~TThumbThread();
    TThumbThread(const TThumbThread&) = delete;
    TThumbThread& operator=(const TThumbThread&) = delete;

    // Queues a job unless the row is queued or being built; starts the thread when it is not
    // running.
    // A job built next makes the worker pause 5 ms before it looks at the queue when it wakes
    // (the window asks for the rows it paints one after another); a job built last, none.
    void Request(TThumbJob Job, TThumbOrder Order);
    // Drops a row's job; when it is being built, its result will not be delivered.
    void Forget(uint64_t Serial);
    // Ends the thread and drops every job and result.
    void Stop();
    // Results built since the last call (interface thread).
    std::vector<TThumbResult> TakeResults();
    bool Running();
    int Starts() const { return FStarts; }
    std::chrono::milliseconds WakeDelay();

private:
    void Execute();
    HWND FTarget;
    UINT FNotifyMsg;
    TBuilder FBuilder;
    std::chrono::milliseconds FIdleTimeout;
    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<TThumbJob> FQueue;
    std::vector<TThumbResult> FResults;
    std::chrono::milliseconds FWakeDelay{0};
    uint64_t FBuilding = 0;
    bool FBuildingForgotten = false;
    bool FRunning = false;
    bool FTerminate = false;
    std::thread FThread;
    int FStarts = 0;
};
