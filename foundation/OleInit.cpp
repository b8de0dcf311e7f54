#include "foundation/OleInit.h"

#include <memory>

#include "rtl/SysUtils.h"
#include "win/WinApi.h"

UINT CFScreenPictureEMF, CFRichText, CFRichTextNoObjects, CFRichTextAndObjects, CFCSV, CFURL, CFURLs,
    CFBookmark, CFFileNameA, CFFileName, CFFileNameW, CFPrinterFriendlyName, CFFileNameMapA, CFFileNameMap,
    CFObjectDescriptor, CFEmbeddedObject, CFLinkSrcDescriptor, CFLinkSource, CFShellScrap,
    CFPreferredDropEffect, CFPerformedDropEffect, CFPasteSucceeded, CFShellIDList, CFShellObjectOffsets,
    CFFileContents, CFFileGroupDescriptor, CFFileGroupDescriptorW, CFUntrustedDragDrop, CFInShellDragLoop,
    CFPicture, CFComponent, CFObject, CFIcon, CFHTML;
UINT OleUIMsgHelp, OleUIMsgEndDialog, OleUIMsgBrowse, OleUIMsgChangeIcon;

namespace {

std::unique_ptr<TStringList> GFormats;

// The identifier rides in the entry's object slot, as the table has always kept it.
TObject* AsObject(UINT id) {
    return reinterpret_cast<TObject*>(static_cast<uintptr_t>(id));
}

struct TFixedFormat {
    const char* Name;
    UINT Id;
};
const TFixedFormat kFixed[] = {{"Text", 1},
                               {"Bitmap", 2},
                               {"MetafilePict", 3},
                               {"Sylk", 4},
                               {"Dif", 5},
                               {"Tiff", 6},
                               {"OemText", 7},
                               {"DIB", 8},
                               {"Palette", 9},
                               {"PenData", 10},
                               {"Riff", 11},
                               {"Wave", 12},
                               {"UnicodeText", 13},
                               {"EnhMetafile", 14},
                               {"HDrop", 15},
                               {"Locale", 16},
                               {"Max", 17},
                               {"OwnerDisplay", 128},
                               {"DSPText", 129},
                               {"DSPBitmap", 130},
                               {"DSPMetafilePict", 131},
                               {"DSPEnhMetafile", 142}};

} // namespace

TStringList* ClipboardFormats() {
    return GFormats.get();
}

UINT ClipboardFormatOf(const TStringList& table, int32_t index) {
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(table.GetObject(index)));
}

UINT RegisterClipFormat(const std::string& Name) {
    UINT id = RegisterClipboardFormat(Name.c_str());
    if (GFormats && GFormats->IndexOf(Name) < 0) GFormats->AddObject(Name, AsObject(id));
    return id;
}

void InitializeOle() {
    HRESULT r = OleInitialize(nullptr);
    if (r != S_OK && r != S_FALSE)
        throw Exception(Format("OleInitialize failed ($%x)", {static_cast<int>(r)}));
    GFormats = std::make_unique<TStringList>();
    for (const TFixedFormat& f : kFixed)
        GFormats->AddObject(f.Name, AsObject(f.Id));
    CFScreenPictureEMF = RegisterClipFormat("Screen Picture EMF");
    CFRichText = RegisterClipFormat("Rich Text Format");
    CFRichTextNoObjects = RegisterClipFormat("Rich Text Format Without Objects");
    CFRichTextAndObjects = RegisterClipFormat("RichEdit Text and Objects");
    CFCSV = RegisterClipFormat("CSV");
    CFURL = RegisterClipFormat("UniformResourceLocator");
    CFURLs = RegisterClipFormat("UniformResourceLocators");
    CFBookmark = RegisterClipFormat("Netscape Bookmark");
    CFFileNameA = CFFileName = RegisterClipFormat("FileName");
    CFFileNameW = RegisterClipFormat("FileNameW");
    CFPrinterFriendlyName = RegisterClipFormat("PrinterFriendlyName");
    CFFileNameMapA = CFFileNameMap = RegisterClipFormat("FileNameMap");
    CFObjectDescriptor = RegisterClipFormat("Object Descriptor");
    CFEmbeddedObject = RegisterClipFormat("Embedded Object");
    CFLinkSrcDescriptor = RegisterClipFormat("Link Source Descriptor");
    CFLinkSource = RegisterClipFormat("Link Source");
    CFShellScrap = RegisterClipFormat("Shell scrap object");
    CFPreferredDropEffect = RegisterClipFormat("Preferred DropEffect");
    CFPerformedDropEffect = RegisterClipFormat("Performed DropEffect");
    CFPasteSucceeded = RegisterClipFormat("Paste Succeeded");
    CFShellIDList = RegisterClipFormat("Shell IDList Array");
    CFShellObjectOffsets = RegisterClipFormat("Shell Object Offsets");
    CFFileContents = RegisterClipFormat("FileContents");
    CFFileGroupDescriptor = RegisterClipFormat("FileGroupDescriptor");
    CFFileGroupDescriptorW = RegisterClipFormat("FileGroupDescriptorW");
    CFUntrustedDragDrop = RegisterClipFormat("UntrustedDragDrop");
    CFInShellDragLoop = RegisterClipFormat("InShellDragLoop");
    CFPicture = RegisterClipFormat("Framework Picture");
    CFComponent = RegisterClipFormat("Framework Component");
    CFObject = RegisterClipFormat("Framework Object");
    CFIcon = RegisterClipFormat("Icon");
    CFHTML = RegisterClipFormat("HTML Format");
    OleUIMsgHelp = RegisterWindowMessage("OLEUI_MSG_HELP");
    OleUIMsgEndDialog = RegisterWindowMessage("OLEUI_MSG_ENDDIALOG");
    OleUIMsgBrowse = RegisterWindowMessage("OLEUI_MSG_BROWSE");
    OleUIMsgChangeIcon = RegisterWindowMessage("OLEUI_MSG_CHANGEICON");
}

void FinalizeOle() {
    GFormats.reset();
    OleUninitialize();
}

int GetDroppedFiles(HDROP Drop, TStrings* List) {
    if (!Drop) return 0;
    UINT count = DragQueryFile(Drop, 0xFFFFFFFF, nullptr, 0);
    int added = 0;
    for (UINT i = 0; i < count; ++i) {
        // Each name at its full length: paths here may be longer than the old fixed buffer.
        UINT len = DragQueryFile(Drop, i, nullptr, 0);
        std::string name(len, '\0');
        if (len) DragQueryFile(Drop, i, name.data(), len + 1);
        if (List) {
            List->Add(name);
            ++added;
        }
    }
    DragFinish(Drop);
    return added;
}
