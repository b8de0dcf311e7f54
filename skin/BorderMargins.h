#pragma once
// Four edges in the order Left, Right, Top, Bottom, and whether skin files scale them.
struct TBorderMargins {
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
    bool Scaled = false;
};
