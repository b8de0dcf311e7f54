#pragma once
// Pointer gestures given to the X server in one request stream (XTest), so the server, not the
// test's scheduling, decides their spacing: a double click stays a double click when the test
// process waits for a processor between its clicks, as a user's hand never does. Xlib stays out
// of this header (its names clash with the framework's).

// Moves the pointer to a root point and presses the left button twice, the presses GapMs apart
// (the server holds the second back); false without a display or the XTest extension.
bool DoubleClickAt(int X, int Y, int GapMs = 30);
