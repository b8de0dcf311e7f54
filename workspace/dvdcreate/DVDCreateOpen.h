#pragma once

class TComponent;
class TSkinForm;
namespace engine {
class TMediaTaskMgr;
}

// Shows the DVD creation window modally over the tool window for its titles, placed at the
// tool window's position, and frees it afterwards; after Yes the tool window takes the DVD
// window's position. Returns the window's modal result.
int ShowDVDCreateWindow(TComponent* AOwner, engine::TMediaTaskMgr* TaskMgr, TSkinForm* ToolWindow);
