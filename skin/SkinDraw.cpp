// Drawing a skin state into a rectangle (image, box, shapes, lines, shadows) and the skinned
// progress bar built on the states of one part.
#include <cstring>

#include "rtl/MathUtils.h"
#include "skin/BitmapUtils.h"
#include "skin/SkinDraw.h"
#include "skin/SkinItem.h"

namespace {
const int PenStyles[] = {PS_SOLID, PS_DASH,        PS_DOT,       PS_DASHDOT,  PS_DASHDOTDOT,
                         PS_NULL,  PS_INSIDEFRAME, PS_USERSTYLE, PS_ALTERNATE};

// Selects a pen and a brush for a shape and puts the old ones back however the drawing ends.
class TShapeObjects {
public:
    TShapeObjects(HDC DC, const TSkinItemState& S, bool WithBrush, TColor Override) : FDC(DC) {
        if (S.FPen.IsSet()) {
            TColor c = Override != clNone ? Override : S.FPen.Color;
            FPen = CreatePen(PenStyles[S.FPen.Style], S.FPen.Width, ColorToRGB(c));
        }
        if (WithBrush && S.FBrush.IsSet()) {
            TColor c = Override != clNone ? Override : S.FBrush.Color;
            LOGBRUSH lb{};
            lb.lbColor = ColorToRGB(c);
            if (S.FBrush.Style == 0) {
                lb.lbStyle = BS_SOLID;
            } else if (S.FBrush.Style == 1) {
                lb.lbStyle = BS_NULL;
            } else {
                lb.lbStyle = BS_HATCHED;
                lb.lbHatch = static_cast<uintptr_t>(S.FBrush.Style - 2);
            }
            FBrush = CreateBrushIndirect(&lb);
        }
        FOldPen = SelectObject(DC, FPen ? static_cast<HGDIOBJ>(FPen) : GetStockObject(NULL_PEN));
        FOldBrush = SelectObject(DC, FBrush ? static_cast<HGDIOBJ>(FBrush) : GetStockObject(NULL_BRUSH));
    }
    ~TShapeObjects() {
        SelectObject(FDC, FOldPen);
        SelectObject(FDC, FOldBrush);
        if (FPen) DeleteObject(FPen);
        if (FBrush) DeleteObject(FBrush);
    }
    HBRUSH Brush() const { return FBrush; }

private:
    HDC FDC;
    HPEN FPen = nullptr;
    HBRUSH FBrush = nullptr;
    HGDIOBJ FOldPen = nullptr, FOldBrush = nullptr;
};

// Moves the clipping region by an offset and back on scope exit.
class TClipOffset {
public:
    TClipOffset(HDC DC, int X, int Y) : FDC(DC), FX(X), FY(Y) { OffsetClipRgn(DC, X, Y); }
    ~TClipOffset() { OffsetClipRgn(FDC, -FX, -FY); }

private:
    HDC FDC;
    int FX, FY;
};

// Saves the clipping region and puts it back on scope exit.
class TSavedClip {
public:
    explicit TSavedClip(HDC DC) : FDC(DC), FRgn(CreateRectRgn(0, 0, 0, 0)) {
        FHad = GetClipRgn(DC, FRgn) == 1;
    }
    ~TSavedClip() {
        SelectClipRgn(FDC, FHad ? FRgn : nullptr);
        DeleteObject(FRgn);
    }
    void ClipTo(const TRect& R) {
        SelectClipRgn(FDC, FHad ? FRgn : nullptr);
        IntersectClipRect(FDC, R.Left, R.Top, R.Right, R.Bottom);
    }

private:
    HDC FDC;
    HRGN FRgn;
    bool FHad = false;
};

TRect Intersect(const TRect& A, const TRect& B) {
    return Rect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                std::min(A.Bottom, B.Bottom));
}
} // namespace

bool TSkinItemState::DrawShape(HDC DC, TRect R, bool Shadow, TColor ShadowColor, bool ExtendX, bool ExtendY) {
    TShapeObjects objects(DC, *this, true, Shadow ? ShadowColor : clNone);
    int ex = ExtendX ? 1 : 0, ey = ExtendY ? 1 : 0;
    switch (FType) {
    case stImage:
    case stBox:
        if (FFrames.IsAll()) {
            Rectangle(DC, R.Left, R.Top, R.Right + ex, R.Bottom + ey);
        } else {
            if (FBrush.Style != 1 && objects.Brush()) FillRect(DC, &R, objects.Brush());
            if (FPen.IsSet()) {
                if (FFrames.Left) {
                    MoveToEx(DC, R.Left, R.Bottom - 1, nullptr);
                    LineTo(DC, R.Left, R.Top - 1);
                }
                if (FFrames.Top) {
                    MoveToEx(DC, R.Left, R.Top, nullptr);
                    LineTo(DC, R.Right, R.Top);
                }
                if (FFrames.Right) {
                    MoveToEx(DC, R.Right - 1, R.Top, nullptr);
                    LineTo(DC, R.Right - 1, R.Bottom);
                }
                if (FFrames.Bottom) {
                    MoveToEx(DC, R.Right - 1, R.Bottom - 1, nullptr);
                    LineTo(DC, R.Left - 1, R.Bottom - 1);
                }
            }
        }
        break;
    case stRoundRect:
        RoundRect(DC, R.Left, R.Top, R.Right + ex, R.Bottom + ey, FRect.Width(), FRect.Height());
        break;
    case stEllipse:
        Ellipse(DC, R.Left, R.Top, R.Right + ex, R.Bottom + ey);
        break;
    case stHorzLine:
        MoveToEx(DC, R.Left, R.Top, nullptr);
        LineTo(DC, R.Right, R.Top);
        break;
    case stVertLine:
        MoveToEx(DC, R.Left, R.Top, nullptr);
        LineTo(DC, R.Left, R.Bottom);
        break;
    }
    return false;
}

bool TSkinItemState::DrawImage(HDC DC, const TRect& Target, const TStateDrawParams& P, uint8_t Method) {
    TBitmap* image = GetImage(); // validates the rectangle the first time
    TRect src = FAnimation.GetFrameRect(P.Frame, FRect);
    std::unique_ptr<TBitmap> gray;
    if (FGenDisabled && image && !src.IsEmpty()) {
        gray.reset(CreateGrayBitmap(image, src, Method));
        image = gray.get();
        if (image) src = Rect(0, 0, image->Width(), image->Height());
    }
    if (!image || src.IsEmpty()) return false;
    // Pictures without an alpha channel are opaque whatever the part asks.
    if (Method == tmAlpha && image->PixelFormat() != pf32bit) Method = tmNone;
    int fill = FPart ? FPart->FFillMode : fmDefault;
    TColor key = FPart ? FPart->FTransparentColor : clNone;
    HBITMAP bmp = image->Handle();
    auto draw = [&](const TRect& to, const TRect& from, uint8_t cells, const TRect* clip) {
        return DrawBitmapNineGrid(DC, to, bmp, from, FSrcMargins, FDestMargins, Method, key, cells, clip);
    };
    int w = src.Width(), h = src.Height();
    if (P.Centre || fill == fmCenter) {
        TRect to;
        if (Target.Width() >= w && Target.Height() >= h) {
            int l = Target.Left + static_cast<int>(Round((Target.Width() - w) / 2.0));
            int t = Target.Top + static_cast<int>(Round((Target.Height() - h) / 2.0));
            to = Rect(l, t, l + w, t + h);
        } else if (P.SkipWhenSmall) {
            return false;
        } else {
            to = Rect(Target.Left + 1, Target.Top + 1, Target.Right - 1, Target.Bottom - 1);
        }
        return draw(to, src, P.Cells, P.Clip);
    }
    // Tiles never reach past the target.
    TRect clip = P.Clip ? Intersect(*P.Clip, Target) : Target;
    TSavedClip saved(DC);
    TRect tileSrc = gray ? src : FRect;
    if (fill == fmTile) {
        int tw = tileSrc.Width(), th = tileSrc.Height();
        if (tw <= 0 || th <= 0) return false;
        bool ok = true;
        for (int row = 0; row <= Target.Height() / th; ++row)
            for (int col = 0; col <= Target.Width() / tw; ++col) {
                TRect cell = Bounds(Target.Left + col * tw, Target.Top + row * th, tw, th);
                saved.ClipTo(clip);
                ok = draw(cell, tileSrc, P.Cells, &clip) && ok;
            }
        return ok;
    }
    if (fill == fmHCenterTile || fill == fmVCenterTile) {
        bool horz = fill == fmHCenterTile;
        int m = horz ? tileSrc.Width() - FSrcMargins.Left - FSrcMargins.Right
                     : tileSrc.Height() - FSrcMargins.Top - FSrcMargins.Bottom;
        if (m <= 0) return false;
        saved.ClipTo(clip);
        bool ok = draw(Target, tileSrc, horz ? 3 : 6, &clip);
        int start = horz ? Target.Left + FDestMargins.Left : Target.Top + FDestMargins.Top;
        int span = horz ? Target.Width() - FDestMargins.Left - FDestMargins.Right
                        : Target.Height() - FDestMargins.Top - FDestMargins.Bottom;
        TRect inner = horz ? Rect(start, Target.Top, start + span, Target.Bottom)
                           : Rect(Target.Left, start, Target.Right, start + span);
        TRect innerClip = Intersect(clip, inner);
        for (int i = 0; span > 0 && i <= span / m; ++i) {
            // The middle cell is drawn over a target whose own margins cover the cell.
            TRect cell = horz ? Rect(start + i * m - FDestMargins.Left, Target.Top,
                                     start + (i + 1) * m + FDestMargins.Right, Target.Bottom)
                              : Rect(Target.Left, start + i * m - FDestMargins.Top, Target.Right,
                                     start + (i + 1) * m + FDestMargins.Bottom);
            saved.ClipTo(innerClip);
            ok = draw(cell, tileSrc, horz ? 4 : 7, &innerClip) && ok;
        }
        saved.ClipTo(clip);
        return draw(Target, tileSrc, horz ? 5 : 8, &clip) && ok;
    }
    return draw(Target, src, P.Cells, P.Clip);
}

bool TSkinItemState::DrawDC(HDC DC, const TRect& Rect, const TStateDrawParams& P) {
    if (!DC) return false;
    uint8_t method = FPart && !FPart->FIgnoreTransparency ? static_cast<uint8_t>(FPart->FTransparentMode) : 0;
    bool extendX = true, extendY = true;
    if (FShadow.IsSet()) {
        struct TPass {
            int X, Y;
            TColor Color;
        };
        TPass passes[2];
        int n = 0;
        if (FShadow.Style == shsOffset) {
            passes[n++] = {FShadow.X, FShadow.Y, FShadow.Color};
        } else {
            if (FShadow.X2 || FShadow.Y2) passes[n++] = {FShadow.X2, FShadow.Y2, FShadow.Color2};
            if (FShadow.X || FShadow.Y) passes[n++] = {FShadow.X, FShadow.Y, FShadow.Color};
        }
        for (int i = 0; i < n; ++i) {
            extendX = passes[i].X <= 0;
            extendY = passes[i].Y <= 0;
            TRect r = ::Rect(Rect.Left + passes[i].X, Rect.Top + passes[i].Y, Rect.Right + passes[i].X,
                             Rect.Bottom + passes[i].Y);
            TClipOffset offset(DC, passes[i].X, passes[i].Y);
            DrawShape(DC, r, true, passes[i].Color, extendX, extendY);
        }
    }
    if (IsShape()) return DrawShape(DC, Rect, false, clNone, extendX, extendY);
    if (GetWidth() <= 0 && GetHeight() <= 0) return false;
    return DrawImage(DC, Rect, P, method);
}

bool TSkinItemState::Draw(TCanvas* Canvas, const TRect& Rect, const TStateDrawParams& P) {
    return Canvas && DrawDC(Canvas->GetHandle(), Rect, P);
}

bool TSkinItemState::DrawAt(TCanvas* Canvas, int X, int Y, int Frame, uint8_t Cells, const TRect* Clip) {
    TStateDrawParams p;
    p.Frame = Frame;
    p.Cells = Cells;
    p.Clip = Clip;
    return Draw(Canvas, Bounds(X, Y, GetWidth(), GetHeight()), p);
}

// ---- Progress --------------------------------------------------------------------------------

namespace {
void DrawCentredText(TCanvas* Canvas, const TRect& Bar, const std::string& Text) {
    Canvas->Brush()->SetStyle(bsClear);
    TSize s = Canvas->TextExtent(Text);
    int x = Bar.Left + (Bar.Width() - s.cx) / 2, y = Bar.Top + (Bar.Height() - s.cy) / 2;
    Canvas->TextOut(x, y, Text);
}
} // namespace

std::string ProgressText(int64_t Done, int64_t Range) {
    if (Range <= 0) return "0%";
    return std::to_string(static_cast<uint32_t>(Round(static_cast<double>(Done) * 100 / Range))) + "%";
}

void DrawSkinProgress(TCanvas* Canvas, const TRect& Rect, TSkinItemPart* Part, int Position, int Min, int Max,
                      bool ShowText) {
    TSkinItemState* empty = Part ? Part->GetState(0) : nullptr;
    TSkinItemState* full = Part ? Part->GetState(1) : nullptr;
    DrawSkinProgressParts(Canvas, Rect, empty, full, Position, Min, Max, ShowText);
}

void DrawSkinProgressParts(TCanvas* Canvas, const TRect& R, TSkinItemState* Empty, TSkinItemState* Full,
                           int Position, int Min, int Max, bool ShowText) {
    int64_t done = static_cast<int64_t>(Position) - Min, range = static_cast<int64_t>(Max) - Min;
    // A bar without a range or without width has nothing to show.
    if (range <= 0 || R.Width() <= 0 || R.Height() <= 0) return;
    done = std::clamp<int64_t>(done, 0, range);
    std::string text = ShowText ? ProgressText(done, range) : std::string();
    HDC dc = Canvas->GetHandle();
    TSavedClip saved(dc);
    if (!Empty || !Full) {
        HBRUSH frame = CreateSolidBrush(ColorToRGB(clWindowFrame));
        FrameRect(dc, &R, frame);
        DeleteObject(frame);
        int filled = static_cast<int>(Round(static_cast<double>(R.Width() - 2) * done / range));
        TRect a = Rect(R.Left + 1, R.Top + 1, R.Left + filled + 2 - 1, R.Bottom - 1);
        TRect b = Rect(R.Left + filled + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
        auto piece = [&](const TRect& r, TColor fill, TColor textColor) {
            if (r.IsEmpty()) return;
            Canvas->Brush()->SetStyle(bsSolid);
            Canvas->Brush()->SetColor(fill);
            Canvas->FillRect(r);
            if (ShowText) {
                saved.ClipTo(r);
                Canvas->Font()->SetColor(textColor);
                DrawCentredText(Canvas, R, text);
                saved.ClipTo(R);
            }
        };
        piece(a, clBlue, clWhite);
        piece(b, clWhite, clBlack);
        return;
    }
    if (R.Width() < Empty->GetWidth() || R.Width() < Full->GetWidth()) return;
    int split =
        R.Left + Empty->FSpaces.Left +
        static_cast<int>(
            Round(static_cast<double>(R.Width() - Empty->FSpaces.Left - Full->FSpaces.Right) * done / range));
    auto piece = [&](TSkinItemState* s, const TRect& clip) {
        if (clip.IsEmpty()) return;
        saved.ClipTo(clip);
        s->Draw(Canvas, R);
        if (ShowText) {
            s->FFont.AssignToFont(Canvas->Font());
            if (s->FColor != clNone && s->FFont.Color == clNone) Canvas->Font()->SetColor(s->FColor);
            DrawCentredText(Canvas, R, text);
        }
    };
    piece(Full, Rect(R.Left, R.Top, split, R.Bottom));
    piece(Empty, Rect(split, R.Top, R.Right, R.Bottom));
}
