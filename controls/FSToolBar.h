#pragma once
// A tool bar that lets its parent's background show through (the main window's menu bar on a
// skinned form) and paints double-buffered.
#include "vcl/ToolBar.h"

class TFSToolBar : public TToolBar {
    VC_CLASS(TFSToolBar, TToolBar)
public:
    using TToolBar::TToolBar;
    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    void SetParentBackground(bool Value);
};
