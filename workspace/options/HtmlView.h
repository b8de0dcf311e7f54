#pragma once
// A skinned view of a small, safe part of HTML: paragraphs, bold, italic, lists, line breaks
// and links. Nothing is ever fetched and no script runs: pictures, frames, scripts and styles
// are dropped, and a link opens in the desktop's browser only when it is a web address.
#include <string>
#include <vector>

#include "controls/FSPanel.h"

struct THtmlRun {
    std::string Text; // "\n" is a line break
    bool Bold = false;
    bool Italic = false;
    std::string Link; // an http or https address, or empty
};

struct THtmlBlock {
    int Indent = 0;     // list depth
    std::string Bullet; // "•" or "3." for list items; empty for paragraphs
    std::vector<THtmlRun> Runs;
};

// The blocks of a document or fragment; text outside the subset's elements is kept as text.
std::vector<THtmlBlock> ParseHtmlSubset(const std::string& Html);
// The blocks as text: one line per block, bullets first ("• item"), runs joined.
std::string HtmlBlocksText(const std::vector<THtmlBlock>& Blocks);

class THtmlView : public TFSPanel {
    VC_CLASS(THtmlView, TFSPanel)
public:
    explicit THtmlView(TComponent* AOwner);

    void SetHtml(const std::string& Html);
    const std::vector<THtmlBlock>& Blocks() const { return FBlocks; }
    int ScrollTop() const { return FScrollTop; }
    int ContentHeight();
    // The link under a point of the client area; empty when there is none.
    std::string LinkAt(int X, int Y);

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    struct TBox {
        TRect Bounds;
        std::string Text;
        bool Bold = false, Italic = false;
        std::string Link;
    };
    void Layout();
    void ScrollBy(int Delta);
    void SetFontFor(bool Bold, bool Italic, bool Link);
    int LineHeight();

    std::vector<THtmlBlock> FBlocks;
    std::vector<TBox> FBoxes;
    bool FLaidOut = false;
    int FHeight = 0;
    int FLineHeight = 0; // measured once the font is known
    int FScrollTop = 0;
    std::string FPressedLink;
};

// Shows Body in the view as the body of a page of its own.
bool WBLoadHTMLFmt(THtmlView* View, const std::string& Body);
