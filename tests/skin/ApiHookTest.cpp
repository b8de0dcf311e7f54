#include <gtest/gtest.h>
#include <sys/mman.h>

#include <array>
#include <cstring>
#include <vector>

#include "skin/ApiHook.h"
#include "tests/platform/win/WinTestUtil.h"

extern "C" int HookCallerSetScrollInfo(HWND wnd, int bar, const SCROLLINFO* si, BOOL redraw);

using namespace skin;

namespace {

struct TLengthCase {
    std::vector<uint8_t> Bytes;
    int Length;
};

class Ia32Length : public ::testing::TestWithParam<TLengthCase> {};

TEST_P(Ia32Length, DecodesTheOpcodeMaps) {
    std::vector<uint8_t> code = GetParam().Bytes;
    code.resize(16, 0x90);
    EXPECT_EQ(GetInstructionLength(code.data(), TCodeMode::IA32), GetParam().Length);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, Ia32Length,
    ::testing::Values(TLengthCase{{0x8B, 0xFF}, 2}, TLengthCase{{0x55}, 1}, TLengthCase{{0x8B, 0xEC}, 2},
                      TLengthCase{{0x8B, 0x44, 0x24, 0x04}, 4}, TLengthCase{{0xE8, 1, 2, 3, 4}, 5},
                      TLengthCase{{0x66, 0xB8, 0x34, 0x12}, 4}, TLengthCase{{0xC8, 0x10, 0x00, 0x00}, 4},
                      // disp32 without base, 16-bit addressing, group immediates, far and moffs forms
                      TLengthCase{{0x8B, 0x05, 1, 2, 3, 4}, 6}, TLengthCase{{0x67, 0x8B, 0x06, 1, 2}, 5},
                      TLengthCase{{0xF7, 0xC0, 1, 2, 3, 4}, 6}, TLengthCase{{0xF7, 0xD8}, 2},
                      TLengthCase{{0xF6, 0x45, 0x08, 0x01}, 4}, TLengthCase{{0x9A, 1, 2, 3, 4, 5, 6}, 7},
                      TLengthCase{{0xA1, 1, 2, 3, 4}, 5}, TLengthCase{{0x64, 0xA1, 0, 0, 0, 0}, 6},
                      TLengthCase{{0x0F, 0x84, 1, 2, 3, 4}, 6}, TLengthCase{{0x81, 0xEC, 0, 1, 0, 0}, 6},
                      TLengthCase{{0xD9, 0x45, 0xF8}, 3}, TLengthCase{{0xC2, 0x08, 0x00}, 3}));

TEST(X64Length, DecodesThisMachinesSet) {
    const std::vector<std::pair<std::vector<uint8_t>, int>> cases = {{{0xF3, 0x0F, 0x1E, 0xFA}, 4},
                                                                     {{0x48, 0x89, 0xE5}, 3},
                                                                     {{0x48, 0x8B, 0x05, 1, 2, 3, 4}, 7},
                                                                     {{0xC3}, 1}};
    for (auto [bytes, length] : cases) {
        bytes.resize(16, 0x90);
        EXPECT_EQ(GetInstructionLength(bytes.data(), TCodeMode::X64), length);
    }
}

// A page that is mapped but cannot be read stands for code we may not touch.
struct TGuardPage {
    void* Page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ~TGuardPage() { munmap(Page, 4096); }
};

TEST(InstructionLength, UnreadableCodeHasNoLength) {
    TGuardPage guard;
    EXPECT_EQ(GetInstructionLength(nullptr), 0);
    EXPECT_EQ(GetInstructionLength(guard.Page, TCodeMode::IA32), 0);
    EXPECT_EQ(GetInstructionLength(guard.Page, TCodeMode::X64), 0);
}

// Executable copy of a small function: mov edi,edi; push rbp; mov ebp,esp; pop rbp;
// lea eax,[rdi+1]; ret. It returns its argument plus one.
struct TCodePage {
    uint8_t* Code = static_cast<uint8_t*>(
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    TCodePage() {
        const uint8_t body[] = {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x5D, 0x8D, 0x47, 0x01, 0xC3};
        std::memcpy(Code, body, sizeof body);
        mprotect(Code, 4096, PROT_READ | PROT_EXEC);
    }
    ~TCodePage() { munmap(Code, 4096); }
    int (*Fn() const)(int) { return reinterpret_cast<int (*)(int)>(Code); }
};

int (*GTrampoline)(int) = nullptr;
int TimesTen(int x) {
    return GTrampoline(x) * 10;
}

TEST(HookCode, SavesWholeInstructionsAndTheTrampolineRunsTheOriginal) {
    TCodePage page;
    ASSERT_EQ(page.Fn()(4), 5);
    void* trampoline = nullptr;
    ASSERT_TRUE(HookCode(page.Code, reinterpret_cast<void*>(&TimesTen), &trampoline));
    GTrampoline = reinterpret_cast<int (*)(int)>(trampoline);
    const uint8_t* block = static_cast<uint8_t*>(trampoline) - HookHeaderSize;
    void* recorded;
    std::memcpy(&recorded, block, sizeof recorded);
    EXPECT_EQ(recorded, page.Code);
    EXPECT_EQ(block[sizeof(void*)], 5);
    EXPECT_EQ(page.Code[0], 0xE9);
    EXPECT_EQ(page.Fn()(4), 50);
    EXPECT_EQ(GTrampoline(4), 5);
    ASSERT_TRUE(UnhookCode(trampoline));
    EXPECT_EQ(page.Code[0], 0x8B);
    EXPECT_EQ(page.Fn()(4), 5);
}

TEST(HookCode, TargetsThatCannotBePatchedFailWithoutChange) {
    TGuardPage guard;
    void* trampoline = reinterpret_cast<void*>(1);
    EXPECT_FALSE(HookCode(guard.Page, reinterpret_cast<void*>(&TimesTen), &trampoline));
    EXPECT_EQ(trampoline, nullptr);
    EXPECT_FALSE(HookCode(nullptr, reinterpret_cast<void*>(&TimesTen), &trampoline));
    EXPECT_FALSE(HookProc("user32.dll", "NoSuchFunction", reinterpret_cast<void*>(&TimesTen), &trampoline));
    EXPECT_EQ(trampoline, nullptr);
    EXPECT_FALSE(HookProc("nosuch.dll", "SetScrollInfo", reinterpret_cast<void*>(&TimesTen), &trampoline));
    EXPECT_FALSE(UnhookCode(nullptr));
    void* original = reinterpret_cast<void*>(1);
    EXPECT_EQ(PatchImports(nullptr, reinterpret_cast<void*>(&TimesTen), &original), 0);
    EXPECT_EQ(original, nullptr);
}

TEST(ResolveJumpThunk, FollowsAnIndirectJumpThroughItsSlot) {
    // The thunk and its slot both static, so the 32-bit displacement reaches.
    static void* slot = reinterpret_cast<void*>(&TimesTen);
    static std::array<uint8_t, 12> thunk = {0xFF, 0x25, 0, 0, 0, 0, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90};
    int32_t disp = static_cast<int32_t>(reinterpret_cast<intptr_t>(&slot) -
                                        reinterpret_cast<intptr_t>(thunk.data() + 6));
    std::memcpy(thunk.data() + 2, &disp, 4);
    EXPECT_EQ(ResolveJumpThunk(thunk.data()), reinterpret_cast<void*>(&TimesTen));
    EXPECT_EQ(ResolveJumpThunk(reinterpret_cast<void*>(&TimesTen)), reinterpret_cast<void*>(&TimesTen));
}

// SetScrollInfo reached from another module: the replacement counts and passes on to what it
// was given as the original.
using TSetScrollInfo = int (*)(HWND, int, const SCROLLINFO*, BOOL);
TSetScrollInfo GOriginal = nullptr;
int GReplacementCalls = 0;
int CountingSetScrollInfo(HWND wnd, int bar, const SCROLLINFO* si, BOOL redraw) {
    ++GReplacementCalls;
    return GOriginal(wnd, bar, si, redraw);
}

class HookWindow : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        Wnd = MakeTop(WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0, 200, 200);
        GReplacementCalls = 0;
    }
    int SetRangeFromOtherModule(int max) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE;
        si.nMax = max;
        si.nPage = 10;
        return HookCallerSetScrollInfo(Wnd, SB_VERT, &si, TRUE);
    }
    int StoredMax() {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE;
        GetScrollInfo(Wnd, SB_VERT, &si);
        return si.nMax;
    }
    HWND Wnd = nullptr;
};

TEST_F(HookWindow, ImportPatchingRedirectsAnotherModulesCalls) {
    void* original = nullptr;
    int patched = PatchImports(reinterpret_cast<void*>(&SetScrollInfo),
                               reinterpret_cast<void*>(&CountingSetScrollInfo), &original);
    ASSERT_GE(patched, 1);
    GOriginal = reinterpret_cast<TSetScrollInfo>(original);
    SetRangeFromOtherModule(99);
    EXPECT_EQ(GReplacementCalls, 1);
    EXPECT_EQ(StoredMax(), 99);
    // Patching back restores every slot.
    void* back = nullptr;
    EXPECT_EQ(PatchImports(reinterpret_cast<void*>(&CountingSetScrollInfo), original, &back), patched);
    SetRangeFromOtherModule(50);
    EXPECT_EQ(GReplacementCalls, 1);
    EXPECT_EQ(StoredMax(), 50);
}

TEST_F(HookWindow, DetourRedirectsAnotherModulesCallsAndTheTrampolineReachesTheOriginal) {
    void* trampoline = nullptr;
    ASSERT_TRUE(HookProc("user32.dll", "SetScrollInfo", reinterpret_cast<void*>(&CountingSetScrollInfo),
                         &trampoline));
    GOriginal = reinterpret_cast<TSetScrollInfo>(trampoline);
    SetRangeFromOtherModule(77);
    EXPECT_EQ(GReplacementCalls, 1);
    EXPECT_EQ(StoredMax(), 77);
    ASSERT_TRUE(UnhookCode(trampoline));
    SetRangeFromOtherModule(60);
    EXPECT_EQ(GReplacementCalls, 1);
    EXPECT_EQ(StoredMax(), 60);
}

} // namespace
