// Where a form gives no tab order, Tab goes as a reader's eye goes over the window.
#include <gtest/gtest.h>

#include <algorithm>

#include "vcl/Forms.h"
#include "vcl/ReadingOrder.h"
#include "vcl/StdCtrls.h"

TEST(ReadingOrder, LinesFromTopToBottomEachFromLeftToRight) {
    struct TCase {
        const char* Name;
        std::vector<TRect> Bounds; // in the order the controls were made
        std::vector<int> Expected; // indices into Bounds
    } cases[] = {
        {"one line, made right to left",
         {{200, 10, 280, 35}, {100, 10, 180, 35}, {0, 10, 80, 35}},
         {2, 1, 0}},
        {"two lines",
         {{100, 60, 180, 85}, {0, 60, 80, 85}, {100, 10, 180, 35}, {0, 10, 80, 35}},
         {3, 2, 1, 0}},
        {"a button a pixel higher than the edit before it",
         {{0, 520, 400, 545}, {420, 519, 500, 545}, {0, 556, 400, 581}, {420, 555, 500, 581}},
         {0, 1, 2, 3}},
        {"a tall list beside the buttons of its lines",
         {{0, 0, 300, 200}, {320, 150, 400, 175}, {320, 0, 400, 25}},
         {0, 2, 1}},
        {"a tall button beside two lines joins the first",
         {{76, 556, 496, 582}, {836, 520, 948, 582}, {504, 519, 588, 547}, {76, 520, 496, 543}},
         {3, 2, 1, 0}},
    };
    for (const TCase& c : cases) {
        TForm form(nullptr);
        std::vector<TControl*> controls;
        for (const TRect& r : c.Bounds) {
            auto* b = new TButton(&form);
            b->SetParent(&form);
            b->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
            controls.push_back(b);
        }
        std::vector<TControl*> sorted = controls;
        SortByReadingOrder(sorted);
        std::vector<int> order;
        for (TControl* s : sorted)
            order.push_back(
                static_cast<int>(std::find(controls.begin(), controls.end(), s) - controls.begin()));
        EXPECT_EQ(order, c.Expected) << c.Name;
    }
}
