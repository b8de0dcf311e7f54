#pragma once
// One encoding run: pictures and sound from two stages (or packets, for stream copy) into one
// output file. The file is written under a temporary name beside the output and renamed only
// when it is complete; a failed or stopped run leaves nothing under the output name.
#include "Stages.h"
#include "media/converter/Converter.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media::ff {

using TEncodeRecord = std::array<uint32_t, 28>;

class TEncodeJob {
public:
    TEncodeJob(std::shared_ptr<TVideoStage> video, std::shared_ptr<TAudioStage> audio);
    void SetOutputFile(const std::string& fileName) { FOutput = fileName; }
    const std::string& OutputFile() const { return FOutput; }
    void SetRecord(const uint32_t* words);
    const TEncodeRecord& Record() const { return FRecord; }
    // Source range in seconds; an end of 0 or below means the end of the source.
    void SetRange(double start, double end) {
        FStart = start;
        FEnd = end;
    }
    // Splits the output: mode 1 every value milliseconds, mode 2 every value KiB; 0 does not.
    // Parts are named "<name>_<n><ext>" (PartFileName) when there is more than one. Stream copy
    // is not split.
    void SetSplit(int32_t mode, int64_t value) {
        FSplitMode = mode;
        FSplitValue = value;
    }
    // The files the last successful run wrote.
    const std::vector<std::string>& Targets() const { return FTargets; }
    // Encodes to the end. progress gets positions out of 10000. True when the file is complete.
    bool Run(const std::function<void(int)>& progress = {});
    // Ends a run early; the run then fails and removes its temporary file. A stop asked for
    // before the run begins holds until ClearStop.
    void RequestStop() { FStop = true; }
    void ClearStop() { FStop = false; }
    // Holds the run between frames while set.
    void SetPaused(bool paused) { FPaused = paused; }
    const std::string& LastError() const { return FError; }

private:
    std::shared_ptr<TVideoStage> FVideo;
    std::shared_ptr<TAudioStage> FAudio;
    std::string FOutput;
    TEncodeRecord FRecord{};
    double FStart = 0, FEnd = 0;
    std::atomic<bool> FStop{false}, FPaused{false};
    int32_t FSplitMode = 0;
    int64_t FSplitValue = 0;
    std::vector<std::string> FTargets;
    std::string FError;
};

// Bytes an output of the given record and length would take (0 when it cannot be told).
uint64_t EstimateDiskSpace(const uint32_t* record, double seconds);

double RecordFrameRate(const uint32_t* record);

} // namespace media::ff
