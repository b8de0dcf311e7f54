#pragma once
// A row of the main window's task list: the task it shows (not owned), what kind of row it is
// and a mark used while the selected rows are removed; and the row texts and icons of a task.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/FSTreeListView.h"

namespace engine {
class TMediaTask;
}

// What a row is; 2 and 3 are not used.
enum TTaskItemType : uint8_t {
    ittNone = 0,
    ittTask = 1,
    ittMultiProfile = 4,
    ittMultiProfilesNode = 5,
    ittMerge = 6,
    ittMergeItem = 7,
    ittDVDFolderNode = 8,
};

class TFSTreeListTaskItem : public TFSTreeListItem {
    VC_CLASS(TFSTreeListTaskItem, TFSTreeListItem)
public:
    explicit TFSTreeListTaskItem(TFSListItems* Owner = nullptr);
    // Reports the deletion while the row's own fields still stand (the view would report it
    // from the base class, when Task and Kind are gone).
    ~TFSTreeListTaskItem() override;
    void Assign(TPersistent* Source) override;

    engine::TMediaTask* Task = nullptr;
    TTaskItemType Kind = ittNone;
    bool Marked = false;
};

// Columns of the task list.
enum TTaskColumn : int { tcSource = 0, tcLength = 1, tcSize = 2, tcOutput = 3, tcProfile = 4 };

// Icons of "TaskIconList".
enum TTaskIcon : int {
    tiDVDFolder = 0,
    tiDVDTitle = 1,
    tiDVDChapter = 2,
    tiVideo = 3,
    tiClip = 5,
    tiProfileGroup = 6,
    tiMultiProfile = 7,
    tiMerge = 8,
    tiAudio = 9,
};

// A new row in the children of Parent (the list's top level when null) at Index (-1: the end).
TFSTreeListTaskItem* AddTaskNode(TFSCustomTreeListView* List, TFSTreeListItem* Parent, int Index = -1);
// The row as a task row, or null for another kind of row (or none).
TFSTreeListTaskItem* AsTaskRow(TFSListItem* Row);

// A row as a tree row, and its parent row (null at the top level or for no row).
TFSTreeListItem* TreeRow(TFSListItem* Row);
TFSTreeListItem* ParentOf(TFSListItem* Row);
// Every row of the list, all levels, depth first.
std::vector<TFSTreeListItem*> AllRows(TFSCustomTreeListView* List);

// The icon of a task's row, -1 for none.
int TaskRowIcon(engine::TMediaTask* Task);

// How an added name is read: an IFO file, a disc image or a media file.
enum TAddSourceKind : int { askIFO = 1, askISO = 2, askMedia = 3 };
TAddSourceKind GetSourceKind(const std::string& Name);

// "Original Length": the task's length in whole seconds as hh:mm:ss.
std::string TaskLengthText(engine::TMediaTask* Task);
// "Estimated Size": "INF_Unknown" when the source cannot say, else the estimate (doubled for
// MPEG video, whose estimate runs low).
std::string EstimateSizeText(engine::TMediaTask* Task);
bool IsMpegVideoOutput(engine::TMediaTask* Task);
// Fills columns 1 to 4 of a task row; rows without a check box show no output name or profile.
void FillTaskRowColumns(TFSTreeListTaskItem* Row);

// Row backgrounds, even and odd rows.
inline constexpr TColor TaskRowColorEven = static_cast<TColor>(0xFFFFFF);
inline constexpr TColor TaskRowColorOdd = static_cast<TColor>(0xFAF8F7);
// The faint line between columns of a task list.
inline constexpr TColor TaskListLinesColor = static_cast<TColor>(0x00EEE9E6);
