#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

namespace {
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("rtl_obj_") + std::to_string(getpid()) + name))
        .string();
}
} // namespace

TEST(StreamsTest, MemoryStreamReadWriteSeek) {
    TMemoryStream m;
    m.WriteBuffer("hello world", 11);
    EXPECT_EQ(m.Size(), 11);
    EXPECT_EQ(m.Position(), 11);
    m.SetPosition(6);
    char buf[16] = {};
    EXPECT_EQ(m.Read(buf, 8), 5);
    EXPECT_STREQ(buf, "world");
    m.SetPosition(0);
    EXPECT_THROW(m.ReadBuffer(buf, 12), EReadError);
    try {
        m.SetPosition(10);
        m.ReadBuffer(buf, 2);
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    m.SetSize(5);
    EXPECT_EQ(m.Position(), 5);
    EXPECT_EQ(std::string(static_cast<char*>(m.Memory()), 5), "hello");

    TStringStream s;
    s.CopyFrom(m, 0);
    EXPECT_EQ(s.DataString(), "hello");
    s.SetPosition(1);
    EXPECT_EQ(s.ReadString(3), "ell");
}

TEST(StreamsTest, FileStreamModesAndErrors) {
    std::string path = TempPath("file.bin");
    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer("abcdef", 6);
        f.SetSize(4);
    }
    {
        TFileStream f(path, fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(f.Size(), 4);
        char c = 0;
        EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
        f.ReadBuffer(&c, 1);
        EXPECT_EQ(c, 'a');
    }
    TMemoryStream m;
    m.LoadFromFile(path);
    EXPECT_EQ(std::string(static_cast<char*>(m.Memory()), 4), "abcd");
    std::filesystem::remove(path);

    try {
        TFileStream f(path, fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), Format(RtlText::FOpenError, {path, SysErrorMessage(ENOENT)}));
    }
    EXPECT_THROW(TFileStream("/nonexistent-dir/x", fmCreate), EFCreateError);
}
