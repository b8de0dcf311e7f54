#pragma once
// The DVD creation window over a task manager of its own, on the headless display or on the
// real one, with a private configuration, work folder and output folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "common/MediaFixtures.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "workspace/dvdcreate/DVDCreateForm.h"

namespace dvdcreatetest {

// A clip of testsrc and a tone, Seconds long, at 320 x 240.
inline std::string Clip(int Seconds) {
    const std::string s = std::to_string(Seconds);
    return media::test::GeneratedFile(
        "dvdcreate-" + s + "s.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=" + s, "-f",
                                     "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + s,
                                     "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

inline std::string Tone(int Seconds) {
    const std::string s = std::to_string(Seconds);
    return media::test::GeneratedFile(
        "dvdcreate-tone-" + s + "s.m4a",
        {"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=" + s, "-c:a", "aac"});
}

inline engine::TMediaBaseTask* AddTask(engine::TMediaTaskMgr& Mgr, const std::string& File) {
    auto* t = new engine::TMediaBaseTask(Mgr.Tasks(), new engine::TMediaTaskVideoSource(File, 0), "");
    EXPECT_TRUE(t->GetSource()->Loaded) << File;
    t->Name = File;
    Mgr.Tasks()->Add(t);
    return t;
}

class DVDCreateTest : public ::testing::Test {
protected:
    void StartEnv(const TMainWindowEnvOptions& Options) {
        ASSERT_NO_FATAL_FAILURE(Env.Start(Options, Config.Path()));
        if (!Env.Running()) return;
        // The window clears the menu thumbnail folder of the temporary folder when it opens:
        // windows of tests running beside this one must not clear this one's.
        ::setenv("TMPDIR", Config.Path().c_str(), 1);
        Work = Config.Path() + "/work";
        Output = Config.Path() + "/out";
        MainConfig.WriteString("System", "TempFolder", Work);
        MainConfig.WriteString("Output", "DVDToDVDFolderPath", Output);
        MainConfig.WriteString("Output", "DVDToISOPath", Output + "/Holiday.iso");
        MainConfig.WriteInteger("Output", "TemplateID", 1);
        MainConfig.WriteBool("Output", "EnableMenuBackMusic", false);
        MainConfig.WriteBool("Output", "EnableMenuBackPicture", false);
        MainConfig.WriteString("Output", "MenuLabel", "");
    }
    void SetUp() override {
        TMainWindowEnvOptions options;
        options.Pictures = TTestPictures::Registered;
        options.SkinFiles = {"Controls", "SkinForm", "Pictures"};
        StartEnv(options);
    }
    void TearDown() override {
        Form.reset();
        Mgr.Tasks()->Clear();
        SetDVDBurnerDrives({});
        ::unsetenv("TMPDIR");
        if (Env.Running()) Env.Stop();
    }
    TDVDCreateForm* Make() {
        Form.reset(CreateDVDCreateForm(Application, &Mgr, nullptr));
        return Form.get();
    }

    TTestFolder Config{"dvdcreate"};
    TMainWindowEnv Env;
    engine::TMediaTaskMgr Mgr;
    std::unique_ptr<TDVDCreateForm> Form;
    std::string Work, Output;
};

} // namespace dvdcreatetest
