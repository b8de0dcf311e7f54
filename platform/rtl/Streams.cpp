#include "Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "SysUtils.h"

namespace {
// The position a seek asks for in a stream of the given size (not yet limited to it).
int64_t SeekTarget(int64_t Position, int64_t Size, int64_t Offset, TSeekOrigin Origin) {
    switch (Origin) {
    case soBeginning:
        return Offset;
    case soCurrent:
        return Position + Offset;
    case soEnd:
        return Size + Offset;
    }
    return Position;
}
} // namespace

// ---- TStream ---------------------------------------------------------------------------------

void TStream::ReadBuffer(void* Buffer, int32_t Count) {
    if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(RtlText::ReadError);
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count) {
    if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(RtlText::WriteError);
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
    if (Count == 0) {
        Source.SetPosition(0);
        Count = Source.Size();
    }
    if (Count <= 0) return 0;
    constexpr int32_t MaxBufSize = 0xF000;
    int64_t result = Count;
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(std::min<int64_t>(Count, MaxBufSize)) + 1]);
    while (Count > 0) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(Count, MaxBufSize));
        Source.ReadBuffer(buffer.get(), n);
        WriteBuffer(buffer.get(), n);
        Count -= n;
    }
    return result;
}

int64_t TStream::Size() {
    int64_t pos = Seek(0, soCurrent);
    int64_t result = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return result;
}

void TStream::SetSize(int64_t) {}

// ---- THandleStream ---------------------------------------------------------------------------

int32_t THandleStream::Read(void* Buffer, int32_t Count) {
    if (Count <= 0) return 0;
    ssize_t done = 0;
    while (done < Count) {
        ssize_t n = ::read(FHandle, static_cast<char*>(Buffer) + done, static_cast<size_t>(Count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return static_cast<int32_t>(done);
}

int32_t THandleStream::Write(const void* Buffer, int32_t Count) {
    if (Count <= 0) return 0;
    ssize_t done = 0;
    while (done < Count) {
        ssize_t n =
            ::write(FHandle, static_cast<const char*>(Buffer) + done, static_cast<size_t>(Count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return static_cast<int32_t>(done);
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    int whence = Origin == soBeginning ? SEEK_SET : (Origin == soCurrent ? SEEK_CUR : SEEK_END);
    return ::lseek(FHandle, static_cast<off_t>(Offset), whence);
}

void THandleStream::SetSize(int64_t NewSize) {
    Seek(NewSize, soBeginning);
    if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) RaiseLastOSError();
}

// ---- TFileStream -----------------------------------------------------------------------------

namespace {
std::string ExpandedName(const std::string& name) {
    std::error_code ec;
    auto p = std::filesystem::absolute(name, ec);
    return ec ? name : p.lexically_normal().string();
}

int OpenFile(const std::string& FileName, uint16_t Mode) {
    if ((Mode & fmCreate) == fmCreate) {
        int fd = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            int err = errno;
            throw EFCreateError(
                Format(RtlText::FCreateError, {ExpandedName(FileName), SysErrorMessage(err)}));
        }
        return fd;
    }
    int access = (Mode & 3) == fmOpenWrite ? O_WRONLY : ((Mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY);
    int fd = ::open(FileName.c_str(), access | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        throw EFOpenError(Format(RtlText::FOpenError, {ExpandedName(FileName), SysErrorMessage(err)}));
    }
    return fd;
}
} // namespace

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode)
    : THandleStream(OpenFile(FileName, Mode)), FFileName(FileName) {}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

// ---- TCustomMemoryStream ---------------------------------------------------------------------

int32_t TCustomMemoryStream::Read(void* Buffer, int32_t Count) {
    if (FPosition < 0 || Count <= 0) return 0;
    int64_t n = std::min<int64_t>(FSize - FPosition, Count);
    if (n <= 0) return 0;
    std::memcpy(Buffer, static_cast<const char*>(FMemory) + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return static_cast<int32_t>(n);
}

int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    FPosition = SeekTarget(FPosition, FSize, Offset, Origin);
    return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream& Stream) {
    int64_t left = FSize;
    const char* p = static_cast<const char*>(FMemory);
    while (left > 0) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(left, 0x40000000));
        Stream.WriteBuffer(p, n);
        p += n;
        left -= n;
    }
}

void TCustomMemoryStream::SaveToFile(const std::string& FileName) {
    TFileStream f(FileName, fmCreate);
    SaveToStream(f);
}

// ---- TMemoryStream ---------------------------------------------------------------------------

TMemoryStream::~TMemoryStream() {
    std::free(Memory());
}

void TMemoryStream::SetCapacity(int64_t NewCapacity) {
    if (NewCapacity < 0) NewCapacity = 0;
    if (NewCapacity == FCapacity) return;
    void* p = nullptr;
    if (NewCapacity == 0) {
        std::free(Memory());
    } else {
        p = std::realloc(Memory(), static_cast<size_t>(NewCapacity));
        if (!p) throw EStreamError("Out of memory while expanding memory stream");
    }
    FCapacity = NewCapacity;
    SetPointer(p, std::min(Size(), NewCapacity));
}

void TMemoryStream::SetSize(int64_t NewSize) {
    if (NewSize < 0) NewSize = 0;
    int64_t oldPos = FPosition;
    if (NewSize > FCapacity) {
        // Grow in 8 KiB steps so that repeated small writes do not copy every time.
        SetCapacity(std::max<int64_t>((NewSize + 0x1FFF) & ~int64_t(0x1FFF), FCapacity + FCapacity / 4));
    }
    SetPointer(Memory(), NewSize);
    if (oldPos > NewSize) Seek(0, soEnd);
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
    if (FPosition < 0 || Count <= 0) return 0;
    int64_t end = FPosition + Count;
    if (end > Size()) SetSize(end);
    std::memcpy(static_cast<char*>(Memory()) + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = end;
    return Count;
}

void TMemoryStream::Clear() {
    SetCapacity(0);
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
    Stream.SetPosition(0);
    int64_t count = Stream.Size();
    SetSize(count);
    if (count > 0) {
        char* p = static_cast<char*>(Memory());
        int64_t left = count;
        while (left > 0) {
            int32_t n = static_cast<int32_t>(std::min<int64_t>(left, 0x40000000));
            Stream.ReadBuffer(p, n);
            p += n;
            left -= n;
        }
    }
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

// ---- TStringStream ---------------------------------------------------------------------------

int32_t TStringStream::Read(void* Buffer, int32_t Count) {
    if (FPosition < 0 || Count <= 0) return 0;
    int64_t n = std::min<int64_t>(static_cast<int64_t>(FDataString.size()) - FPosition, Count);
    if (n <= 0) return 0;
    std::memcpy(Buffer, FDataString.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return static_cast<int32_t>(n);
}

int32_t TStringStream::Write(const void* Buffer, int32_t Count) {
    if (FPosition < 0 || Count <= 0) return 0;
    size_t end = static_cast<size_t>(FPosition) + static_cast<size_t>(Count);
    if (end > FDataString.size()) FDataString.resize(end);
    std::memcpy(FDataString.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = static_cast<int64_t>(end);
    return Count;
}

int64_t TStringStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    int64_t size = static_cast<int64_t>(FDataString.size());
    FPosition = std::clamp<int64_t>(SeekTarget(FPosition, size, Offset, Origin), 0, size);
    return FPosition;
}

void TStringStream::SetSize(int64_t NewSize) {
    FDataString.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)));
    if (FPosition > NewSize) FPosition = static_cast<int64_t>(FDataString.size());
}

std::string TStringStream::ReadString(int32_t Count) {
    int64_t n =
        std::clamp<int64_t>(static_cast<int64_t>(FDataString.size()) - FPosition, 0, std::max(Count, 0));
    std::string result = FDataString.substr(static_cast<size_t>(FPosition), static_cast<size_t>(n));
    FPosition += n;
    return result;
}

void TStringStream::WriteString(const std::string& AString) {
    Write(AString.data(), static_cast<int32_t>(AString.size()));
}
