#pragma once
// The stream classes: an abstract byte stream, streams over a POSIX file descriptor and over
// memory, and a stream over a text.
#include <cstdint>
#include <string>

#include "Object.h"

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// File modes: the access in the low two bits, the share mode above (accepted, not enforced:
// POSIX has no share modes).
enum : uint16_t {
    fmCreate = 0xFFFF,
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
};

class TStream : public TObject {
public:
    // Both return the number of bytes moved; 0 at the end or on an error.
    virtual int32_t Read(void* Buffer, int32_t Count) = 0;
    virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
    // Returns the new position, or -1 when the stream cannot seek there.
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

    // Raise EReadError "Stream read error" / EWriteError "Stream write error" when fewer
    // bytes moved.
    void ReadBuffer(void* Buffer, int32_t Count);
    void WriteBuffer(const void* Buffer, int32_t Count);
    // Copies Count bytes from Source's position; Count 0 copies all of Source from its start.
    int64_t CopyFrom(TStream& Source, int64_t Count);

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t NewSize);
};

// A stream over an open file descriptor that it does not own.
class THandleStream : public TStream {
public:
    explicit THandleStream(int AHandle) : FHandle(AHandle) {}
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    int Handle() const { return FHandle; }

protected:
    int FHandle;
};

// A stream over a file it opens by name and closes when freed.
class TFileStream : public THandleStream {
public:
    // EFCreateError "Cannot create file "%s". %s" / EFOpenError "Cannot open file "%s". %s".
    TFileStream(const std::string& FileName, uint16_t Mode);
    ~TFileStream() override;
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
};

// Reading and seeking over a block of memory set by a derived class.
class TCustomMemoryStream : public TStream {
public:
    int32_t Read(void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SaveToStream(TStream& Stream);
    void SaveToFile(const std::string& FileName);
    void* Memory() const { return FMemory; }
    int64_t Size() override { return FSize; }

protected:
    void SetPointer(void* Ptr, int64_t Size) {
        FMemory = Ptr;
        FSize = Size;
    }
    int64_t FPosition = 0;

private:
    void* FMemory = nullptr;
    int64_t FSize = 0;
};

// A growable block of memory that the stream owns.
class TMemoryStream : public TCustomMemoryStream {
public:
    ~TMemoryStream() override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    void SetSize(int64_t NewSize) override;
    void Clear();
    void LoadFromStream(TStream& Stream);
    void LoadFromFile(const std::string& FileName);
    int64_t Capacity() const { return FCapacity; }
    void SetCapacity(int64_t NewCapacity);

private:
    int64_t FCapacity = 0;
};

// A stream over a text it holds.
class TStringStream : public TStream {
public:
    explicit TStringStream(std::string AString = {}) : FDataString(std::move(AString)) {}
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    std::string ReadString(int32_t Count);
    void WriteString(const std::string& AString);
    const std::string& DataString() const { return FDataString; }

private:
    std::string FDataString;
    int64_t FPosition = 0;
};
