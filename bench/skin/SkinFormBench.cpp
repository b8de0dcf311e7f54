// A skinned form of 40 controls: from its built-in form to the first full paint (goal under
// 30 ms), and one step of a mouse resize with its repaint (goal under 8 ms). Headless window
// layer, Default skin.
#include <benchmark/benchmark.h>

#include "foundation/BuiltInForms.h"
#include "rtl/Classes.h"
#include "rtl/Writer.h"
#include "skin/SkinEngine.h"
#include "skin/SkinForm.h"
#include "vcl/Application.h"
#include "vcl/Label.h"
#include "vcl/Panels.h"

namespace {

class TBenchForm : public TSkinForm {
    VC_CLASS(TBenchForm, TSkinForm)
public:
    explicit TBenchForm(TComponent* Owner) : TSkinForm(Owner) {}
};

} // namespace

VC_PUBLISH(TBenchForm) {}

namespace {

std::string GStream;
TBuiltInForm GEntry{"TBENCHFORM", nullptr, 0};

// Starts the headless framework with the Default skin and a built-in form of 40 controls.
bool Setup() {
    static bool ready = [] {
        if (!AppStartup(TAppDisplay::Headless, false)) return false;
        RegisterClasses(
            {TPanel::StaticClassInfo(), TLabel::StaticClassInfo(), TBenchForm::StaticClassInfo()});
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            SkinEngine->LoadSkinFile(f);
        TBenchForm model(nullptr);
        model.SetName("BenchForm");
        model.SetBounds(40, 40, 900, 600);
        for (int i = 0; i < 40; ++i) {
            TControl* c;
            if (i % 2) {
                auto* p = new TPanel(&model);
                p->SetCaption("Panel " + std::to_string(i));
                c = p;
            } else {
                auto* l = new TLabel(&model);
                l->SetCaption("Label " + std::to_string(i));
                c = l;
            }
            c->SetName("C" + std::to_string(i));
            c->SetParent(&model);
            c->SetBounds(12 + (i % 5) * 170, 12 + (i / 5) * 60, 160, 48);
        }
        TMemoryStream ms;
        TWriter(&ms).WriteRootComponent(&model);
        GStream.assign(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
        GEntry.Data = reinterpret_cast<const uint8_t*>(GStream.data());
        GEntry.Size = GStream.size();
        RegisterBuiltInForms(&GEntry, 1);
        RegisterFormLoader(&LoadBuiltInForm);
        return true;
    }();
    return ready;
}

void BM_OpenToFirstPaint(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no headless window layer");
        return;
    }
    for (auto _ : state) {
        TBenchForm form(nullptr);
        form.ReadForm();
        form.AfterConstruction();
        form.Show();
        UpdateWindow(form.Handle());
        if (!form.IsSelfDrawn()) state.SkipWithError("the form is not skinned");
    }
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_ResizeStep(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no headless window layer");
        return;
    }
    TBenchForm form(nullptr);
    form.ReadForm();
    form.AfterConstruction();
    form.Show();
    UpdateWindow(form.Handle());
    int step = 0;
    for (auto _ : state) {
        int d = (++step % 20) * 4;
        form.SetBounds(form.Left(), form.Top(), 900 + d, 600 + d);
        UpdateWindow(form.Handle());
    }
}
BENCHMARK(BM_ResizeStep)->Unit(benchmark::kMillisecond);

} // namespace
