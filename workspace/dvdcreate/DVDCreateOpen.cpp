#include "workspace/dvdcreate/DVDCreateOpen.h"

#include <memory>

#include "workspace/dvdcreate/DVDCreateForm.h"

int ShowDVDCreateWindow(TComponent* AOwner, engine::TMediaTaskMgr* TaskMgr, TSkinForm* ToolWindow) {
    std::unique_ptr<TDVDCreateForm> form(CreateDVDCreateForm(AOwner, TaskMgr, ToolWindow));
    if (ToolWindow) {
        form->SetPosition(poDesigned);
        form->SetLeft(ToolWindow->Left());
        form->SetTop(ToolWindow->Top());
    }
    const int result = form->ShowModal();
    // Done with Yes, the tool window comes back where this window was left.
    if (result == mrYes && ToolWindow) {
        ToolWindow->SetLeft(form->Left());
        ToolWindow->SetTop(form->Top());
    }
    return result;
}
