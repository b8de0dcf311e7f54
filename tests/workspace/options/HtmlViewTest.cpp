// The release-notes view: the safe part of HTML it shows, what it drops, and its links.
#include <filesystem>
#include <memory>

#include "tests/workspace/options/OptionsTestEnv.h"
#include "workspace/options/HtmlView.h"

namespace {

TEST(HtmlSubset, ShowsTextParagraphsListsAndBreaks) {
    const struct {
        const char* Html;
        const char* Text;
    } cases[] = {
        {"<p>One</p><p>Two  words\n here</p>", "One\nTwo words here\n"},
        {"Line<br>next<BR/>last", "Line\nnext\nlast\n"},
        {"<ul><li>a</li><li>b</li></ul>", "\u2022 a\n\u2022 b\n"},
        {"<ol><li>a<li>b</ol>", "1. a\n2. b\n"},
        {"&lt;tag&gt; &amp; &quot;q&quot; &#65;&#x42; &bogus;", "<tag> & \"q\" AB &bogus;\n"},
        {"<!-- hidden --><p>seen</p>", "seen\n"},
        {"<html><head><title>T</title><meta x></head><body>B</body></html>", "B\n"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(HtmlBlocksText(ParseHtmlSubset(k.Html)), k.Text) << k.Html;
}

TEST(HtmlSubset, ScriptsStylesFramesAndPicturesAddNothing) {
    const char* cases[] = {
        "<script>alert(1)</script>ok",
        "<SCRIPT type='text/javascript'>var a = '</p>';</SCRIPT>ok",
        "<style>p{color:red}</style>ok",
        "<iframe src='https://evil.example/'>frame text</iframe>ok",
        "<img src='https://tracker.example/pixel.gif' onerror='x()'>ok",
        "<object data='x.swf'>fallback</object>ok",
        "<script>never closed ok",
    };
    for (const char* html : cases) {
        const std::string text = HtmlBlocksText(ParseHtmlSubset(html));
        EXPECT_TRUE(text == "ok\n" || text.empty()) << html << " gave " << text;
    }
    EXPECT_EQ(HtmlBlocksText(ParseHtmlSubset("<script>never closed ok")), "");
}

TEST(HtmlSubset, BoldItalicAndOnlyWebLinks) {
    auto blocks =
        ParseHtmlSubset("<b>bold <i>both</i></b> <em>it</em> <a href=\"https://example.org/n\">web</a>"
                        " <a href='javascript:alert(1)'>script</a> <a href=\"file:///etc/passwd\">file</a>");
    ASSERT_EQ(blocks.size(), 1u);
    std::vector<std::tuple<std::string, bool, bool, std::string>> runs;
    for (const THtmlRun& r : blocks[0].Runs)
        runs.emplace_back(r.Text, r.Bold, r.Italic, r.Link);
    const decltype(runs) expected = {
        {"bold ", true, false, ""},
        {"both", true, true, ""},
        {" ", false, false, ""},
        {"it", false, true, ""},
        {" ", false, false, ""},
        {"web", false, false, "https://example.org/n"},
        {" script file", false, false, ""},
    };
    EXPECT_EQ(runs, expected);
}

class HtmlViewTest : public OptionsTestEnv {};

TEST_F(HtmlViewTest, AClickOnALinkOpensItWithTheDesktop) {
    const std::string opener = Env.Home("opener.sh"), opened = Env.Home("opened.txt");
    Env.Write(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    SetShellOpenProgram(opener);
    std::unique_ptr<TForm> form(new TForm(Application));
    form->SetBounds(10, 10, 400, 300);
    auto* view = new THtmlView(form.get());
    view->SetParent(form.get());
    view->SetBounds(0, 0, 380, 260);
    view->SetHtml("<p>Notes <a href=\"https://example.org/notes\">here</a></p>" + std::string(200, 'x'));
    form->Show();
    Application->ProcessMessages();
    // The link's box: scan the first line for it.
    int x = -1;
    for (int i = 0; i < 380 && x < 0; ++i)
        if (!view->LinkAt(i, 12).empty()) x = i;
    ASSERT_GE(x, 0);
    EXPECT_EQ(view->LinkAt(x, 12), "https://example.org/notes");
    TPoint p = view->ClientToScreen(TPoint{x + 2, 12});
    VclTestClick(p.X, p.Y);
    Application->ProcessMessages();
    ASSERT_TRUE(PumpUntil([&] { return ReadText(opened).find('\n') != std::string::npos; }));
    EXPECT_EQ(ReadText(opened), "https://example.org/notes\n");
    SetShellOpenProgram("");
}

TEST_F(HtmlViewTest, LongNotesWrapAndScrollWithTheWheel) {
    std::unique_ptr<TForm> form(new TForm(Application));
    form->SetBounds(10, 10, 300, 200);
    auto* view = new THtmlView(form.get());
    view->SetParent(form.get());
    view->SetBounds(0, 0, 200, 100);
    std::string html = "<ul>";
    for (int i = 0; i < 40; ++i)
        html += "<li>item number " + std::to_string(i) + " with words that wrap</li>";
    view->SetHtml(html + "</ul>");
    form->Show();
    Application->ProcessMessages();
    EXPECT_GT(view->ContentHeight(), 100 * 4);
    TPoint p = view->ClientToScreen(TPoint{50, 50});
    VclTestClick(p.X, p.Y); // the wheel goes to the focused window
    Application->ProcessMessages();
    ASSERT_TRUE(view->Focused());
    ASSERT_EQ(GetFocus(), view->Handle());
    VclTestWheel(-120, p.X, p.Y);
    Application->ProcessMessages();
    EXPECT_GT(view->ScrollTop(), 0);
    for (int i = 0; i < 200; ++i)
        VclTestWheel(-120, p.X, p.Y);
    Application->ProcessMessages();
    EXPECT_EQ(view->ScrollTop(), view->ContentHeight() - view->ClientHeight()) << "it stops at the end";
}

} // namespace
