#pragma once
// Joins the drawing layer to the window layer: paint contexts on window back buffers, region
// handles to and from the window layer's rectangle lists, and the system colours. Called once
// by the start-up sequence before the first window paints.
void InstallGdiWindowHooks();
