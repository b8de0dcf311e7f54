#pragma once
// Sets the text engine going before the first text is drawn: the font configuration then loads
// on a thread of Pango's own while the program does its other start-up work.
void PrepareText();
