// The real program under Xvfb (skipped without DISPLAY) with a main-window form file beside it
// that reads well but cannot make the window: one holding only a caption, and the whole form
// with a client size no screen can show. The file is left aside with the reason in the log, and
// the built-in form makes the main window at its own size.
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

class FormFile : public ProgramEndToEnd {
protected:
    fs::path FormPath() { return Program / "TMainForm.xfm"; }
    void WriteForm(const std::string& Body) {
        std::ofstream(FormPath()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xform>\n"
                                  << Body << "\n</xform>\n";
    }
    // The main window's form as the program writes it (its -MakeFormRes switch).
    std::string ExportedMainForm() {
        const std::string forms = Home / "forms.xml";
        std::thread answer([] {
            if (WaitFor([] { return FindWindow("Information") != 0; }, 60))
                RunTool({"xdotool", "key", "Return"});
        });
        RunTool({"env", "HOME=" + Home.Path(), "XDG_CONFIG_HOME=" + Home / ".config",
                 Program / "videoconverter", "-MakeFormRes:" + forms});
        answer.join();
        const std::string text = ReadAll(forms);
        const size_t a = text.find("<TMainForm "), b = text.find("</TMainForm>");
        if (a == std::string::npos || b == std::string::npos) return {};
        return text.substr(a, b + 12 - a);
    }
    // The program started with the form file: its main window at the built-in size, the splash
    // gone, and the log saying why the file was not used.
    void ExpectBuiltInMainWindow(const std::string& Why) {
        Start();
        unsigned long main = 0;
        ASSERT_TRUE(WaitFor([&] { return (main = FindWindowOf(Pid, "Video Converter")) != 0; }, 60))
            << "the main window is shown with the built-in caption";
        EXPECT_TRUE(WaitFor([&] { return FindWindowOf(Pid, "SplashForm") == 0; })) << "the splash goes";
        const TGeometry g = Geometry(main);
        EXPECT_GE(g.Width, FormValue("ClientWidth"));
        EXPECT_GE(g.Height, FormValue("ClientHeight"));
        EXPECT_LT(g.Width, FormValue("ClientWidth") + 40) << "the built-in width, with its frame";
        EXPECT_LT(g.Height, FormValue("ClientHeight") + 80) << "the built-in height, with its frame";
        Shot("FormFile_main_window.png");
        const std::string log = ReadAll(Program / "Log/Log.txt");
        EXPECT_NE(log.find("Form file " + FormPath().string() + " of TMainForm not used: " + Why),
                  std::string::npos)
            << log;
        EXPECT_TRUE(fs::exists(FormPath())) << "the user's file is left as it is";
        EXPECT_TRUE(Running());
    }
};

} // namespace

TEST_F(FormFile, HoldingOnlyACaptionIsNotUsed) {
    WriteForm("<TMainForm Name=\"MainForm\"><Caption ValueType=\"String\">Hello</Caption></TMainForm>");
    ExpectBuiltInMainWindow("it has no component ");
}

TEST_F(FormFile, WithAClientSizeNoScreenCanShowIsNotUsed) {
    std::string form = ExportedMainForm();
    ASSERT_FALSE(form.empty()) << "the forms were written";
    for (const std::string key : {"ClientWidth", "ClientHeight"}) {
        const size_t at = form.find(key + "=\"");
        ASSERT_NE(at, std::string::npos) << key << " in " << form.substr(0, 400);
        const size_t end = form.find('"', at + key.size() + 2);
        form.replace(at, end + 1 - at, key + "=\"2147483647\"");
    }
    WriteForm(form);
    ExpectBuiltInMainWindow("its size (");
}
