#pragma once
// The menu pages of a page manager as the DVD builder takes them: every page rendered to a PNG
// picture, every enabled and visible button and title frame drawn alone with its rotated
// bounds. Interface thread only (the pages are controls).
#include "dvd/DVDBuildInput.h"

namespace dvd {

class TDVDMenuPageMgr;

TDVDBuildInput DVDBuildInputFromPages(TDVDMenuPageMgr& Mgr);

} // namespace dvd
