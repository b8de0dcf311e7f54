// The thumbnail view: thumbnails built on the worker for good, broken and missing files, the
// worker ending after its idle time-out and starting again, and a row deleted while its
// thumbnail is being built.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "../platform/media/common/MediaFixtures.h"
#include "ListViewFixture.h"
#include "controls/FSPhotoView.h"
#include "controls/SystemIcons.h"
#include "foundation/WideFileUtils.h"
#include "gdiplus/GdiPlus.h"
#include "rtl/DateUtils.h"
#include "rtl/Resources.h"
#include "shell/FileIcons.h"
#include "vcl/Bitmap.h"
#include "vcl/ImgList.h"
#include "win/WinSystem.h"

const TResourceEntry* VcResources_program(size_t& Count);

namespace {
namespace fs = std::filesystem;

// The desktop's icons for the test alone: a data folder whose theme knows only PNG files (a
// green picture), or nothing at all; restored when it goes.
class TTestIcons {
public:
    enum class TKinds { PngOnly, None };
    TTestIcons(const fs::path& Root, TKinds Kinds) {
        for (const char* n : {"XDG_DATA_HOME", "XDG_DATA_DIRS"})
            if (const char* v = std::getenv(n)) FSaved.emplace_back(n, v);
        fs::create_directories(Root / "mime");
        if (Kinds == TKinds::PngOnly) {
            std::ofstream(Root / "mime" / "globs2") << "50:image/png:*.png\n";
            fs::path icons = Root / "icons" / "hicolor" / "48x48" / "mimetypes";
            fs::create_directories(icons);
            GpBitmap* b = nullptr;
            GdipCreateBitmapFromScan0(48, 48, 0, PixelFormat32bppARGB, nullptr, &b);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x)
                    GdipBitmapSetPixel(b, x, y, 0xFF00C000);
            GdipSaveImageToFile(b, (icons / "image-png.png").c_str(), &EncoderClsidPNG, nullptr);
            GdipDisposeImage(b);
        }
        setenv("XDG_DATA_HOME", Root.c_str(), 1);
        setenv("XDG_DATA_DIRS", (Root / "none").c_str(), 1);
    }
    ~TTestIcons() {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
        for (auto& [n, v] : FSaved)
            setenv(n.c_str(), v.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> FSaved;
};

std::atomic<bool> GBuildStarted{false}, GBuildRelease{false};

// Holds the build until the test lets it go, then builds as usual.
void HeldBuilder(const TThumbJob& Job, TThumbResult& Result) {
    GBuildStarted = true;
    for (int i = 0; i < 500 && !GBuildRelease; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    TThumbThread::BuildPicture(Job, Result);
}

class PhotoViewTest : public SkinnedFormTest {
protected:
    void SetUp() override {
        SkinnedFormTest::SetUp();
        RegisterResources(&VcResources_program);
        Dir = fs::temp_directory_path() / ("fsphoto-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        for (int i = 0; i < 3; ++i) {
            TBitmap b;
            b.SetPixelFormat(pf32bit);
            b.SetSize(60 + i * 10, 30);
            b.Canvas()->Brush()->SetColor(clBlue);
            b.Canvas()->FillRect(TRect(0, 0, 60 + i * 10, 30));
            b.SaveToFile((Dir / ("pic" + std::to_string(i) + ".bmp")).string());
        }
        std::ofstream(Dir / "broken.png") << "\x89PNG this is not a picture";
        GBuildStarted = false;
        GBuildRelease = false;
    }
    void TearDown() override {
        SkinnedFormTest::TearDown();
        fs::remove_all(Dir);
    }
    TFSPhotoView* MakeView() {
        auto* pv = new TFSPhotoView(Form);
        pv->SetParent(Form);
        pv->SetBounds(0, 0, 400, 300);
        pv->SetThumbIdleTimeout(std::chrono::milliseconds(50));
        return pv;
    }
    static void Paint(TFSPhotoView* Pv) {
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        b.SetSize(Pv->ClientWidth(), Pv->ClientHeight());
        Pv->Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
    }
    // Waits for the worker's notices (posted messages); the bound is against a hang only.
    static bool PumpUntil(const std::function<bool()>& Done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            Application->ProcessMessages();
            if (Done()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    fs::path Dir;
};
} // namespace

TEST_F(PhotoViewTest, ThumbnailsForGoodBrokenAndMissingFiles) {
    TTestIcons icons(Dir / "share", TTestIcons::TKinds::None);
    TFSPhotoView* pv = MakeView();
    EXPECT_EQ(pv->CellSize().cx, 42) << "40 and the border";
    EXPECT_EQ(pv->Thumbnails()->Count(), 2) << "the error and the empty frame";
    for (int i = 0; i < 3; ++i)
        pv->Items()->AddFile((Dir / ("pic" + std::to_string(i) + ".bmp")).string());
    pv->Items()->AddFile((Dir / "broken.png").string());
    pv->Items()->AddFile((Dir / "missing.jpg").string());
    EXPECT_EQ(pv->Items()->Photo(0)->Caption(), "pic0.bmp");
    EXPECT_EQ(pv->Items()->Photo(3)->Extension(), "png");
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] {
        for (TFSListItem* it : *pv->Items())
            if (it->ImageIndex() == -1) return false;
        return true;
    }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(pv->Items()->Photo(i)->ImageIndex(), 2);
        EXPECT_TRUE(pv->Items()->Photo(i)->Drawn());
    }
    EXPECT_EQ(pv->Items()->Photo(3)->ImageIndex(), 0) << "a broken file shows the error thumbnail";
    EXPECT_TRUE(pv->Items()->Photo(3)->Failed());
    EXPECT_EQ(pv->Items()->Photo(4)->ImageIndex(), 0);
    EXPECT_EQ(pv->Thumbnails()->Count(), 5);
    delete pv; // its worker ends before the desktop's icons come back
}

TEST_F(PhotoViewTest, WorkerEndsWhenIdleAndStartsAgain) {
    TFSPhotoView* pv = MakeView();
    pv->Items()->AddFile((Dir / "pic0.bmp").string());
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return pv->Items()->Photo(0)->ImageIndex() != -1; }));
    ASSERT_NE(pv->Worker(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !pv->Worker()->Running(); })) << "idle time-out";
    pv->Items()->AddFile((Dir / "pic1.bmp").string());
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return pv->Items()->Photo(1)->ImageIndex() != -1; }));
    EXPECT_EQ(pv->Worker()->Starts(), 2);
}

TEST_F(PhotoViewTest, RowDeletedWhileItsThumbnailIsBuilt) {
    TFSPhotoView* pv = MakeView();
    pv->SetThumbBuilder(&HeldBuilder);
    pv->Items()->AddFile((Dir / "pic0.bmp").string());
    pv->Items()->AddFile((Dir / "pic1.bmp").string());
    Paint(pv);
    ASSERT_TRUE(PumpUntil([] { return GBuildStarted.load(); }));
    int before = pv->Thumbnails()->Count();
    pv->Items()->Delete(0); // one of the two is being built now
    pv->Items()->Delete(0);
    EXPECT_EQ(pv->Items()->Count(), 0);
    GBuildRelease = true;
    ASSERT_TRUE(PumpUntil([&] { return !pv->Worker()->Running(); }));
    Application->ProcessMessages();
    EXPECT_EQ(pv->Thumbnails()->Count(), before) << "nothing is applied for rows that are gone";
    // The view goes on: a new row gets its thumbnail.
    pv->Items()->AddFile((Dir / "pic2.bmp").string());
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return pv->Items()->Photo(0)->ImageIndex() != -1; }));
    EXPECT_GE(pv->Items()->Photo(0)->ImageIndex(), 2);
}

TEST_F(PhotoViewTest, VideoFileShowsItsFirstFrame) {
    std::string clip = media::test::GeneratedFile(
        "thumb-red.mp4", {"-f", "lavfi", "-i", "color=c=red:s=160x90:d=1", "-c:v", "mpeg4"});
    if (clip.empty()) GTEST_SKIP() << "the ffmpeg program could not make the clip";
    TFSPhotoView* pv = MakeView();
    pv->SetThumbnailSize(ts80x60);
    pv->Items()->AddFile(clip);
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return pv->Items()->Photo(0)->ImageIndex() != -1; }));
    int index = pv->Items()->Photo(0)->ImageIndex();
    ASSERT_GE(index, 2);
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(pv->CellSize().cx, pv->CellSize().cy);
    pv->Thumbnails()->Draw(b.Canvas(), 0, 0, index);
    uint32_t centre = reinterpret_cast<uint32_t*>(b.ScanLine(b.Height() / 2))[b.Width() / 2] & 0xFFFFFF;
    EXPECT_GT(centre >> 16, 0xC0u) << std::hex << centre;
    EXPECT_LT((centre >> 8) & 0xFF, 0x40u) << std::hex << centre;
    uint32_t top = reinterpret_cast<uint32_t*>(b.ScanLine(5))[b.Width() / 2] & 0xFFFFFF;
    EXPECT_EQ(top, 0xFFFFFFu) << "a 16:9 frame leaves white above it in the square cell";
}

TEST_F(PhotoViewTest, OtherStylesShowTheDesktopsFileIcons) {
    if (shell::FileIconPath("x.bmp", 16).empty()) GTEST_SKIP() << "no icon theme installed";
    TFSPhotoView* pv = MakeView();
    ASSERT_NE(pv->SystemIcons(), nullptr);
    pv->SetPhotoViewStyle(fvsReport);
    pv->Columns()->Add()->SetWidth(200);
    for (int i = 0; i < 2; ++i)
        pv->Items()->AddFile((Dir / ("pic" + std::to_string(i) + ".bmp")).string());
    pv->Items()->AddFile((Dir / "notes.txt").string());
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(pv->ClientWidth(), pv->ClientHeight());
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(TRect(0, 0, b.Width(), b.Height()));
    pv->Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
    int first = pv->Items()->Photo(0)->ListImageIndex();
    EXPECT_GE(first, 0);
    EXPECT_EQ(pv->Items()->Photo(1)->ListImageIndex(), first) << "files of one kind share their icon";
    EXPECT_NE(pv->Items()->Photo(2)->ListImageIndex(), first);
    EXPECT_EQ(pv->SystemIcons()->Small()->Count(), pv->SystemIcons()->Large()->Count());
    EXPECT_EQ(pv->Worker(), nullptr) << "no thumbnails are built in this style";
    // The icon is drawn left of the caption.
    TRect icon = pv->Items()->Photo(0)->DisplayRect(LVIR_ICON);
    ASSERT_EQ(icon.Width(), 16);
    int ink = 0;
    for (int y = icon.Top; y < icon.Bottom; ++y)
        for (int x = icon.Left; x < icon.Right; ++x)
            ink += (reinterpret_cast<uint32_t*>(b.ScanLine(y))[x] & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(ink, 16);
    // Back to thumbnails: the icons give way to the thumbnails again.
    pv->SetPhotoViewStyle(fvsThumbnail);
    EXPECT_EQ(pv->Items()->Photo(0)->ListImageIndex(), -1);
    EXPECT_TRUE(pv->NeedsBuild(pv->Items()->Photo(0)));
}

namespace {
struct TOrderCount {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
};
} // namespace

TEST_F(PhotoViewTest, RowsAreReorderedByDraggingThem) {
    TFSPhotoView* pv = MakeView();
    pv->SetPhotoViewStyle(fvsReport);
    pv->SetMultiSelect(true);
    pv->Columns()->Add()->SetWidth(200);
    for (int i = 0; i < 6; ++i)
        pv->Items()->AddPhoto("r" + std::to_string(i), "");
    pv->SetCanChangeOrder(true);
    TOrderCount changes;
    pv->OnOrderChange = MakeEvent<&TOrderCount::Changed>(&changes);
    auto order = [&] {
        std::string s;
        for (TFSListItem* it : *pv->Items())
            s += it->Caption() + " ";
        return s;
    };
    // Pressed on row 1 and pulled down: the drag begins past the drag distance.
    TRect r1 = pv->Items()->GetItem(1)->DisplayRect(LVIR_BOUNDS);
    SendMessage(pv->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, r1.Top + 2));
    SendMessage(pv->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, r1.Top + 3));
    EXPECT_FALSE(pv->Dragging()) << "within the drag distance";
    SendMessage(pv->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, r1.Top + 40));
    ASSERT_TRUE(pv->Dragging());
    ASSERT_EQ(pv->ItemIndex(), 1);
    // Over the lower half of row 4: the mark stands after it, and the drop puts the row there.
    TRect r4 = pv->Items()->GetItem(4)->DisplayRect(LVIR_BOUNDS);
    bool accept = false;
    pv->DragOver(pv, 20, r4.Bottom - 2, dsDragMove, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(pv->InsertMarkIndex(), 4);
    pv->DragDrop(pv, 20, r4.Bottom - 2);
    pv->EndDrag(false);
    EXPECT_EQ(order(), "r0 r2 r3 r4 r1 r5 ");
    EXPECT_EQ(changes.Count, 1);
    EXPECT_EQ(pv->ItemIndex(), 4) << "the moved row stays selected";
    EXPECT_EQ(pv->InsertMarkIndex(), -1);

    // Two rows move together, before the row under the upper half.
    pv->ClearSelection();
    pv->Items()->GetItem(0)->SetSelected(true);
    pv->Items()->GetItem(1)->SetSelected(true);
    pv->BeginDrag(true);
    TRect r3 = pv->Items()->GetItem(3)->DisplayRect(LVIR_BOUNDS);
    pv->DragOver(pv, 20, r3.Top + 2, dsDragMove, accept);
    pv->DragDrop(pv, 20, r3.Top + 2);
    pv->EndDrag(false);
    EXPECT_EQ(order(), "r3 r0 r2 r4 r1 r5 ");
    EXPECT_EQ(changes.Count, 2);

    // With every row selected nothing moves.
    pv->SelectAll();
    pv->BeginDrag(true);
    pv->DragOver(pv, 20, r3.Top + 2, dsDragMove, accept);
    pv->DragDrop(pv, 20, r3.Top + 2);
    pv->EndDrag(false);
    EXPECT_EQ(order(), "r3 r0 r2 r4 r1 r5 ");
    EXPECT_EQ(changes.Count, 2);
}

namespace {
// Paints the view onto white and returns what it drew.
void PaintTo(TFSPhotoView* Pv, TBitmap& B) {
    B.SetPixelFormat(pf32bit);
    B.SetSize(Pv->ClientWidth(), Pv->ClientHeight());
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect(TRect(0, 0, B.Width(), B.Height()));
    Pv->Perform(WM_PAINT, reinterpret_cast<WPARAM>(B.Canvas()->GetHandle()), 0);
}

uint32_t PixelAt(TBitmap& B, int X, int Y) {
    return reinterpret_cast<uint32_t*>(B.ScanLine(Y))[X] & 0xFFFFFF;
}

// The thumbnail of an image list entry, drawn alone.
void ThumbOf(TFSPhotoView* Pv, int Index, TBitmap& B) {
    B.SetPixelFormat(pf32bit);
    B.SetSize(Pv->CellSize().cx, Pv->CellSize().cy);
    Pv->Thumbnails()->Draw(B.Canvas(), 0, 0, Index);
}

struct TPhotoEvents {
    int SizeChanges = 0, ShowHides = 0;
    std::string Refused;
    bool DefaultDraw = true;
    std::vector<TRect> AfterRects;
    std::vector<TFSPhotoItem*> AfterItems;
    bool OffThread = false;
    std::thread::id Main = std::this_thread::get_id();
    void SizeChanged(TObject*) { ++SizeChanges; }
    void ShownOrHidden(TObject*) { ++ShowHides; }
    bool Check(TObject*, const std::string& Name) { return fs::path(Name).filename() != Refused; }
    int Befores = 0;
    void Before(TFSPhotoItem*, TCanvas* Canvas, TRect& R, bool& Default) {
        ++Befores;
        OffThread |= std::this_thread::get_id() != Main;
        Canvas->Brush()->SetColor(clLime);
        Canvas->FillRect(R);
        Default = DefaultDraw;
    }
    void After(TFSPhotoItem* Item, TCanvas*, const TRect& R) {
        OffThread |= std::this_thread::get_id() != Main;
        AfterItems.push_back(Item);
        AfterRects.push_back(R);
    }
};
} // namespace

TEST_F(PhotoViewTest, HiddenLabelsAreNotDrawn) {
    TFSPhotoView* pv = MakeView();
    pv->Items()->AddPhoto("WWWWWW", "");
    pv->Items()->AddPhoto("MMMMMM", "");
    auto labelInk = [&] {
        TBitmap b;
        PaintTo(pv, b);
        uint32_t back = PixelAt(b, b.Width() - 3, b.Height() - 3);
        int ink = 0;
        for (int i = 0; i < 2; ++i) {
            TRect bounds = pv->Items()->GetItem(i)->DisplayRect(LVIR_BOUNDS);
            TRect icon = pv->Items()->GetItem(i)->DisplayRect(LVIR_ICON);
            for (int y = icon.Bottom + 1; y < bounds.Bottom; ++y)
                for (int x = bounds.Left; x < bounds.Right; ++x)
                    ink += PixelAt(b, x, y) != back;
        }
        return ink;
    };
    EXPECT_EQ(SendMessage(pv->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_HIDELABELS, 0);
    EXPECT_GT(labelInk(), 20) << "the captions are drawn under the thumbnails";
    pv->SetHideLabels(true);
    EXPECT_NE(SendMessage(pv->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_HIDELABELS, 0);
    EXPECT_EQ(labelInk(), 0);
    pv->SetRowSelect(true); // the list view's own styles keep the hidden labels
    EXPECT_NE(SendMessage(pv->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_HIDELABELS, 0);
    pv->SetHideLabels(false);
    EXPECT_GT(labelInk(), 20);
}

TEST_F(PhotoViewTest, QualityAndMarginsRebuildOnlyBuiltThumbnails) {
    TFSPhotoView* pv = MakeView();
    pv->SetThumbnailSize(ts80x60);
    pv->Items()->AddFile((Dir / "pic0.bmp").string());
    pv->Items()->AddFile((Dir / "pic1.bmp").string());
    TFSPhotoItem* row = pv->Items()->Photo(0);
    auto anyDirty = [&] { return row->Dirty() || pv->Items()->Photo(1)->Dirty(); };
    // Nothing built yet: the list holds only its two own images.
    pv->SetThumbQuality(3);
    EXPECT_EQ(pv->ThumbQuality(), 3);
    EXPECT_FALSE(anyDirty());
    for (int refused : {8, -1, 3}) {
        pv->SetThumbQuality(refused);
        EXPECT_EQ(pv->ThumbQuality(), 3) << refused;
    }
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return pv->Thumbnails()->Count() == 4; }));
    int index = row->ImageIndex();
    TBitmap before;
    ThumbOf(pv, index, before);
    int mid = before.Height() / 2;
    EXPECT_EQ(PixelAt(before, 3, mid), 0x0000FFu) << "the picture reaches the border";
    pv->SetThumbQuality(3);
    EXPECT_FALSE(anyDirty()) << "the same quality again";
    pv->SetThumbQuality(7);
    EXPECT_TRUE(row->Dirty() && pv->Items()->Photo(1)->Dirty());
    EXPECT_EQ(row->ImageIndex(), index) << "the old thumbnail shows until the new one is built";
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return !anyDirty(); }));
    EXPECT_EQ(pv->Thumbnails()->Count(), 4) << "rebuilt in place";
    // Margins: the picture keeps away from the border.
    pv->IconMargins()->SetLeft(10);
    EXPECT_TRUE(row->Dirty());
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return !anyDirty(); }));
    EXPECT_EQ(row->ImageIndex(), index);
    TBitmap after;
    ThumbOf(pv, index, after);
    EXPECT_EQ(PixelAt(after, 3, mid), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(after, 14, mid), 0x0000FFu);
    // Without an image list (a custom size never set) nothing is marked.
    TFSPhotoView* empty = MakeView();
    empty->SetThumbnailSize(tsCustom);
    empty->SetThumbBorder(false);
    empty->Items()->AddPhoto("a", "");
    EXPECT_EQ(empty->Thumbnails(), nullptr);
    empty->IconMargins()->SetTop(4);
    empty->SetThumbQuality(5);
    EXPECT_FALSE(empty->Items()->Photo(0)->Dirty());
}

TEST_F(PhotoViewTest, SizeChangesAndShowingAreAnnounced) {
    TFSPhotoView* pv = MakeView();
    TPhotoEvents ev;
    pv->OnThumbSizeChange = MakeEvent<&TPhotoEvents::SizeChanged>(&ev);
    pv->OnShowHide = MakeEvent<&TPhotoEvents::ShownOrHidden>(&ev);
    pv->SetThumbnailSize(ts120x90);
    pv->SetThumbnailSize(ts120x90);
    EXPECT_EQ(ev.SizeChanges, 1);
    EXPECT_EQ(pv->CellSize().cx, 122);
    pv->SetThumbnailSize(tsCustom);
    EXPECT_EQ(ev.SizeChanges, 2);
    pv->SetCustomThumbSize(50, 30);
    EXPECT_EQ(pv->CellSize().cx, 52);
    EXPECT_EQ(pv->CellSize().cy, 32);
    ASSERT_NE(pv->Thumbnails(), nullptr);
    EXPECT_EQ(pv->Thumbnails()->Width(), 52);
    pv->SetVisible(false);
    pv->SetVisible(true);
    EXPECT_EQ(ev.ShowHides, 2);
    // What a form file sets.
    SetEnumProp(pv, "ViewStyle", "fvsReport");
    EXPECT_EQ(pv->PhotoViewStyle(), fvsReport);
    SetOrdProp(pv, "IconMargins.Left", 6);
    EXPECT_EQ(pv->IconMargins()->Left(), 6);
    SetOrdProp(pv, "HideLabels", 1);
    EXPECT_TRUE(pv->HideLabels());
    EXPECT_FALSE(pv->HideSelection());
}

TEST_F(PhotoViewTest, DroppedFilesAreAddedWhenAdmitted) {
    TFSPhotoView* pv = MakeView();
    TPhotoEvents ev;
    ev.Refused = "pic1.bmp";
    pv->OnCheckAddFile = MakeEvent<&TPhotoEvents::Check>(&ev);
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i)
        files.push_back((Dir / ("pic" + std::to_string(i) + ".bmp")).string());
    POINT p{100, 100};
    ClientToScreen(pv->Handle(), &p);
    WinInjectDrop(p.X, p.Y, files); // not accepting: nothing arrives
    Application->ProcessMessages();
    EXPECT_EQ(pv->Items()->Count(), 0);
    pv->SetAcceptDropFiles(true);
    EXPECT_NE(GetWindowLongPtr(pv->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    WinInjectDrop(p.X, p.Y, files);
    ASSERT_TRUE(PumpUntil([&] { return pv->Items()->Count() == 2; }));
    EXPECT_EQ(pv->Items()->Photo(0)->Caption(), "pic0.bmp");
    EXPECT_EQ(pv->Items()->Photo(1)->Caption(), "pic2.bmp");
    EXPECT_EQ(pv->Items()->Photo(1)->FileName(), files[2]);
}

TEST_F(PhotoViewTest, OwnerDrawsIntoTheThumbnails) {
    TFSPhotoView* pv = MakeView();
    pv->SetThumbnailSize(ts80x60);
    pv->IconMargins()->SetLeft(4);
    TPhotoEvents ev;
    pv->OnBeforeBuildThumb = MakeEvent<&TPhotoEvents::Before>(&ev);
    pv->OnAfterBuildThumb = MakeEvent<&TPhotoEvents::After>(&ev);
    struct TCase {
        bool DefaultDraw;
        uint32_t Centre; // the picture's middle
        int EdgeX;       // left edge: the owner's fill, or the border
        uint32_t Edge;
    };
    for (TCase c : {TCase{false, 0x00FF00u, 1, 0x00FF00u}, TCase{true, 0x0000FFu, 0, 0xCAD3EEu}}) {
        ev.DefaultDraw = c.DefaultDraw;
        ev.AfterItems.clear();
        ev.AfterRects.clear();
        pv->Items()->Clear();
        pv->Items()->AddFile((Dir / "pic0.bmp").string());
        pv->Items()->AddPhoto("drawn by the owner", "");
        Paint(pv);
        // Both rows: the worker's answer and the owner's row may come in either order.
        ASSERT_TRUE(PumpUntil([&] {
            return pv->Items()->Photo(0)->ImageIndex() != -1 && pv->Items()->Photo(1)->ImageIndex() != -1 &&
                   ev.AfterItems.size() >= 2;
        }));
        EXPECT_EQ(ev.AfterItems.size(), 2u);
        EXPECT_FALSE(ev.OffThread) << "the owner is called on the interface thread";
        for (const TRect& r : ev.AfterRects)
            EXPECT_EQ(r, TRect(5, 1, 81, 81)) << "inside the border, less the margins";
        TBitmap b;
        ThumbOf(pv, pv->Items()->Photo(0)->ImageIndex(), b);
        EXPECT_EQ(PixelAt(b, 40, 40), c.Centre) << std::hex << PixelAt(b, 40, 40);
        EXPECT_EQ(PixelAt(b, c.EdgeX, 40), c.Edge) << std::hex << PixelAt(b, c.EdgeX, 40);
        // A row without a file is built for the owner alone.
        ASSERT_GE(pv->Items()->Photo(1)->ImageIndex(), 2);
        ThumbOf(pv, pv->Items()->Photo(1)->ImageIndex(), b);
        EXPECT_EQ(PixelAt(b, 40, 40), c.DefaultDraw ? 0xFFFFFFu : 0x00FF00u);
    }
}

// A paint between a build and the view taking its result asks for the row again: the waiting
// result answers it, nothing is built twice.
TEST_F(PhotoViewTest, AskingAgainBeforeTheResultIsTakenBuildsNothing) {
    static std::atomic<int> builds{0};
    builds = 0;
    TThumbThread worker(
        nullptr, WM_USER, [](const TThumbJob&, TThumbResult&) { ++builds; }, std::chrono::milliseconds(20));
    TThumbJob job;
    job.Serial = 7;
    worker.Request(job, TThumbOrder::Next);
    ASSERT_TRUE(PumpUntil([&] { return builds == 1 && !worker.Running(); }));
    worker.Request(job, TThumbOrder::Next);
    ASSERT_TRUE(PumpUntil([&] { return !worker.Running(); }));
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(worker.TakeResults().size(), 1u);
}

// The room a view is told to keep goes to its own list of rows; an owner-data view, which only
// counts its rows, keeps the count it has.
TEST_F(PhotoViewTest, AllocByKeepsRoomInTheViewsOwnList) {
    TFSPhotoView* pv = MakeView();
    pv->SetAllocBy(500);
    EXPECT_EQ(pv->AllocBy(), 500);
    pv->HandleNeeded();
    for (int i = 0; i < 3; ++i)
        pv->Items()->AddFile((Dir / ("pic" + std::to_string(i) + ".bmp")).string());
    EXPECT_EQ(pv->Items()->Count(), 3);
    EXPECT_EQ(SendMessage(pv->Handle(), LVM_GETITEMCOUNT, 0, 0), 3);
    auto* lv = new TFSListView(Form);
    lv->SetParent(Form);
    lv->SetOwnerData(true);
    SendMessage(lv->Handle(), LVM_SETITEMCOUNT, 4, 0);
    lv->SetAllocBy(50);
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 4);
}

namespace {
// Builds as usual, noting the files in the order built; the first build waits for the test.
std::mutex GOrderLock;
std::vector<std::string> GBuilt;
void NotingBuilder(const TThumbJob& Job, TThumbResult& Result) {
    {
        std::lock_guard lock(GOrderLock);
        GBuilt.push_back(fs::path(Job.FileName).filename().string());
    }
    HeldBuilder(Job, Result);
}
std::vector<std::string> Built() {
    std::lock_guard lock(GOrderLock);
    return GBuilt;
}
} // namespace

// The rows a paint asks for while the worker is busy: the view's own rows are built last asked
// first, after a short pause on waking; an owner-data view's in the order asked, at once.
TEST_F(PhotoViewTest, OwnerDataRowsAreBuiltInTheOrderAsked) {
    struct TCase {
        bool OwnerData;
        std::vector<std::string> Order;
        int WakeMs;
    };
    for (const TCase& c : {TCase{false, {"pic0.bmp", "pic3.bmp", "pic2.bmp", "pic1.bmp"}, 5},
                           TCase{true, {"pic0.bmp", "pic1.bmp", "pic2.bmp", "pic3.bmp"}, 0}}) {
        SCOPED_TRACE(c.OwnerData ? "owner data" : "own rows");
        fs::copy_file(Dir / "pic0.bmp", Dir / "pic3.bmp", fs::copy_options::overwrite_existing);
        GBuilt.clear();
        GBuildStarted = false;
        GBuildRelease = false;
        TFSPhotoView* pv = MakeView();
        pv->SetThumbBuilder(&NotingBuilder);
        pv->SetOwnerData(c.OwnerData);
        pv->Items()->AddFile((Dir / "pic0.bmp").string());
        Paint(pv);
        ASSERT_TRUE(PumpUntil([] { return GBuildStarted.load(); }));
        // The worker holds the first row while the others are painted.
        for (int i = 1; i < 4; ++i)
            pv->Items()->AddFile((Dir / ("pic" + std::to_string(i) + ".bmp")).string());
        Paint(pv);
        EXPECT_EQ(pv->Worker()->WakeDelay().count(), c.WakeMs);
        GBuildRelease = true;
        ASSERT_TRUE(
            PumpUntil([&] { return pv->Items()->Photo(3)->ImageIndex() >= 2 && Built().size() == 4; }));
        EXPECT_EQ(Built(), c.Order);
        delete pv;
    }
}

// A row from the owner: the file's entry is read when the row is added, the owner's picture
// is shown in the cell, and a copy of the row carries all of it.
TEST_F(PhotoViewTest, OwnersPictureAndTheFilesEntry) {
    TFSPhotoView* pv = MakeView();
    pv->SetThumbnailSize(ts80x60);
    TFSPhotoItem* file = pv->Items()->AddFile((Dir / "pic1.bmp").string());
    EXPECT_EQ(file->FileSize(), static_cast<int32_t>(fs::file_size(Dir / "pic1.bmp")));
    EXPECT_NE(file->Attributes() & faArchive, 0);
    EXPECT_NEAR(file->FileTime(), Now(), 1.0 / 24) << "written just now";
    TFSPhotoItem* missing = pv->Items()->AddFile((Dir / "missing.jpg").string());
    EXPECT_EQ(missing->FileSize(), 0) << "left as it was";
    TBitmap red;
    red.SetPixelFormat(pf32bit);
    red.SetSize(40, 20);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 40, 20));
    TFSPhotoItem* owned = pv->Items()->AddPhoto("the owner's", "");
    owned->SetPicture(&red);
    owned->SetOwnerValue(2, 42);
    red.Canvas()->Brush()->SetColor(clBlue);
    red.Canvas()->FillRect(TRect(0, 0, 40, 20));
    ASSERT_NE(owned->Picture(), nullptr);
    EXPECT_NE(owned->Picture(), &red) << "a copy is kept";
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return owned->ImageIndex() >= 2 && file->ImageIndex() >= 2; }));
    EXPECT_TRUE(owned->Drawn());
    TBitmap b;
    ThumbOf(pv, owned->ImageIndex(), b);
    EXPECT_EQ(PixelAt(b, 41, 41), 0xFF0000u)
        << "the picture as it was given, fitted into the cell: " << std::hex << PixelAt(b, 41, 41);
    EXPECT_EQ(PixelAt(b, 41, 15), 0xFFFFFFu) << "its shape kept";
    TFSPhotoItem copy(nullptr);
    copy.Assign(file);
    EXPECT_EQ(copy.FileSize(), file->FileSize());
    EXPECT_EQ(copy.FileTime(), file->FileTime());
    EXPECT_EQ(copy.Attributes(), file->Attributes());
    EXPECT_EQ(copy.Extension(), "bmp");
    copy.Assign(owned);
    ASSERT_NE(copy.Picture(), nullptr);
    EXPECT_NE(copy.Picture(), owned->Picture());
    EXPECT_EQ(copy.OwnerValue(2), 42);
    TBitmap empty;
    copy.SetPicture(&empty);
    EXPECT_EQ(copy.Picture(), nullptr) << "an empty picture leaves the row without one";
}

// A file another program is still writing is left alone; once it is closed, the next paint of
// its row builds its thumbnail.
TEST_F(PhotoViewTest, FileBeingWrittenIsDrawnOnceClosed) {
    TFSPhotoView* pv = MakeView();
    std::string name = (Dir / "pic2.bmp").string();
    int writer = WideFileOpen(name, fmOpenWrite | fmShareDenyWrite);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(WideFileInUse(name));
    TFSPhotoItem* row = pv->Items()->AddFile(name);
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return row->ImageIndex() != -1; }));
    EXPECT_EQ(row->ImageIndex(), 1) << "the empty frame meanwhile";
    EXPECT_FALSE(row->Failed());
    EXPECT_FALSE(row->Drawn());
    EXPECT_TRUE(pv->NeedsBuild(row)) << "asked for again";
    WideFileClose(writer);
    // The row is painted again by itself: nothing but the message loop runs here.
    ASSERT_TRUE(PumpUntil([&] { return row->Drawn(); }));
    EXPECT_GE(row->ImageIndex(), 2);
    EXPECT_FALSE(row->Failed());
}

// A file that no decoder reads shows the desktop's icon of its kind; without one, the error
// picture.
TEST_F(PhotoViewTest, UnreadableFileShowsItsIconElseTheErrorPicture) {
    TTestIcons icons(Dir / "share", TTestIcons::TKinds::PngOnly);
    std::ofstream(Dir / "broken.xyz") << "nothing anyone reads";
    TFSPhotoView* pv = MakeView();
    pv->SetThumbnailSize(ts80x60);
    TFSPhotoItem* png = pv->Items()->AddFile((Dir / "broken.png").string());
    TFSPhotoItem* other = pv->Items()->AddFile((Dir / "broken.xyz").string());
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return png->ImageIndex() != -1 && other->ImageIndex() != -1; }));
    EXPECT_GE(png->ImageIndex(), 2);
    EXPECT_FALSE(png->Failed());
    TBitmap b;
    ThumbOf(pv, png->ImageIndex(), b);
    EXPECT_EQ(PixelAt(b, 41, 41), 0x00C000u) << "the icon of PNG files: " << std::hex << PixelAt(b, 41, 41);
    EXPECT_EQ(other->ImageIndex(), 0);
    EXPECT_TRUE(other->Failed());
    // The error thumbnail is the program's picture: a red badge on a grey picture.
    ThumbOf(pv, 0, b);
    int red = 0, grey = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            uint32_t p = PixelAt(b, x, y);
            int r = p >> 16, g = (p >> 8) & 0xFF, bl = p & 0xFF;
            red += r > 180 && g < 90 && bl < 90;
            grey += std::abs(r - g) < 16 && std::abs(g - bl) < 16 && r > 120 && r < 200;
        }
    EXPECT_GT(red, 60);
    EXPECT_GT(grey, 60);
    delete pv; // its worker ends before the desktop's icons come back
}

// Leaving thumbnails for icons lays the rows out anew through small icons; the outline follows
// the view's colour; a resize repaints the whole view.
TEST_F(PhotoViewTest, StyleColourAndSizeReachTheWindow) {
    TFSPhotoView* pv = MakeView();
    pv->HandleNeeded();
    EXPECT_EQ(SendMessage(pv->Handle(), LVM_GETOUTLINECOLOR, 0, 0),
              static_cast<LRESULT>(ColorToRGB(pv->Color())));
    pv->SetColor(static_cast<TColor>(0x0000FF));
    EXPECT_EQ(SendMessage(pv->Handle(), LVM_GETOUTLINECOLOR, 0, 0), 0x0000FF);
    struct TStyles {
        TWndMethod Old;
        std::vector<DWORD> Views;
        void Proc(TMessage& M) {
            if (M.Msg == WM_STYLECHANGED && M.WParam == static_cast<WPARAM>(GWL_STYLE))
                Views.push_back(reinterpret_cast<STYLESTRUCT*>(M.LParam)->styleNew & LVS_TYPEMASK);
            Old(M);
        }
    } styles{pv->WindowProc, {}};
    pv->WindowProc = MakeEvent<&TStyles::Proc>(&styles);
    pv->SetPhotoViewStyle(fvsIcon);
    pv->WindowProc = styles.Old;
    EXPECT_EQ(styles.Views, (std::vector<DWORD>{LVS_SMALLICON, LVS_ICON}));
    pv->SetPhotoViewStyle(fvsThumbnail);
    Application->ProcessMessages();
    ValidateRect(pv->Handle(), nullptr);
    pv->SetBounds(0, 0, 380, 280);
    RECT dirty{};
    GetUpdateRect(pv->Handle(), &dirty, FALSE);
    EXPECT_EQ(dirty, pv->ClientRect());
}

// The view selects thumbnails by their border from the start, and only while BorderSelect says
// so; it is buffered both ways from the start.
TEST_F(PhotoViewTest, ThumbnailsSelectByTheirBorderOnlyWhenAsked) {
    TFSPhotoView* pv = MakeView();
    EXPECT_TRUE(pv->BorderSelect());
    EXPECT_TRUE(pv->DoubleBuffered);
    EXPECT_TRUE(pv->SysDoubleBuffered());
    pv->HandleNeeded();
    auto borderSelect = [&] {
        return (SendMessage(pv->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_BORDERSELECT) != 0;
    };
    EXPECT_TRUE(borderSelect());
    pv->SetBorderSelect(false);
    EXPECT_FALSE(borderSelect());
    pv->SetPhotoViewStyle(fvsReport);
    pv->SetPhotoViewStyle(fvsThumbnail);
    EXPECT_FALSE(borderSelect()) << "a new style keeps the owner's choice";
    pv->SetBorderSelect(true);
    EXPECT_TRUE(borderSelect());
}

// Clearing the rows stops the worker, even in the middle of a build, and drops every thumbnail;
// the next row brings the error and empty images back and is built after them.
TEST_F(PhotoViewTest, ClearStopsTheWorkerAndDropsTheThumbnails) {
    TFSPhotoView* pv = MakeView();
    pv->SetThumbIdleTimeout(std::chrono::seconds(60)); // a worker left alone keeps running
    pv->SetThumbBuilder(&HeldBuilder);
    GBuildRelease = true;
    pv->Items()->AddFile((Dir / "pic0.bmp").string());
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return pv->Items()->Photo(0)->ImageIndex() >= 2; }));
    GBuildStarted = false;
    GBuildRelease = false;
    pv->Items()->AddFile((Dir / "pic1.bmp").string());
    Paint(pv);
    ASSERT_TRUE(PumpUntil([] { return GBuildStarted.load(); }));
    EXPECT_EQ(pv->Thumbnails()->Count(), 3);
    // The held build goes on once the view is clearing.
    std::atomic<bool> clearing{false};
    std::thread release([&] {
        while (!clearing)
            std::this_thread::yield();
        GBuildRelease = true;
    });
    clearing = true;
    pv->Items()->Clear();
    release.join();
    EXPECT_FALSE(pv->Worker()->Running()) << "the worker is stopped";
    EXPECT_EQ(pv->Thumbnails()->Count(), 0) << "no thumbnail is kept";
    Application->ProcessMessages();
    EXPECT_EQ(pv->Thumbnails()->Count(), 0) << "nothing of the stopped build arrives";
    pv->Items()->AddFile((Dir / "pic2.bmp").string());
    EXPECT_EQ(pv->Thumbnails()->Count(), 2) << "the error and empty images are back";
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] { return pv->Items()->Photo(0)->ImageIndex() != -1; }));
    EXPECT_EQ(pv->Items()->Photo(0)->ImageIndex(), 2);
}

// A row that cannot be shown is built like any other: the owner draws into it before and after,
// then it shows the error thumbnail.
TEST_F(PhotoViewTest, OwnerHearsOfRowsThatFail) {
    TTestIcons icons(Dir / "share", TTestIcons::TKinds::None);
    TFSPhotoView* pv = MakeView();
    TPhotoEvents ev;
    pv->OnBeforeBuildThumb = MakeEvent<&TPhotoEvents::Before>(&ev);
    pv->OnAfterBuildThumb = MakeEvent<&TPhotoEvents::After>(&ev);
    pv->Items()->AddFile((Dir / "broken.png").string());
    pv->Items()->AddFile((Dir / "missing.jpg").string());
    Paint(pv);
    ASSERT_TRUE(PumpUntil([&] {
        return pv->Items()->Photo(0)->ImageIndex() != -1 && pv->Items()->Photo(1)->ImageIndex() != -1;
    }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(pv->Items()->Photo(i)->Failed());
        EXPECT_EQ(pv->Items()->Photo(i)->ImageIndex(), 0);
    }
    EXPECT_EQ(ev.Befores, 2);
    ASSERT_EQ(ev.AfterItems.size(), 2u);
    EXPECT_FALSE(ev.OffThread);
    delete pv; // its worker ends before the desktop's icons come back
}
