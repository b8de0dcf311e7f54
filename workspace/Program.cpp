// Entry point of the program: the command line, the interface thread, the framework on a
// display, the main window, and the message loop until the window closes.
#include <cstdio>

#include "foundation/BuiltInForms.h"
#include "foundation/WideFileUtils.h"
#include "foundation/XFormReader.h"
#include "rtl/Streams.h"
#include "rtl/Threads.h"
#include "vcl/Forms.h"

namespace {
// Until the configuration names it ("System" "FullName"), the window carries this name.
const char* const ProductName = "Video Converter";

// A form class's built-in stream, compiled into the program.
bool LoadBuiltInForm(TComponent* Instance, const TClassInfo* Class) {
    const TBuiltInForm* f = FindBuiltInForm(Class->Name);
    if (!f || !IsBuiltInFormStream(*f)) return false;
    TMemoryStream s;
    s.WriteBuffer(f->Data, static_cast<int32_t>(f->Size));
    s.SetPosition(0);
    ReadFormStream(s, Instance);
    return true;
}

// Form files beside the program replace the built-in forms.
bool LoadFormFile(TComponent* Instance, const TClassInfo* RootAncestor) {
    std::string fileName;
    return LoadXFormComponent(Instance, RootAncestor, "", fileName);
}
} // namespace

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    InitMainThread();
    if (!AppStartup(TAppDisplay::Auto, true)) {
        std::fprintf(stderr, "%s: no display could be opened (is DISPLAY set?)\n", ProductName);
        return 1;
    }
    RegisterFormLoader(&LoadBuiltInForm);
    SetFormFileLoader(&LoadFormFile);
    int code = 0;
    try {
        Application->Title = ProductName;
        TForm* mainForm = nullptr;
        Application->CreateForm(mainForm);
        mainForm->SetCaption(ProductName);
        mainForm->SetBounds(0, 0, 640, 480);
        mainForm->SetPosition(poScreenCenter);
        Application->Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", ProductName, e.what());
        code = 1;
    }
    AppShutdown();
    return code;
}
