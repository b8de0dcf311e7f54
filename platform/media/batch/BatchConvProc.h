#pragma once
// Entry points of QZ_BatchConvProc.so: batches of task records converted on a thread of the
// batch, one output after another, with progress and the end posted to the window given to
// BCRun. The record and the messages are in BatchTaskItem.h. The entry points have C linkage
// and live in a namespace so that callers binding them by name keep their own names free.
#include "BatchTaskItem.h"

namespace media::batch {
extern "C" {
// How messages are posted (the window layer's PostMessage); set once by the program.
void BCSetPostProc(TBatchPostProc post);
uint32_t BCCreate();
// Stops a run and joins its thread before returning: no message is posted afterwards.
void BCDestroy(uint32_t h);
// Copies the record and everything behind its handles before returning.
void BCAddTaskItem(uint32_t h, const TBatchTaskItem* item);
int32_t BCGetTaskCount(uint32_t h);
// The batch's copy of a record, null out of range.
const TBatchTaskItem* BCGetTaskItem(uint32_t h, int32_t index);
// Starts the run in the background; nonzero when it started.
int32_t BCRun(uint32_t h, void* wnd, int32_t several);
void BCPause(uint32_t h);
void BCResume(uint32_t h);
void BCAbort(uint32_t h, int32_t reserved1, int32_t reserved2);
// Waits for the end of the run: brDone, brFailed, or brIdle when nothing ran.
int32_t BCWait(uint32_t h);
// The reason the last run failed, UTF-8 (valid until the next run); "" when none.
const char* BCGetLastError(uint32_t h);
}
} // namespace media::batch
