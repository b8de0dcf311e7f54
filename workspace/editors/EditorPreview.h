#pragma once
// What the video editor and the clip editor share: the player of their previews, the
// "time/length" caption, fonts between the font dialog and a task, and the checks a picture
// or a subtitle file passes before the editors use it.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/MediaPlayer.h"
#include "engine/MediaProcessors.h"
#include "engine/MediaTaskEditParams.h"
#include "vcl/Controls.h"

class TFont;

namespace workspace {

class TMediaPlayerView;

// The editors' timer that creates the player once the window shows.
constexpr UINT_PTR EditorPlayerTimerPeriod = 200;

// A player state the editors react to (the player library's numbers).
bool IsPlaying(engine::TMediaPlayer* Player);
bool IsPaused(engine::TMediaPlayer* Player);
// Pauses a playing player; whether it was playing (so that it resumes later).
bool PauseIfPlaying(engine::TMediaPlayer* Player);
// Plays on a player paused or stopped by an operation when it was playing before.
void ResumeIfWanted(engine::TMediaPlayer* Player, bool Resume);
// The language manager's translation of a play button: it takes the texts of "btnPause"
// while the player plays. True when the message was about that button (and is handled).
bool TranslatePlayButton(TMessage& Message, TComponent* Button, const std::string& Name,
                         engine::TMediaPlayer* Player);
// Stops the player and lets its last messages through.
void StopAndPump(engine::TMediaPlayer* Player);

// "hh:mm:ss/hh:mm:ss" of whole seconds.
std::string EditorTimeCaption(double Seconds, double Length);
// A slider position of a time in a range of Length seconds, and back.
int SliderPositionOf(double Seconds, double Length, int Min, int Max);
double SliderTimeOf(int Position, double Length, int Min, int Max);

engine::TFontDescription FontToDescription(TFont* Font);
void DescriptionToFont(const engine::TFontDescription& Description, TFont* Font);
// The editors' default font of a text watermark and of a subtitle: 36 points, white.
void SetDefaultEditorFont(TFont* Font);

// A subtitle file the editor can hand on: empty when it can, else why not (for the user).
// Refused: a file that cannot be read, one above MaxSubtitleFileSize, one that is not text in
// UTF-8, UTF-16 with a byte-order mark or a single-byte Western encoding, and one in which no
// cue (a timed line) can be found.
constexpr uint64_t MaxSubtitleFileSize = 8u << 20;
std::string CheckSubtitleFile(const std::string& FileName);
// A picture file the watermark can use: empty when it decodes, else why not.
std::string CheckWatermarkPicture(const std::string& FileName);

} // namespace workspace
