#pragma once
// The thumbnail view: every row names a picture file and, in the thumbnail style, shows a
// framed thumbnail built on a worker thread when the window first asks for the row. Image 0
// of the view's list is the error thumbnail, image 1 the empty frame.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "controls/FSListView.h"
#include "controls/ThumbThread.h"

class TGraphic;
class TImageList;

enum TThumbnailSize { ts40x30, ts80x60, ts120x90, ts160x120, ts320x240, tsCustom };
VC_DECLARE_ENUM(TThumbnailSize)
enum TFSViewStyle { fvsIcon, fvsSmallIcon, fvsList, fvsReport, fvsThumbnail };
VC_DECLARE_ENUM(TFSViewStyle)

class TFSPhotoItem : public TFSListItem {
    VC_CLASS(TFSPhotoItem, TFSListItem)
public:
    explicit TFSPhotoItem(TFSListItems* Owner = nullptr);
    ~TFSPhotoItem() override;
    void Assign(TPersistent* Source) override;
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value);
    const std::string& Extension() const { return FExtension; }
    // A picture the owner gives instead of a file: the row keeps a copy of it (nullptr, or an
    // empty picture, leaves the row without one).
    TGraphic* Picture() const { return FPicture.get(); }
    void SetPicture(TGraphic* Value);
    // From the file's directory entry when the row was added.
    int32_t FileSize() const { return FFileSize; }
    void SetFileSize(int32_t Value) { FFileSize = Value; }
    uint16_t Attributes() const { return FAttributes; }
    void SetAttributes(uint16_t Value) { FAttributes = Value; }
    TDateTime FileTime() const { return FFileTime; }
    void SetFileTime(TDateTime Value) { FFileTime = Value; }
    // The owner's own values (0 to 2, and one pointer-sized); the view never reads them.
    int OwnerValue(int Index) const { return FOwnerValues[Index]; }
    void SetOwnerValue(int Index, int Value) { FOwnerValues[Index] = Value; }
    intptr_t OwnerPointer() const { return FOwnerPointer; }
    void SetOwnerPointer(intptr_t Value) { FOwnerPointer = Value; }
    bool Failed() const { return FFailed; }
    bool Drawn() const { return FDrawn; }
    bool Dirty() const { return FDirty; }
    // Names the row to the worker; unique for the life of the program.
    uint64_t Serial() const { return FSerial; }

private:
    friend class TFSCustomPhotoView;
    int FOwnerValues[3] = {0, 0, 0};
    std::unique_ptr<TGraphic> FPicture;
    int32_t FFileSize = 0;
    std::string FFileName, FExtension;
    TDateTime FFileTime = 0;
    uint16_t FAttributes = 0;
    intptr_t FOwnerPointer = 0;
    uint64_t FSerial;
    bool FDirty = false, FDrawn = false, FFailed = false;
};

class TFSPhotoList : public TFSListItems {
    VC_CLASS(TFSPhotoList, TFSListItems)
public:
    using TFSListItems::TFSListItems;
    TFSPhotoItem* AddPhoto(const std::string& Caption, const std::string& FileName);
    TFSPhotoItem* AddFile(const std::string& FileName);
    TFSPhotoItem* Photo(int Index) const { return static_cast<TFSPhotoItem*>(GetItem(Index)); }
    // Stops the view's worker, then drops the rows and every image of the view's list.
    void Clear() override;
};

// True admits the file; without a handler every file is admitted.
using TCheckAddFileEvent = TEvent<bool(TObject* Sender, const std::string& FileName)>;
// The owner draws into the thumbnail cell first; DefaultDraw false leaves the picture out.
using TBeforeBuildThumbEvent =
    TEvent<void(TFSPhotoItem* Item, TCanvas* Canvas, TRect& ARect, bool& DefaultDraw)>;
using TAfterBuildThumbEvent = TEvent<void(TFSPhotoItem* Item, TCanvas* Canvas, const TRect& ARect)>;
// Interpolation of the picture drawn into a thumbnail: 0 (default) to 7 (best).
using TThumbQuality = int;

class TFSCustomPhotoView : public TFSCustomListView {
    VC_CLASS(TFSCustomPhotoView, TFSCustomListView)
public:
    explicit TFSCustomPhotoView(TComponent* AOwner);
    ~TFSCustomPhotoView() override;

    TFSPhotoList* Items() const { return static_cast<TFSPhotoList*>(TFSCustomListView::Items()); }
    TFSListItem* CreateListItem() override;
    std::unique_ptr<TFSListItems> CreateListItems() override;

    TThumbnailSize ThumbnailSize() const { return FThumbnailSize; }
    void SetThumbnailSize(TThumbnailSize Value);
    bool ThumbBorder() const { return FThumbBorder; }
    void SetThumbBorder(bool Value);
    TColor ThumbBorderColor() const { return FThumbBorderColor; }
    void SetThumbBorderColor(TColor Value);
    TFSViewStyle PhotoViewStyle() const { return FPhotoStyle; }
    void SetPhotoViewStyle(TFSViewStyle Value);
    TThumbQuality ThumbQuality() const { return FThumbQuality; }
    void SetThumbQuality(TThumbQuality Value);
    bool HideLabels() const { return FHideLabels; }
    void SetHideLabels(bool Value);
    // Room kept free around the picture inside a thumbnail cell.
    TPadding* IconMargins() const { return FIconMargins.get(); }
    void SetIconMargins(TPadding* Value) { FIconMargins->Assign(Value); }
    // Files dropped from other programs are added (those OnCheckAddFile admits).
    bool AcceptDropFiles() const { return FAcceptDropFiles; }
    void SetAcceptDropFiles(bool Value);
    // The cell of tsCustom, without the border; set by the owner.
    void SetCustomThumbSize(int Width, int Height);
    // Marks a row's thumbnail to be built again; its image stays until then.
    void MarkDirty(TFSPhotoItem* Item);

    TNotifyEvent OnSortFinished; // kept for the owner; the view itself never sorts
    TCheckAddFileEvent OnCheckAddFile;
    TBeforeBuildThumbEvent OnBeforeBuildThumb;
    TAfterBuildThumbEvent OnAfterBuildThumb;
    TNotifyEvent OnThumbSizeChange;
    TNotifyEvent OnShowHide;

    // The cell of one thumbnail, border included.
    TSize CellSize() const;
    TImageList* Thumbnails() const { return FThumbs.get(); }

    // For tests and the owner: how the worker builds and how long it waits before it ends.
    void SetThumbBuilder(TThumbThread::TBuilder Builder) { FBuilder = Builder; }
    void SetThumbIdleTimeout(std::chrono::milliseconds Value) { FIdleTimeout = Value; }
    TThumbThread* Worker() const { return FWorker.get(); }
    // Applies the thumbnails the worker has finished.
    void ApplyThumbnails();
    // Whether a row still needs its thumbnail built.
    bool NeedsBuild(TFSPhotoItem* Item) const;

    void GetImageIndex(TFSListItem* Item) override;
    // A row going away: its thumbnail, queued or being built, is never applied.
    void ForgetRow(uint64_t Serial);
    void InsertItem(TFSListItem* Item) override;
    void WndProc(TMessage& Message) override;

    // Rows reordered by dragging them within the view (OnOrderChange after a move), or dragged
    // elsewhere; with either, a drag begins once the pressed mouse moves past the drag distance.
    bool CanChangeOrder() const { return FCanChangeOrder; }
    void SetCanChangeOrder(bool Value) { FCanChangeOrder = Value; }
    bool CanDragPhoto() const { return FCanDragPhoto; }
    void SetCanDragPhoto(bool Value) { FCanDragPhoto = Value; }
    TNotifyEvent OnOrderChange;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;

protected:
    void CreateWnd() override;
    void UpdateExStyles() override;

private:
    friend class TFSPhotoList;
    void MakeImageList();
    // The error thumbnail and the empty frame, images 0 and 1.
    void AddFixedImages();
    void ApplyExStylesAndSpacing();
    void MarginsChanged(TObject* Sender);
    void MarkAllDirty();
    void DropFiles(HDROP Drop);
    // The picture's area: the cell less its border and the icon margins.
    TRect PictureRect() const;
    TRect InsideMargins(const TRect& R) const;
    // Builds a row with the owner's picture, or with neither picture nor file (only the owner
    // draws into it), on this thread.
    void BuildInPlace(TFSPhotoItem* Item);
    static void DrawGraphic(TCanvas* Canvas, const TRect& Area, TGraphic* Picture);
    void StoreThumbnail(TFSPhotoItem* Item, TBitmap& Cell);
    void MouseMessage(TMessage& Message);
    void ReorderDragOver(int X, int Y, bool& Accept);
    void MoveSelectionTo(int Target);
    void RebuildThumbnails();
    void StopWorker();
    void DrawCell(TBitmap& Cell, const TThumbResult* Picture, bool Error, TFSPhotoItem* Item = nullptr);
    void DrawCellFace(TBitmap& Cell, const TThumbResult* Picture, bool Error, TFSPhotoItem* Item);
    void DrawPicture(TBitmap& Cell, const TRect& Area, const TThumbResult* Picture, bool Error);
    TThumbnailSize FThumbnailSize = ts40x30;
    bool FThumbBorder = true;
    TColor FThumbBorderColor = static_cast<TColor>(0xEED3CA);
    TFSViewStyle FPhotoStyle = fvsThumbnail;
    TThumbQuality FThumbQuality = 0;
    bool FHideLabels = false, FAcceptDropFiles = false;
    int FCustomWidth = 0, FCustomHeight = 0;
    std::unique_ptr<TPadding> FIconMargins;
    std::unique_ptr<TImageList> FThumbs;
    std::unique_ptr<TThumbThread> FWorker;
    TThumbThread::TBuilder FBuilder = &TThumbThread::BuildPicture;
    std::chrono::milliseconds FIdleTimeout{20000};
    std::unordered_map<uint64_t, TFSPhotoItem*> FRows; // the live rows by serial
    bool FCanChangeOrder = false, FCanDragPhoto = false;
    bool FMouseDown = false; // the left button went down on the view, at FPressAt
    TPoint FPressAt;
    bool FInsertAfter = false; // the insert mark stands after its row
};

class TFSPhotoView : public TFSCustomPhotoView {
    VC_CLASS(TFSPhotoView, TFSCustomPhotoView)
public:
    using TFSCustomPhotoView::TFSCustomPhotoView;
};
