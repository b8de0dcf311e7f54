#include "workspace/options/HtmlView.h"

#include <algorithm>
#include <cctype>

#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/Canvas.h"
#include "win/Messages.h"

VC_PUBLISH(THtmlView) {}

// ---- parsing --------------------------------------------------------------------------------

namespace {

void AppendUtf8(std::string& Out, uint32_t C) {
    if (C == 0 || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) C = 0xFFFD;
    if (C < 0x80) {
        Out.push_back(static_cast<char>(C));
    } else if (C < 0x800) {
        Out.push_back(static_cast<char>(0xC0 | (C >> 6)));
        Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
    } else if (C < 0x10000) {
        Out.push_back(static_cast<char>(0xE0 | (C >> 12)));
        Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
    } else {
        Out.push_back(static_cast<char>(0xF0 | (C >> 18)));
        Out.push_back(static_cast<char>(0x80 | ((C >> 12) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
    }
}

// Character references as text; an unknown one stays as it was written.
std::string DecodeEntities(std::string_view S) {
    std::string out;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] != '&') {
            out.push_back(S[i]);
            continue;
        }
        size_t semi = S.find(';', i);
        if (semi == std::string_view::npos || semi - i > 10) {
            out.push_back('&');
            continue;
        }
        std::string name(S.substr(i + 1, semi - i - 1));
        uint32_t code = 0;
        if (name == "amp")
            code = '&';
        else if (name == "lt")
            code = '<';
        else if (name == "gt")
            code = '>';
        else if (name == "quot")
            code = '"';
        else if (name == "apos")
            code = '\'';
        else if (name == "nbsp")
            code = ' ';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            if (digits.empty() || digits.size() > 7 ||
                !std::all_of(digits.begin(), digits.end(), [&](char c) {
                    return hex ? std::isxdigit(static_cast<unsigned char>(c))
                               : std::isdigit(static_cast<unsigned char>(c));
                })) {
                out.push_back('&');
                continue;
            }
            code = static_cast<uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10));
            if (code == 0) code = 0xFFFD;
        }
        if (code == 0) {
            out.push_back('&');
            continue;
        }
        AppendUtf8(out, code);
        i = semi;
    }
    return out;
}

struct TTag {
    std::string Name; // lower case
    bool Closing = false;
    std::string Href;
};

// The tag between '<' and '>' (both left out).
TTag ParseTag(std::string_view Inside) {
    TTag tag;
    size_t i = 0;
    if (i < Inside.size() && Inside[i] == '/') {
        tag.Closing = true;
        ++i;
    }
    while (i < Inside.size() && std::isalnum(static_cast<unsigned char>(Inside[i])))
        tag.Name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(Inside[i++]))));
    // Attributes: only a link's address is wanted.
    while (i < Inside.size()) {
        while (i < Inside.size() && (std::isspace(static_cast<unsigned char>(Inside[i])) || Inside[i] == '/'))
            ++i;
        std::string attr;
        while (i < Inside.size() && !std::isspace(static_cast<unsigned char>(Inside[i])) &&
               Inside[i] != '=' && Inside[i] != '/')
            attr.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(Inside[i++]))));
        std::string value;
        while (i < Inside.size() && std::isspace(static_cast<unsigned char>(Inside[i])))
            ++i;
        if (i < Inside.size() && Inside[i] == '=') {
            ++i;
            while (i < Inside.size() && std::isspace(static_cast<unsigned char>(Inside[i])))
                ++i;
            if (i < Inside.size() && (Inside[i] == '"' || Inside[i] == '\'')) {
                const char q = Inside[i++];
                size_t end = Inside.find(q, i);
                if (end == std::string_view::npos) end = Inside.size();
                value = Inside.substr(i, end - i);
                i = end + 1;
            } else {
                while (i < Inside.size() && !std::isspace(static_cast<unsigned char>(Inside[i])))
                    value.push_back(Inside[i++]);
            }
        }
        if (attr == "href") tag.Href = Trim(DecodeEntities(value));
        if (attr.empty() && value.empty()) ++i;
    }
    return tag;
}

bool IsWebAddress(const std::string& Url) {
    if (!StartsText("http://", Url) && !StartsText("https://", Url)) return false;
    return std::none_of(Url.begin(), Url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Elements whose content is never shown.
bool IsHiddenContent(const std::string& Name) {
    static const char* const Hidden[] = {"script", "style",    "head",     "title", "iframe", "object",
                                         "embed",  "noscript", "template", "svg",   "math",   "frameset"};
    return std::any_of(std::begin(Hidden), std::end(Hidden), [&](const char* h) { return Name == h; });
}

class TBuilder {
public:
    std::vector<THtmlBlock> Blocks;

    void Text(const std::string& Raw) {
        std::string collapsed;
        for (char c : DecodeEntities(Raw)) {
            const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
            if (space) {
                if (!collapsed.empty() && collapsed.back() == ' ') continue;
                collapsed.push_back(' ');
            } else if (static_cast<unsigned char>(c) >= 32 || c < 0) {
                collapsed.push_back(c);
            }
        }
        // A block and a line start with their text, not with the blank before it.
        const THtmlBlock* b = FOpen ? &Blocks.back() : nullptr;
        const bool atLineStart = !b || b->Runs.empty() || b->Runs.back().Text == "\n" ||
                                 (!b->Runs.back().Text.empty() && b->Runs.back().Text.back() == ' ');
        if (atLineStart && !collapsed.empty() && collapsed[0] == ' ') collapsed.erase(0, 1);
        if (collapsed.empty()) return;
        AddRun(collapsed);
    }
    void Break() {
        Current();
        AddRun("\n");
    }
    void EndBlock() { FOpen = false; }
    void Item() {
        EndBlock();
        THtmlBlock& b = Current();
        b.Indent = std::max<int>(1, static_cast<int>(FLists.size()));
        if (!FLists.empty() && FLists.back() > 0)
            b.Bullet = std::to_string(FLists.back()++) + ".";
        else
            b.Bullet = "\u2022";
    }
    void OpenList(bool Ordered) {
        EndBlock();
        FLists.push_back(Ordered ? 1 : 0);
    }
    void CloseList() {
        EndBlock();
        if (!FLists.empty()) FLists.pop_back();
    }
    int Bold = 0, Italic = 0;
    std::string Link;

private:
    THtmlBlock& Current() {
        if (!FOpen) {
            Blocks.emplace_back();
            Blocks.back().Indent = static_cast<int>(FLists.size());
            FOpen = true;
        }
        return Blocks.back();
    }
    void AddRun(const std::string& Text) {
        THtmlBlock& b = Current();
        if (!b.Runs.empty() && Text != "\n" && b.Runs.back().Text != "\n" &&
            b.Runs.back().Bold == (Bold > 0) && b.Runs.back().Italic == (Italic > 0) &&
            b.Runs.back().Link == Link) {
            b.Runs.back().Text += Text;
            return;
        }
        b.Runs.push_back({Text, Bold > 0, Italic > 0, Link});
    }
    bool FOpen = false;
    std::vector<int> FLists; // 0 for a bulleted list, the next number for a numbered one
};

} // namespace

std::vector<THtmlBlock> ParseHtmlSubset(const std::string& Html) {
    TBuilder b;
    std::string_view s(Html);
    size_t i = 0;
    while (i < s.size()) {
        size_t lt = s.find('<', i);
        if (lt == std::string_view::npos) lt = s.size();
        if (lt > i) b.Text(std::string(s.substr(i, lt - i)));
        if (lt >= s.size()) break;
        if (s.compare(lt, 4, "<!--") == 0) {
            size_t end = s.find("-->", lt + 4);
            i = end == std::string_view::npos ? s.size() : end + 3;
            continue;
        }
        // The tag ends at the first '>' outside quotes.
        size_t j = lt + 1;
        char quote = 0;
        for (; j < s.size(); ++j) {
            if (quote) {
                if (s[j] == quote) quote = 0;
            } else if (s[j] == '"' || s[j] == '\'') {
                quote = s[j];
            } else if (s[j] == '>') {
                break;
            }
        }
        const TTag tag = ParseTag(s.substr(lt + 1, std::min(j, s.size()) - lt - 1));
        i = j >= s.size() ? s.size() : j + 1;
        if (tag.Name.empty()) continue; // "<!DOCTYPE", "<?xml" and stray '<'
        if (!tag.Closing && IsHiddenContent(tag.Name)) {
            // Everything up to the matching end tag is dropped, whatever it holds.
            const std::string lower = LowerCase(std::string(s.substr(i)));
            size_t end = lower.find("</" + tag.Name);
            if (end == std::string::npos) break;
            size_t gt = lower.find('>', end);
            i = gt == std::string::npos ? s.size() : i + gt + 1;
            continue;
        }
        const std::string& n = tag.Name;
        if (n == "br") {
            b.Break();
        } else if (n == "p" || n == "div" || n == "h1" || n == "h2" || n == "h3" || n == "h4" ||
                   n == "blockquote" || n == "body" || n == "table" || n == "tr") {
            b.EndBlock();
        } else if (n == "b" || n == "strong" || n == "th") {
            b.Bold = std::max(0, b.Bold + (tag.Closing ? -1 : 1));
        } else if (n == "i" || n == "em") {
            b.Italic = std::max(0, b.Italic + (tag.Closing ? -1 : 1));
        } else if (n == "ul" || n == "ol") {
            if (tag.Closing)
                b.CloseList();
            else
                b.OpenList(n == "ol");
        } else if (n == "li") {
            if (tag.Closing)
                b.EndBlock();
            else
                b.Item();
        } else if (n == "a") {
            b.Link = !tag.Closing && IsWebAddress(tag.Href) ? tag.Href : std::string();
        }
        // Every other element (pictures, forms, fonts, frames...) adds nothing but its text.
    }
    return std::move(b.Blocks);
}

std::string HtmlBlocksText(const std::vector<THtmlBlock>& Blocks) {
    auto trimEnd = [](std::string& S) {
        while (!S.empty() && (S.back() == ' ' || S.back() == '\n'))
            S.pop_back();
    };
    std::string out;
    for (const THtmlBlock& b : Blocks) {
        std::string line = b.Bullet.empty() ? "" : b.Bullet + " ";
        for (const THtmlRun& r : b.Runs) {
            if (r.Text == "\n") trimEnd(line);
            line += r.Text;
        }
        trimEnd(line);
        if (line.empty() || line == b.Bullet) continue;
        out += line + "\n";
    }
    return out;
}

// ---- the view -------------------------------------------------------------------------------

THtmlView::THtmlView(TComponent* AOwner) : TFSPanel(AOwner) {
    SetTabStop(true);
}

void THtmlView::SetHtml(const std::string& Html) {
    FBlocks = ParseHtmlSubset(Html);
    FScrollTop = 0;
    FLaidOut = false;
    FLineHeight = 0;
    Invalidate();
}

void THtmlView::SetFontFor(bool Bold, bool Italic, bool Link) {
    TFontStyles style;
    if (Bold) style.Include(fsBold);
    if (Italic) style.Include(fsItalic);
    if (Link) style.Include(fsUnderline);
    Canvas()->Font()->Assign(Font());
    Canvas()->Font()->SetStyle(style);
    if (Link) Canvas()->Font()->SetColor(static_cast<TColor>(0x00C95925));
}

void THtmlView::Layout() {
    FBoxes.clear();
    const int margin = 8, indentStep = 18;
    const int right = std::max(margin + 40, ClientWidth() - margin);
    SetFontFor(false, false, false);
    const int lineHeight = LineHeight();
    int y = margin;
    for (const THtmlBlock& block : FBlocks) {
        const int left = margin + block.Indent * indentStep;
        int x = left;
        bool any = false;
        if (!block.Bullet.empty()) {
            SetFontFor(false, false, false);
            const int w = Canvas()->TextWidth(block.Bullet);
            FBoxes.push_back({TRect{left - w - 5, y, left - 5, y + lineHeight}, block.Bullet});
        }
        for (const THtmlRun& run : block.Runs) {
            if (run.Text == "\n") {
                x = left;
                y += lineHeight;
                continue;
            }
            SetFontFor(run.Bold, run.Italic, !run.Link.empty());
            // Words wrap at blanks; a word wider than the line stands alone on it.
            size_t p = 0;
            while (p < run.Text.size()) {
                size_t sp = run.Text.find(' ', p);
                std::string word =
                    run.Text.substr(p, sp == std::string::npos ? std::string::npos : sp - p + 1);
                p = sp == std::string::npos ? run.Text.size() : sp + 1;
                const int w = Canvas()->TextWidth(word);
                if (x > left && x + Canvas()->TextWidth(Trim(word)) > right) {
                    x = left;
                    y += lineHeight;
                    if (word == " ") continue;
                }
                FBoxes.push_back({TRect{x, y, x + w, y + lineHeight}, word, run.Bold, run.Italic, run.Link});
                x += w;
                any = true;
            }
        }
        if (any || !block.Bullet.empty()) y += lineHeight + 4;
    }
    FHeight = y + margin;
    FLaidOut = true;
}

int THtmlView::LineHeight() {
    if (FLineHeight == 0) {
        SetFontFor(false, false, false);
        FLineHeight = std::max(8, Canvas()->TextHeight("Ag") + 2);
    }
    return FLineHeight;
}

int THtmlView::ContentHeight() {
    if (!FLaidOut) Layout();
    return FHeight;
}

void THtmlView::Paint() {
    TFSPanel::Paint();
    if (!FLaidOut) Layout();
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsClear);
    for (const TBox& box : FBoxes) {
        TRect r = box.Bounds;
        r.Top -= FScrollTop;
        r.Bottom -= FScrollTop;
        if (r.Bottom < 0 || r.Top > ClientHeight()) continue;
        SetFontFor(box.Bold, box.Italic, !box.Link.empty());
        c->TextOut(r.Left, r.Top, box.Text);
    }
}

void THtmlView::Resize() {
    TFSPanel::Resize();
    FLaidOut = false;
    FLineHeight = 0;
    Invalidate();
}

std::string THtmlView::LinkAt(int X, int Y) {
    if (!FLaidOut) Layout();
    for (const TBox& box : FBoxes)
        if (!box.Link.empty() && X >= box.Bounds.Left && X < box.Bounds.Right &&
            Y + FScrollTop >= box.Bounds.Top && Y + FScrollTop < box.Bounds.Bottom)
            return box.Link;
    return {};
}

void THtmlView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The wheel and the keys scroll the notes once they were clicked.
    if (CanFocus()) SetFocus();
    TFSPanel::MouseDown(Button, Shift, X, Y);
}

void THtmlView::MouseMove(TShiftState Shift, int X, int Y) {
    TFSPanel::MouseMove(Shift, X, Y);
    SetCursor(LinkAt(X, Y).empty() ? crDefault : crHandPoint);
}

void THtmlView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFSPanel::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const std::string link = LinkAt(X, Y);
    // Only web addresses reach the desktop's browser (the parser keeps no other).
    if (!link.empty()) WideShellExecute(0, "open", link, "", "", 1);
}

void THtmlView::ScrollBy(int Delta) {
    const int most = std::max(0, ContentHeight() - ClientHeight());
    const int top = std::clamp(FScrollTop + Delta, 0, most);
    if (top == FScrollTop) return;
    FScrollTop = top;
    Invalidate();
}

void THtmlView::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_MOUSEWHEEL: {
        const auto delta = static_cast<int16_t>((Message.WParam >> 16) & 0xFFFF);
        ScrollBy(-delta / 120 * 3 * LineHeight());
        Message.Result = 0;
        return;
    }
    case WM_KEYDOWN:
        if (Message.WParam == VK_DOWN || Message.WParam == VK_NEXT) {
            ScrollBy(Message.WParam == VK_DOWN ? LineHeight() : ClientHeight() - LineHeight());
            return;
        }
        if (Message.WParam == VK_UP || Message.WParam == VK_PRIOR) {
            ScrollBy(Message.WParam == VK_UP ? -LineHeight() : -(ClientHeight() - LineHeight()));
            return;
        }
        break;
    default:
        break;
    }
    TFSPanel::WndProc(Message);
}

bool WBLoadHTMLFmt(THtmlView* View, const std::string& Body) {
    if (!View) return false;
    View->SetHtml(
        "<html>\r\n<head>\r\n<meta content=\"text/html; charset=unicode\" http-equiv=\"content-type\" />\r\n"
        "<title></title>\r\n</head>\r\n<body style=\"font-size:9pt\">\r\n" +
        Body + "</body>\r\n</html>\r\n");
    return true;
}
