#pragma once
// Input and pixels of the headless window layer for the framework's tests. The window layer's
// own header is kept out of the tests' units (its button names are not the framework's).
#include <cstdint>

#include "wintypes/WinTypes.h"

// A manual clock for the window layer, and the headless screen's size.
void VclTestInstallClock();
void VclTestRemoveClock();
void VclTestSetScreen();
void VclTestAdvanceClock(uint64_t Ms);
void VclTestClick(int ScreenX, int ScreenY);
void VclTestMouseMove(int ScreenX, int ScreenY);
void VclTestButton(bool Down, int ScreenX, int ScreenY);
void VclTestKey(UINT Vk, char32_t Ch = 0);
void VclTestKeyState(UINT Vk, bool Down);
void VclTestWheel(int Delta, int ScreenX, int ScreenY);
// The pixel (0x00RRGGBB) at a client point of a window, read from its top-level back buffer.
uint32_t VclTestPixel(HWND Wnd, int X, int Y);
