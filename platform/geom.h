// Plain geometry and colour types shared by the display tree and the renderers.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace plat {

struct Point {
    double x = 0, y = 0;
};

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    bool contains(Point p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool intersects(const Rect& o) const {
        return !empty() && !o.empty() && x <= o.right() && o.x <= right() && y <= o.bottom() && o.y <= bottom();
    }
    // Union that ignores empty rectangles.
    Rect united(const Rect& o) const {
        if (o.empty()) return *this;
        if (empty()) return o;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
    }
    static Rect fromPoints(const Point* p, int n) {
        double l = p[0].x, r = p[0].x, t = p[0].y, b = p[0].y;
        for (int i = 1; i < n; ++i) {
            l = std::min(l, p[i].x), r = std::max(r, p[i].x);
            t = std::min(t, p[i].y), b = std::max(b, p[i].y);
        }
        return {l, t, r - l, b - t};
    }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (outer * inner) applies inner first, then outer.
    Matrix operator*(const Matrix& in) const {
        return {a * in.a + c * in.b, b * in.a + d * in.b, a * in.c + c * in.d,
                b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
    }
    Matrix inverse() const {
        double det = a * d - b * c;
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Translation, then rotation (degrees), then scale, as a display object places its content.
    static Matrix compose(double x, double y, double rotationDeg, double sx, double sy) {
        double r = rotationDeg * M_PI / 180.0;
        double cs = std::cos(r), sn = std::sin(r);
        if (rotationDeg == 0) cs = 1, sn = 0;
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }
};

// Colour transform: channel' = channel * mult + offset (offsets in 0..255).
struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

    bool isIdentity() const {
        return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && alphaMultiplier == 1 &&
               redOffset == 0 && greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
    }
    // A tint: every pixel becomes this colour, its transparency kept.
    static ColorTransform tint(uint32_t rgb) {
        ColorTransform t;
        t.setColor(rgb);
        return t;
    }
    void setColor(uint32_t rgb) {
        redMultiplier = greenMultiplier = blueMultiplier = 0;
        redOffset = (rgb >> 16) & 0xFF;
        greenOffset = (rgb >> 8) & 0xFF;
        blueOffset = rgb & 0xFF;
    }
    bool isTint() const {
        return redMultiplier == 0 && greenMultiplier == 0 && blueMultiplier == 0 && alphaMultiplier == 1 &&
               alphaOffset == 0;
    }
    uint32_t color() const {
        auto c = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
        return (c(redOffset) << 16) | (c(greenOffset) << 8) | c(blueOffset);
    }
    // Outer applied after inner, as a parent's transform acts on its children.
    ColorTransform concat(const ColorTransform& inner) const {
        ColorTransform r;
        r.redMultiplier = inner.redMultiplier * redMultiplier;
        r.greenMultiplier = inner.greenMultiplier * greenMultiplier;
        r.blueMultiplier = inner.blueMultiplier * blueMultiplier;
        r.alphaMultiplier = inner.alphaMultiplier * alphaMultiplier;
        r.redOffset = inner.redOffset * redMultiplier + redOffset;
        r.greenOffset = inner.greenOffset * greenMultiplier + greenOffset;
        r.blueOffset = inner.blueOffset * blueMultiplier + blueOffset;
        r.alphaOffset = inner.alphaOffset * alphaMultiplier + alphaOffset;
        return r;
    }
    bool operator==(const ColorTransform&) const = default;
};

// The one filter: a 4 x 5 colour matrix, rows r g b a, columns r g b a offset (offset in 0..255).
struct ColorMatrixFilter {
    std::array<double, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    bool operator==(const ColorMatrixFilter&) const = default;
    bool isDiagonal() const {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (r != c && matrix[r * 5 + c] != 0) return false;
        return true;
    }
    // This matrix applied after `inner` (both as 5 x 5 affine colour maps).
    ColorMatrixFilter after(const ColorMatrixFilter& inner) const {
        ColorMatrixFilter r;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 5; ++col) {
                double v = col == 4 ? matrix[size_t(row * 5 + 4)] : 0;
                for (int k = 0; k < 4; ++k) v += matrix[size_t(row * 5 + k)] * inner.matrix[size_t(k * 5 + col)];
                r.matrix[size_t(row * 5 + col)] = v;
            }
        }
        return r;
    }
    static ColorMatrixFilter fromColorTransform(const ColorTransform& t) {
        ColorMatrixFilter f;
        f.matrix = {t.redMultiplier, 0, 0, 0, t.redOffset,   0, t.greenMultiplier, 0, 0, t.greenOffset,
                    0, 0, t.blueMultiplier, 0, t.blueOffset, 0, 0, 0, t.alphaMultiplier, t.alphaOffset};
        return f;
    }
    // Diagonal part and offsets as a colour transform (exact for diagonal matrices).
    ColorTransform asColorTransform() const {
        ColorTransform t;
        t.redMultiplier = matrix[0], t.greenMultiplier = matrix[6], t.blueMultiplier = matrix[12];
        t.alphaMultiplier = matrix[18];
        t.redOffset = matrix[4], t.greenOffset = matrix[9], t.blueOffset = matrix[14], t.alphaOffset = matrix[19];
        return t;
    }
};

// A fixed 3D placement of an object: depth and rotations about the x and y axes (degrees).
struct Placement3D {
    double z = 0, rotationX = 0, rotationY = 0;
    bool operator==(const Placement3D&) const = default;
};

// The root's perspective projection.
struct Perspective {
    double fieldOfView = 88.207905;  // degrees
    Point centre{512, 384};
    double stageWidth = 1024;
    double focalLength() const { return (stageWidth / 2) / std::tan(fieldOfView * M_PI / 360.0); }
};

}  // namespace plat
