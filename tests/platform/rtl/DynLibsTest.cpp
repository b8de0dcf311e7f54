#include <gtest/gtest.h>

#include <string>

#include "rtl/DynLibs.h"

namespace {
using TAdd = int (*)(int, int);
using TAnswer = int (*)();
} // namespace

TEST(DynLibsTest, RefusesBareAndRelativeNames) {
    EXPECT_EQ(LoadLibrary("libm.so.6"), nullptr);
    EXPECT_NE(GetLastLibraryError().find("not an absolute path"), std::string::npos);
    EXPECT_EQ(LoadLibrary("./x.so"), nullptr);
    EXPECT_EQ(LoadLibrary(""), nullptr);
}

TEST(DynLibsTest, MissingFileGivesTheLoaderText) {
    EXPECT_EQ(LoadLibrary("/nonexistent/QZ_None.so"), nullptr);
    EXPECT_NE(GetLastLibraryError().find("/nonexistent/QZ_None.so"), std::string::npos);
}

TEST(DynLibsTest, BindsByNameAndByOrdinal) {
    HMODULE h = LoadLibrary(VC_TEST_DYNLIB);
    ASSERT_NE(h, nullptr) << GetLastLibraryError();
    EXPECT_EQ(GetLastLibraryError(), "");
    EXPECT_EQ(GetModuleFileName(h), VC_TEST_DYNLIB);

    auto add = reinterpret_cast<TAdd>(GetProcAddress(h, "TestAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_EQ(reinterpret_cast<TAdd>(GetProcAddress(h, "#3")), add);
    EXPECT_EQ(reinterpret_cast<TAdd>(GetProcAddress(h, 3u)), add);
    auto answer = reinterpret_cast<TAnswer>(GetProcAddress(h, "#7"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    for (const char* missing : {"NoSuchEntry", "#4", "#9", "#", "#x", "#0", "DepOnly"}) {
        EXPECT_EQ(GetProcAddress(h, missing), nullptr) << missing;
        EXPECT_NE(GetLastLibraryError(), "") << missing;
    }
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(DynLibsTest, LibraryWithoutOrdinalTable) {
    HMODULE h = LoadLibrary(VC_TEST_DYNDEP);
    ASSERT_NE(h, nullptr) << GetLastLibraryError();
    EXPECT_NE(GetProcAddress(h, "DepOnly"), nullptr);
    EXPECT_EQ(GetProcAddress(h, "#1"), nullptr);
    FreeLibrary(h);
}
