#include "workspace/editors/EditorPreview.h"

#include <cmath>
#include <fstream>
#include <regex>

#include "engine/DibImage.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/WideFileUtils.h"
#include "rtl/MathUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/Application.h"
#include "vcl/GraphicsObjects.h"
#include "workspace/services/PrjUtils.h"

namespace workspace {

bool IsPlaying(engine::TMediaPlayer* Player) {
    return Player && Player->State() == engine::psPlaying;
}

bool IsPaused(engine::TMediaPlayer* Player) {
    return Player && Player->State() == engine::psPaused;
}

bool PauseIfPlaying(engine::TMediaPlayer* Player) {
    const bool playing = IsPlaying(Player);
    if (playing) Player->Pause();
    return playing;
}

void ResumeIfWanted(engine::TMediaPlayer* Player, bool Resume) {
    if (!Resume || !Player || IsPlaying(Player)) return;
    if (IsPaused(Player))
        Player->Resume();
    else
        Player->Play();
}

bool TranslatePlayButton(TMessage& Message, TComponent* Button, const std::string& Name,
                         engine::TMediaPlayer* Player) {
    if (Message.Msg != WM_TRANSLATECONTROL || !Button || Message.WParam != reinterpret_cast<WPARAM>(Button))
        return false;
    TranslateComponentAs(Button, IsPlaying(Player) ? "btnPause" : Name);
    Message.Result = 1;
    return true;
}

void StopAndPump(engine::TMediaPlayer* Player) {
    if (!Player) return;
    Player->Stop();
    if (Application) Application->ProcessMessages();
}

namespace {
uint32_t WholeSeconds(double Seconds) {
    return Seconds > 0 && std::isfinite(Seconds) ? static_cast<uint32_t>(Round(Seconds)) : 0;
}
} // namespace

std::string EditorTimeCaption(double Seconds, double Length) {
    return SecondsToTimeStr(WholeSeconds(Seconds)) + "/" + SecondsToTimeStr(WholeSeconds(Length));
}

int SliderPositionOf(double Seconds, double Length, int Min, int Max) {
    if (Length <= 0 || !std::isfinite(Seconds)) return Min;
    return static_cast<int>(Round(static_cast<double>(Max - Min) / Length * Seconds)) + Min;
}

double SliderTimeOf(int Position, double Length, int Min, int Max) {
    if (Max <= Min) return 0;
    return static_cast<double>(Position - Min) * Length / static_cast<double>(Max - Min);
}

engine::TFontDescription FontToDescription(TFont* Font) {
    engine::TFontDescription d;
    if (!Font) return d;
    d.Name = Font->Name();
    d.Size = Font->Size();
    d.Color = static_cast<uint32_t>(Font->Color()) & 0xFFFFFF;
    d.Style = static_cast<engine::TFontStyles>(Font->Style().Bits());
    return d;
}

void DescriptionToFont(const engine::TFontDescription& D, TFont* Font) {
    if (!Font) return;
    Font->SetName(D.Name);
    Font->SetSize(D.Size > 0 ? D.Size : 36);
    Font->SetColor(static_cast<TColor>(D.Color & 0xFFFFFF));
    Font->SetStyle(::TFontStyles::FromBits(D.Style));
}

void SetDefaultEditorFont(TFont* Font) {
    if (!Font) return;
    Font->SetName("Tahoma");
    Font->SetSize(36);
    Font->SetColor(static_cast<TColor>(0xFFFFFF));
    Font->SetStyle({});
}

namespace {

std::string Text(const char* Id, const char* Default) {
    return GetLangStringDef(Id, Default);
}

bool ValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + static_cast<size_t>(n) >= s.size()) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

// The file's text as UTF-8, or false when it is no text the subtitle reader takes.
bool DecodeSubtitleText(const std::string& Raw, std::string& Out) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(Raw[i]); };
    if (Raw.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
        const bool little = b(0) == 0xFF;
        std::u16string wide;
        for (size_t i = 2; i + 1 < Raw.size(); i += 2)
            wide.push_back(static_cast<char16_t>(little ? b(i) | (b(i + 1) << 8) : (b(i) << 8) | b(i + 1)));
        Out = Utf16ToUtf8(wide);
        return true;
    }
    if (Raw.find('\0') != std::string::npos) return false; // UTF-16 without a mark, or binary
    if (ValidUtf8(Raw)) {
        Out = Raw;
        return true;
    }
    // A single-byte Western text: every byte stands for one character.
    Out.clear();
    for (unsigned char c : Raw) {
        if (c < 0x80) {
            Out.push_back(static_cast<char>(c));
        } else {
            Out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            Out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

} // namespace

std::string CheckSubtitleFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary | std::ios::ate);
    if (!in) return Text("INF_SubtitleUnreadable", "The subtitle file cannot be read.");
    const std::streamoff size = in.tellg();
    if (size < 0) return Text("INF_SubtitleUnreadable", "The subtitle file cannot be read.");
    if (static_cast<uint64_t>(size) > MaxSubtitleFileSize)
        return Text("INF_SubtitleTooLarge", "The subtitle file is too large to be a subtitle.");
    std::string raw(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(raw.data(), size))
        return Text("INF_SubtitleUnreadable", "The subtitle file cannot be read.");
    std::string text;
    if (!DecodeSubtitleText(raw, text))
        return Text("INF_SubtitleNotText", "The subtitle file is not text in a known encoding.");
    // A timed line of either kind; the search is linear in the text (no back-tracking pattern).
    static const std::regex srtTime(
        R"(\d{1,2}:\d{2}:\d{2}[,.]\d{1,3}\s*-->\s*\d{1,2}:\d{2}:\d{2}[,.]\d{1,3})");
    static const std::regex assLine(R"((^|\n)\s*Dialogue\s*:)", std::regex::icase);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end - at < 256) {
            std::string line = text.substr(at, end - at);
            if (std::regex_search(line, srtTime) || std::regex_search(line, assLine)) return {};
        }
        at = end + 1;
    }
    return Text("INF_SubtitleNoCue", "The subtitle file holds no timed line.");
}

std::string CheckWatermarkPicture(const std::string& FileName) {
    if (FileName.empty() || !WideFileExists(FileName))
        return Text("INF_MarkPictureMissing", "The picture file does not exist.");
    try {
        auto image = engine::TDibImage::CreateFromFile(FileName);
        if (image && image->GetWidth() > 0 && image->GetHeight() > 0) return {};
    } catch (const Exception&) {
    }
    return Text("INF_MarkPictureBad", "The picture file cannot be read as a picture.");
}

} // namespace workspace
