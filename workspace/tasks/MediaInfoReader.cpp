#include "workspace/tasks/MediaInfoReader.h"

#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/MediaTaskSource.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/Application.h"
#include "win/WinApi.h"

using namespace engine;

TAddedFile::TAddedFile() = default;
TAddedFile::TAddedFile(TAddedFile&&) noexcept = default;
TAddedFile& TAddedFile::operator=(TAddedFile&&) noexcept = default;
TAddedFile::~TAddedFile() = default;

TMediaTaskVideoSource* TMediaInfoReader::LoadSource(const std::string& Name, int Decoder) {
    return new TMediaTaskVideoSource(Name, Decoder);
}

TAddedKind TMediaInfoReader::Classify(const std::string& Name, TAddOrigin Origin) {
    if (Origin == TAddOrigin::Dropped && WideDirectoryExists(Name)) return TAddedKind::Folder;
    std::string ext = UpperCase(WideExtractFileExt(Name));
    if (ext == ".SWF") return TAddedKind::Flash;
    if (TMediaTaskDVDSource::IsIFOFile(Name)) return TAddedKind::DVDFile;
    if (TMediaTaskDVDSource::IsISOFile(Name)) return TAddedKind::DiscImage;
    if (ext == ".BMP" || ext == ".JPG") return TAddedKind::Picture;
    return TAddedKind::Media;
}

TMediaInfoReader::TMediaInfoReader(TLoader Loader)
    : FLoader(Loader), FWake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TMediaInfoReader::~TMediaInfoReader() {
    Stop();
    if (FWake >= 0) close(FWake);
}

void TMediaInfoReader::Start(std::vector<std::string> Names, int Decoder, TAddOrigin Origin) {
    Stop();
    {
        std::lock_guard g(FLock);
        FResults.clear();
        FFinished = Names.empty();
        FTerminate = false;
    }
    if (Names.empty()) {
        Signal();
        return;
    }
    FThread = std::thread(&TMediaInfoReader::Execute, this, std::move(Names), Decoder, Origin);
}

void TMediaInfoReader::Execute(std::vector<std::string> Names, int Decoder, TAddOrigin Origin) {
    for (size_t i = 0; i < Names.size(); ++i) {
        {
            std::lock_guard g(FLock);
            if (FTerminate) return;
        }
        TAddedFile f;
        f.Index = static_cast<int>(i);
        f.Name = Names[i];
        f.Kind = Classify(f.Name, Origin);
        if (f.Kind == TAddedKind::Media) {
            // A file that cannot be opened (unreadable, gone, not media) gives a source that is
            // not loaded; a decoder that raises is the same failure.
            try {
                f.Source.reset(FLoader(f.Name, Decoder));
            } catch (const std::exception&) {
                f.Source.reset();
            }
            // A still picture read as a video without length is refused as a picture is.
            if (f.Source && f.Source->IsStillPicture()) {
                f.Kind = TAddedKind::Picture;
                f.Source.reset();
            }
        }
        {
            std::lock_guard g(FLock);
            FResults.push_back(std::move(f));
            if (i + 1 == Names.size()) FFinished = true;
        }
        Signal();
    }
}

void TMediaInfoReader::Signal() {
    uint64_t one = 1;
    if (FWake >= 0) {
        [[maybe_unused]] ssize_t n = write(FWake, &one, sizeof one);
    }
}

void TMediaInfoReader::ClearSignal() {
    uint64_t count;
    if (FWake >= 0) {
        [[maybe_unused]] ssize_t n = read(FWake, &count, sizeof count);
    }
}

std::vector<TAddedFile> TMediaInfoReader::TakeResults() {
    ClearSignal();
    std::vector<TAddedFile> out;
    std::lock_guard g(FLock);
    while (!FResults.empty()) {
        out.push_back(std::move(FResults.front()));
        FResults.pop_front();
    }
    return out;
}

bool TMediaInfoReader::Finished() {
    std::lock_guard g(FLock);
    return FFinished;
}

void TMediaInfoReader::RequestStop() {
    std::lock_guard g(FLock);
    FTerminate = true;
}

void TMediaInfoReader::Stop() {
    RequestStop();
    if (FThread.joinable()) FThread.join();
}

bool ReadWhilePumping(TMediaInfoReader& Reader, std::vector<std::string> Names, int Decoder,
                      TAddOrigin Origin, const std::function<void(TAddedFile&)>& Each) {
    Reader.Start(std::move(Names), Decoder, Origin);
    auto pumped = std::chrono::steady_clock::now();
    for (;;) {
        // Finished is asked before the results are taken, so that the last ones are not missed.
        bool finished = Reader.Finished();
        for (TAddedFile& f : Reader.TakeResults()) {
            Each(f);
            if (std::chrono::steady_clock::now() - pumped >= ResultsPumpInterval) {
                Application->ProcessMessages();
                pumped = std::chrono::steady_clock::now();
            }
        }
        if (finished) return true;
        if (Application->Terminated()) {
            Reader.Stop();
            return false;
        }
        int fd = Reader.WakeHandle();
        MsgWaitForMultipleObjects(1, &fd, FALSE, 100, QS_ALLINPUT);
        Application->ProcessMessages();
        pumped = std::chrono::steady_clock::now();
    }
}
