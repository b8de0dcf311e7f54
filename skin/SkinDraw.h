#pragma once
// The skinned progress bar the progress bar, the list view's progress column and the video
// track bar share: state 1 of a part fills the done share, state 0 the rest.
#include <string>

#include "vcl/Graphics.h"

class TSkinItemPart;
class TSkinItemState;

// "%u%%" of Done x 100 / Range, rounded to nearest.
std::string ProgressText(int64_t Done, int64_t Range);
// Without a part (or without both states) a plain framed bar is drawn.
void DrawSkinProgress(TCanvas* Canvas, const TRect& Rect, TSkinItemPart* Part, int Position, int Min, int Max,
                      bool ShowText);
void DrawSkinProgressParts(TCanvas* Canvas, const TRect& Rect, TSkinItemState* Empty, TSkinItemState* Full,
                           int Position, int Min, int Max, bool ShowText);
