#include <gtest/gtest.h>

#include "vcl/Graphics.h"

TEST(VclBitmap, PixelFormatsScanLinesAndStreams) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(5, 3);
    ASSERT_FALSE(b.Empty());
    b.ScanLine(1)[3 * 2 + 2] = 200; // red of (2, 1)
    EXPECT_EQ(b.Canvas()->GetPixel(2, 1), static_cast<TColor>(RGB(200, 0, 0)));
    b.SetPixelFormat(pf32bit);
    EXPECT_EQ(b.ScanLine(1)[4 * 2 + 2], 200) << "converted, pixels kept";
    EXPECT_THROW(b.ScanLine(3), EInvalidGraphicOperation);
    for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap c;
        c.SetPixelFormat(f);
        c.SetSize(7, 2);
        c.Canvas()->SetPixel(6, 1, clWhite);
        TMemoryStream s;
        c.SaveToStream(s);
        s.SetPosition(0);
        TBitmap d;
        d.LoadFromStream(s);
        EXPECT_EQ(d.PixelFormat(), f == pf15bit ? pf16bit : f);
        EXPECT_EQ(d.Width(), 7);
        EXPECT_EQ(d.Canvas()->GetPixel(6, 1), clWhite) << f;
        EXPECT_EQ(d.Canvas()->GetPixel(0, 0), clBlack) << f;
    }
    TMemoryStream junk;
    junk.WriteBuffer("xx", 2);
    junk.SetPosition(0);
    EXPECT_THROW(b.LoadFromStream(junk), EInvalidGraphic);
}

TEST(VclBitmap, TransparentColourAndMask) {
    TBitmap b;
    b.SetSize(3, 2);
    b.Canvas()->Brush()->SetColor(clFuchsia);
    b.Canvas()->FillRect(Rect(0, 0, 3, 2));
    b.Canvas()->SetPixel(1, 0, clBlack);
    EXPECT_EQ(b.TransparentColor(), clFuchsia) << "bottom-left pixel";
    HBITMAP mask = b.MaskHandle();
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mask);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), 0u);
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST(VclPicture, RegisteredFormatsAndIcons) {
    TPicture p;
    EXPECT_THROW(p.LoadFromFile("/tmp/x.unknownext"), EInvalidGraphic);
    EXPECT_NE(TPicture::FileFormatFor("BMP"), nullptr);
    TBitmap b;
    b.SetSize(4, 4);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect(Rect(0, 0, 4, 4));
    std::string path = testing::TempDir() + "/pic.bmp";
    b.SaveToFile(path);
    p.LoadFromFile(path);
    ASSERT_NE(dynamic_cast<TBitmap*>(p.Graphic()), nullptr);
    EXPECT_EQ(p.Width(), 4);
    TPicture q;
    q.Assign(&p);
    EXPECT_TRUE(q.Graphic()->Equals(p.Graphic()));
    // Icons: a round trip through a stream keeps size and transparency.
    TBitmap colour;
    colour.SetSize(16, 16);
    colour.Canvas()->Brush()->SetColor(clBlue);
    colour.Canvas()->FillRect(Rect(0, 0, 16, 16));
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    ICONINFO ii;
    ii.hbmColor = colour.Handle();
    ii.hbmMask = mask;
    TIcon icon;
    icon.SetHandle(CreateIconIndirect(&ii));
    DeleteObject(mask);
    TMemoryStream s;
    icon.SaveToStream(s);
    s.SetPosition(0);
    TIcon back;
    back.LoadFromStream(s);
    EXPECT_EQ(back.Width(), 16);
    EXPECT_EQ(back.Height(), 16);
}
