#pragma once
// The order a reader's eye takes over a window: lines from top to bottom, each from left to
// right. A line is the topmost control left and those level with it, so a button set a pixel or
// two higher than the edit beside it still follows the edit.
#include <vector>

class TControl;

void SortByReadingOrder(std::vector<TControl*>& Controls);
