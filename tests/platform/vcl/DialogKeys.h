#pragma once
// Drives the framework's modal dialogs by key presses from the dialog-shown hook.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "VclFixture.h"
#include "vcl/Dialogs.h"

// The keys to press once the next dialog shows, and how many dialogs showed since.
inline std::function<void(TForm*)>* GDrive = nullptr;
inline int GShown = 0;
// Presses the keys the first time a dialog shows; a dialog still open after them, or shown
// again, is ended so that a failing test cannot hang in the modal loop.
inline void Drive(TForm* F) {
    if (GDrive && GShown++ == 0) (*GDrive)(F);
    if (F->ModalResult() == mrNone) F->SetModalResult(mrAbort);
}
inline void Press(UINT Vk, char32_t Ch = 0) {
    VclTestKey(Vk, Ch);
    Application->ProcessMessages();
}
inline void TypeText(const std::string& Text) {
    for (char c : Text)
        Press(static_cast<UINT>(c >= 'a' && c <= 'z' ? c - 32 : c), static_cast<unsigned char>(c));
}

// The headless framework with the hook set and a fresh folder Root holding "sub".
class DialogKeysTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        Root = std::filesystem::temp_directory_path() / ("vc-dialogs-" + std::to_string(getpid()));
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "sub");
        SetDialogShownHook(&Drive);
    }
    void TearDown() override {
        SetDialogShownHook(nullptr);
        GDrive = nullptr;
        std::filesystem::remove_all(Root);
        VclTest::TearDown();
    }
    // Runs Show with Keys pressed once the dialog shows.
    bool WithKeys(const std::function<bool()>& Show, std::function<void(TForm*)> Keys) {
        GDrive = &Keys;
        GShown = 0;
        bool r = Show();
        GDrive = nullptr;
        return r;
    }
    std::filesystem::path Root;
};
