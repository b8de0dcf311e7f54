#include "workspace/dvdcreate/DVDCreateOpen.h"

int ShowDVDCreateWindow(TComponent*, engine::TMediaTaskMgr*, TSkinForm*) {
    return 0;
}
