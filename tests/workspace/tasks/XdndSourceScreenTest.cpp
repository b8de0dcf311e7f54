// On the real display: the test's drag source drops files with awkward names on a window of
// ours, which receives exactly those names; a window that takes no files refuses the drop.
// Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/OleInit.h"
#include "rtl/StringList.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/common/XdndSource.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "win/WinApi.h"

namespace {

class TDropForm : public TForm {
public:
    using TForm::TForm;
    TStringList Names;
    int Drops = 0;

protected:
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_DROPFILES) {
            ++Drops;
            GetDroppedFiles(reinterpret_cast<HDROP>(Message.WParam), &Names);
            return;
        }
        TForm::WndProc(Message);
    }
};

class XdndSourceScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
        ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
        Form = new TDropForm(Application);
        Form->SetBounds(200, 150, 400, 300);
        Form->Show();
        ASSERT_TRUE(PumpUntil([&] { return Form->HandleAllocated() && IsWindowVisible(Form->Handle()); }));
        Pump(200);
    }
    void TearDown() override {
        delete Form;
        if (std::getenv("DISPLAY")) AppShutdown();
    }
    TDropForm* Form = nullptr;
};

TEST_F(XdndSourceScreenTest, DroppedNamesArriveAsTheyAre) {
    DragAcceptFiles(Form->Handle(), TRUE);
    TXdndSource src;
    ASSERT_TRUE(src.Ok());
    const std::vector<std::string> names = {"/tmp/a b/with spaces.mp4", "/tmp/quotes 'one' \"two\".avi",
                                            "/tmp/видео_映像_é.mkv", "/tmp/percent%20sign#hash?.mp4"};
    TPoint p = Form->ClientToScreen(TPoint{100, 100});
    ASSERT_TRUE(src.Begin(p.X, p.Y, names));
    ASSERT_TRUE(PumpUntil([&] {
        src.Serve();
        return src.StatusSeen;
    }));
    EXPECT_TRUE(src.Accepted);
    src.Drop();
    ASSERT_TRUE(PumpUntil([&] {
        src.Serve();
        return src.Finished && Form->Drops > 0;
    }));
    EXPECT_TRUE(src.FinishedOk);
    ASSERT_EQ(Form->Names.Count(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Form->Names.Get(static_cast<int>(i)), names[i]);
}

TEST_F(XdndSourceScreenTest, AWindowThatTakesNoFilesRefusesTheDrop) {
    TXdndSource src;
    ASSERT_TRUE(src.Ok());
    TPoint p = Form->ClientToScreen(TPoint{100, 100});
    ASSERT_TRUE(src.Begin(p.X, p.Y, {"/tmp/x.mp4"}));
    ASSERT_TRUE(PumpUntil([&] {
        src.Serve();
        return src.StatusSeen;
    }));
    EXPECT_FALSE(src.Accepted);
    src.Leave();
    Pump(100);
    EXPECT_EQ(Form->Drops, 0);
}

} // namespace
