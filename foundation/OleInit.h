#pragma once
// OLE start-up for the interface thread, the table of clipboard formats with their registered
// names, the registered OLE dialog messages, and the list of files dropped on a window.
#include <string>

#include "rtl/StringList.h"
#include "wintypes/WinTypes.h"

// Registered clipboard formats (0 when a registration failed).
extern UINT CFScreenPictureEMF, CFRichText, CFRichTextNoObjects, CFRichTextAndObjects, CFCSV, CFURL, CFURLs,
    CFBookmark, CFFileNameA, CFFileName, CFFileNameW, CFPrinterFriendlyName, CFFileNameMapA, CFFileNameMap,
    CFObjectDescriptor, CFEmbeddedObject, CFLinkSrcDescriptor, CFLinkSource, CFShellScrap,
    CFPreferredDropEffect, CFPerformedDropEffect, CFPasteSucceeded, CFShellIDList, CFShellObjectOffsets,
    CFFileContents, CFFileGroupDescriptor, CFFileGroupDescriptorW, CFUntrustedDragDrop, CFInShellDragLoop,
    CFPicture, CFComponent, CFObject, CFIcon, CFHTML;
// Registered OLE dialog messages.
extern UINT OleUIMsgHelp, OleUIMsgEndDialog, OleUIMsgBrowse, OleUIMsgChangeIcon;

// Start-up, before any window: OLE for the calling thread, then the format table and the
// registrations. Raises "OleInitialize failed ($%x)" on a failed start.
void InitializeOle();
// Program end: frees the format table, then balances the start.
void FinalizeOle();

// The format table: names with their identifiers as the entries' objects.
TStringList* ClipboardFormats();
UINT ClipboardFormatOf(const TStringList& table, int32_t index);
// Registers a format by name; a name new to the table is added to it.
UINT RegisterClipFormat(const std::string& Name);

// Appends the dropped files' names to List in the drop's order, releases the drop, and
// returns how many were added. A null drop gives 0 and releases nothing.
int GetDroppedFiles(HDROP Drop, TStrings* List);
