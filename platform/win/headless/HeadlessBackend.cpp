// The backend without a display: windows live only as back buffers in memory; tests inject
// input through the router and read the buffers.
#include "win/Internal.h"

namespace win {
namespace {

class THeadlessBackend : public IWinBackend {
public:
    TRect ScreenRect() override { return State().Screen; }
    TRect WorkArea() override { return State().WorkArea; }
    void CreateNative(TWnd& w) override { w.Native = this; }
    void DestroyNative(TWnd& w) override { w.Native = nullptr; }
    void ShowNative(TWnd&, bool) override {}
    void MoveNative(TWnd&) override {}
    void ShapeNative(TWnd&) override {}
    void RaiseNative(TWnd&) override {}
    void TitleNative(TWnd&) override {}
    void Present(TWnd&, const TRect&) override {}
    void SetCursorShape(HCURSOR) override {}
    void WarpPointer(int, int) override {}
    int EventFd() override { return -1; }
    void PumpEvents(bool) override {}
    uintptr_t NativeId(TWnd&) override { return 0; }
    void ClipboardOwned(const std::string&) override {}
    bool ClipboardText(std::string&) override { return false; }
};

} // namespace

std::unique_ptr<IWinBackend> MakeHeadlessBackend() {
    return std::make_unique<THeadlessBackend>();
}

} // namespace win

void HeadlessSetScreen(const TRect& screen, const TRect& workArea) {
    win::State().Screen = screen;
    win::State().WorkArea = workArea;
}
