// On a real display (Xvfb in CI): the thumbnail view with four pictures, their thumbnails built
// on the worker, with margins inside the cells; checked on the screen's pixels and saved as
// screens/photoview.png; a picture given by the owner beside a file nothing can show, saved as
// screens/photoview-owner-error.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "controls/FSFindAnimation.h"
#include "controls/FSPhotoView.h"
#include "rtl/Resources.h"
#include "skin/SkinEngine.h"
#include "vcl/Bitmap.h"
#include "vcl/Forms.h"
#include "vcl/Label.h"

#include "ControlsScreenFixture.h"
#include "tests/common/ScreenTestUtil.h"

const TResourceEntry* VcResources_program(size_t& Count);

class PhotoViewScreen : public ControlsScreenTest {};

TEST_F(PhotoViewScreen, ThumbnailsWithCaptions) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("photoscreen-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const TColor colours[] = {static_cast<TColor>(0xC07020), static_cast<TColor>(0x3090E0),
                              static_cast<TColor>(0x40A040), static_cast<TColor>(0x4040C0)};
    const int widths[] = {160, 90, 120, 100};
    for (int i = 0; i < 4; ++i) {
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        b.SetSize(widths[i], 90);
        b.Canvas()->Brush()->SetColor(colours[i]);
        b.Canvas()->FillRect(TRect(0, 0, widths[i], 90));
        b.SaveToFile((dir / ("holiday " + std::to_string(i + 1) + ".bmp")).string());
    }
    {
        TForm form(nullptr);
        Stage(form, 100, 100, 460, 260);
        auto* pv = new TFSPhotoView(&form);
        pv->SetParent(&form);
        pv->SetBounds(10, 10, 440, 240);
        pv->SetThumbnailSize(ts80x60);
        pv->SetThumbQuality(7);
        for (auto side : {&TPadding::SetLeft, &TPadding::SetTop, &TPadding::SetRight, &TPadding::SetBottom})
            (pv->IconMargins()->*side)(4);
        for (int i = 0; i < 4; ++i)
            pv->Items()->AddFile((dir / ("holiday " + std::to_string(i + 1) + ".bmp")).string());
        form.Show();
        TPoint o = pv->ClientOrigin();
        TRect icon;
        bool shown =
            PumpUntil([&] {
                icon = pv->Items()->Photo(0)->DisplayRect(LVIR_ICON);
                return pv->Items()->Photo(3)->ImageIndex() >= 2 &&
                       Probe.Pixel(o.X + (icon.Left + icon.Right) / 2, o.Y + (icon.Top + icon.Bottom) / 2) ==
                           0x2070C0u;
            });
        Pump(200);
        std::filesystem::create_directories(VC_SCREENS_DIR);
        TPoint fo = form.ClientOrigin();
        EXPECT_TRUE(Probe.SavePng(fo.X, fo.Y, 460, 260, std::string(VC_SCREENS_DIR) + "/photoview.png"));
        ASSERT_TRUE(shown) << "the first picture's thumbnail shows";
        EXPECT_EQ(Probe.Pixel(o.X + icon.Left + 3, o.Y + (icon.Top + icon.Bottom) / 2), 0xFFFFFFu)
            << "the margin keeps the picture off the border";
        form.Hide();
    }
    fs::remove_all(dir);
}

// An empty view looking for its pictures: the searching animation moves in the middle, and the
// empty-list label, made a link, answers a real click; the label goes once a row comes.
TEST_F(PhotoViewScreen, SearchingAnimationAndTheEmptyListLink) {
    TForm form(nullptr);
    Stage(form, 100, 100, 460, 260);
    auto* pv = new TFSPhotoView(&form);
    pv->SetParent(&form);
    pv->SetBounds(10, 10, 440, 240);
    struct TLinkClicks {
        int Count = 0;
        void Click(TObject*) { ++Count; }
    } clicks;
    pv->SetOnEmptyLabelClick(MakeEvent<&TLinkClicks::Click>(&clicks));
    pv->EmptyLabel()->SetCaption("Add pictures");
    pv->SetShowAnimate(true);
    form.Show();
    Pump(200);
    TFSFindAnimation* a = pv->Animation();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Left(), (pv->ClientWidth() - a->Width()) / 2);
    EXPECT_EQ(a->Top(), (pv->ClientHeight() - a->Height()) / 2);
    TLabel* l = pv->EmptyLabel();
    ASSERT_TRUE(l->Visible());
    EXPECT_EQ(l->Left(), (pv->ClientWidth() - l->Width()) / 2);
    EXPECT_EQ(l->Top(), pv->ClientHeight() / 4);
    EXPECT_EQ(l->Cursor(), crHandPoint);
    // The animation moves on the screen: its pixels change as the timer steps it.
    const TPoint ao = a->ClientToScreen(TPoint{0, 0});
    const std::string first = Probe.Pixels(ao.X, ao.Y, a->Width(), a->Height());
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(PumpUntil([&] { return Probe.Pixels(ao.X, ao.Y, a->Width(), a->Height()) != first; }))
        << "the animation moves";
    std::filesystem::create_directories(VC_SCREENS_DIR);
    TPoint fo = form.ClientOrigin();
    EXPECT_TRUE(Probe.SavePng(fo.X, fo.Y, 460, 260, std::string(VC_SCREENS_DIR) + "/photoview-empty.png"));
    ASSERT_TRUE(ClickAt(l, l->Width() / 2, l->Height() / 2));
    EXPECT_TRUE(PumpUntil([&] { return clicks.Count == 1; })) << "a click on the label reaches its handler";
    // Stopped, the animation hides; a row hides the label, and it comes back with none.
    pv->SetShowAnimate(false);
    EXPECT_FALSE(a->Visible());
    EXPECT_FALSE(a->Active());
    pv->Items()->AddFile("/nowhere/picture.bmp");
    EXPECT_FALSE(l->Visible());
    pv->Items()->Clear();
    EXPECT_TRUE(l->Visible());
    form.Hide();
}

// A row holding the owner's picture and a row whose file nothing reads (of a kind without an
// icon): the picture in its cell, the program's error picture in the other.
TEST_F(PhotoViewScreen, OwnersPictureAndTheErrorPicture) {
    namespace fs = std::filesystem;
    RegisterResources(&VcResources_program);
    fs::path dir = fs::temp_directory_path() / ("photoerror-" + std::to_string(::getpid()));
    fs::create_directories(dir / "share");
    std::ofstream(dir / "notes.unknownkind") << "nothing a picture reader knows";
    // No icon theme: the unreadable file has no icon to fall back on.
    std::string home = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string dirs = getenv("XDG_DATA_DIRS") ? getenv("XDG_DATA_DIRS") : "";
    setenv("XDG_DATA_HOME", (dir / "share").c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir / "share").c_str(), 1);
    {
        TForm form(nullptr);
        Stage(form, 100, 100, 460, 260);
        auto* pv = new TFSPhotoView(&form);
        pv->SetParent(&form);
        pv->SetBounds(10, 10, 440, 240);
        pv->SetThumbnailSize(ts120x90);
        TBitmap picture;
        picture.SetPixelFormat(pf32bit);
        picture.SetSize(160, 100);
        picture.Canvas()->Brush()->SetColor(static_cast<TColor>(0x2F9E4A));
        picture.Canvas()->FillRect(TRect(0, 0, 160, 100));
        picture.Canvas()->Brush()->SetColor(static_cast<TColor>(0x30C0F0));
        picture.Canvas()->Ellipse(100, 15, 140, 55);
        TFSPhotoItem* owned = pv->Items()->AddPhoto("from the owner", "");
        owned->SetPicture(&picture);
        TFSPhotoItem* broken = pv->Items()->AddFile((dir / "notes.unknownkind").string());
        form.Show();
        TPoint o = pv->ClientOrigin();
        TRect ownedIcon, errorIcon;
        // The owner's green, and the error picture's red badge, on the screen.
        auto seen = [&](const TRect& R, auto Test) {
            for (int y = R.Top; y < R.Bottom; y += 2)
                for (int x = R.Left; x < R.Right; x += 2)
                    if (Test(Probe.Pixel(o.X + x, o.Y + y))) return true;
            return false;
        };
        bool shown =
            PumpUntil([&] {
                ownedIcon = owned->DisplayRect(LVIR_ICON);
                errorIcon = broken->DisplayRect(LVIR_ICON);
                return owned->ImageIndex() >= 2 && broken->ImageIndex() == 0 &&
                       Probe.Pixel(o.X + (ownedIcon.Left + ownedIcon.Right) / 2,
                                   o.Y + (ownedIcon.Top + ownedIcon.Bottom) / 2) == 0x4A9E2Fu &&
                       seen(errorIcon, [](uint32_t P) {
                           return (P >> 16) > 180 && ((P >> 8) & 0xFF) < 90 && (P & 0xFF) < 90;
                       });
            });
        Pump(200);
        fs::create_directories(VC_SCREENS_DIR);
        TPoint fo = form.ClientOrigin();
        EXPECT_TRUE(
            Probe.SavePng(fo.X, fo.Y, 460, 260, std::string(VC_SCREENS_DIR) + "/photoview-owner-error.png"));
        EXPECT_TRUE(shown) << "the owner's picture and the error picture show";
        form.Hide();
    }
    home.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", home.c_str(), 1);
    dirs.empty() ? unsetenv("XDG_DATA_DIRS") : setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
    fs::remove_all(dir);
}
