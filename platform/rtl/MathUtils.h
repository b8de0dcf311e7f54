#pragma once
// The three rounding rules the code relies on; never use std::round blindly.
#include <cmath>
#include <cstdint>

// Half to even, as the framework rounds floats to integers.
inline int64_t Round(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// (a * b) / c with a 64-bit intermediate, half away from zero; -1 for a zero divisor.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t p = static_cast<int64_t>(a) * b;
    bool neg = (p < 0) != (c < 0);
    uint64_t up = p < 0 ? static_cast<uint64_t>(-p) : static_cast<uint64_t>(p);
    uint64_t uc = c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    uint64_t q = (up + uc / 2) / uc;
    int64_t r = neg ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
    if (r > INT32_MAX || r < INT32_MIN) return -1;
    return static_cast<int32_t>(r);
}

// Integer division truncating toward zero (the framework's "div").
inline int64_t Div(int64_t a, int64_t b) { return a / b; }

template <typename T> inline T Min(T a, T b) { return a < b ? a : b; }
template <typename T> inline T Max(T a, T b) { return a > b ? a : b; }

// A 2 x 3 affine matrix in row-vector order: x' = x * M11 + y * M21 + Dx, y' = x * M12 + y * M22 + Dy.
template <typename T> struct TAffine {
    T M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
};

// The matrix that takes a point through First and then through Then.
template <typename T> TAffine<T> AffineProduct(const TAffine<T>& First, const TAffine<T>& Then) {
    const TAffine<T>& a = First;
    const TAffine<T>& b = Then;
    return {a.M11 * b.M11 + a.M12 * b.M21,      a.M11 * b.M12 + a.M12 * b.M22,
            a.M21 * b.M11 + a.M22 * b.M21,      a.M21 * b.M12 + a.M22 * b.M22,
            a.Dx * b.M11 + a.Dy * b.M21 + b.Dx, a.Dx * b.M12 + a.Dy * b.M22 + b.Dy};
}

// Quarter turns (clockwise) and mirroring of a raster, numbered as images number them.
enum class TRotateFlip {
    None,
    Rotate90,
    Rotate180,
    Rotate270,
    FlipX,
    Rotate90FlipX,
    Rotate180FlipX,
    Rotate270FlipX
};

// Where pixel (X, Y) of the turned raster comes from in the W x H source.
inline void RotateFlipSource(TRotateFlip Type, int X, int Y, int W, int H, int& SX, int& SY) {
    switch (Type) {
    case TRotateFlip::Rotate90:
        SX = Y, SY = H - 1 - X;
        break;
    case TRotateFlip::Rotate180:
        SX = W - 1 - X, SY = H - 1 - Y;
        break;
    case TRotateFlip::Rotate270:
        SX = W - 1 - Y, SY = X;
        break;
    case TRotateFlip::FlipX:
        SX = W - 1 - X, SY = Y;
        break;
    case TRotateFlip::Rotate90FlipX:
        SX = W - 1 - Y, SY = H - 1 - X;
        break;
    case TRotateFlip::Rotate180FlipX:
        SX = X, SY = H - 1 - Y;
        break;
    case TRotateFlip::Rotate270FlipX:
        SX = Y, SY = X;
        break;
    default:
        SX = X, SY = Y;
        break;
    }
}
