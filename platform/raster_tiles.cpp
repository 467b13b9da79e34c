#include "raster_tiles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "raster_bands.h"

namespace plat {

namespace {

using Piece = PictureAsset::Raster::Piece;

// Pixels a cut raster must save for each of its pieces, which costs triangles in every frame
// (measured on the busy park with OpenGL: cutting its 1x background, 3,100 pixels saved a
// piece, made the frame 10 % slower for 1.9 MB saved): 32 x 32 stage points, at most 64 x 64
// pixels. A raster below 2x fills fewer pixels a frame, and its textures count as many layers
// of the stage as the larger ones do.
size_t minSavedPerPiece(double scale) {
    const double side = 32 * std::clamp(scale, 0.25, 2.0);
    return size_t(side * side);
}

enum class Kind : uint8_t { Empty, Column, Full };

// The kept box's pixels, with coordinates clamped to it: what the whole texture's edge
// clamping would read past its sides.
struct Box {
    const std::vector<uint32_t>& px;
    int w, h;
    uint32_t at(int x, int y) const {
        x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
        return px[size_t(y) * size_t(w) + size_t(x)];
    }
};

// A tile's kind, judged over the tile and the ring of pixels round it, which linear filtering
// reads at its edges: empty if all of those are transparent, a column if each of their rows is
// one colour (transparent pixels' bled colours included: filtering mixes them in).
Kind classify(const Box& b, int x0, int y0, int x1, int y1) {
    int ex0 = std::max(0, x0 - 1), ey0 = std::max(0, y0 - 1);
    int ex1 = std::min(b.w, x1 + 1), ey1 = std::min(b.h, y1 + 1);
    // Bits seen set in any pixel, and bits differing from each row's first pixel: branch-free
    // over a row, so that the compiler can take many pixels at once.
    uint32_t seen = 0, differ = 0;
    for (int y = ey0; y < ey1 && (!(seen >> 24) || !differ); ++y) {
        const uint32_t* row = &b.px[size_t(y) * size_t(b.w)];
        const uint32_t first = row[ex0];
        for (int x = ex0; x < ex1; ++x) {
            seen |= row[x];
            differ |= row[x] ^ first;
        }
    }
    return !(seen >> 24) ? Kind::Empty : !differ ? Kind::Column : Kind::Full;
}

// Whether two column tiles of one tile row have the same column (rows y0 - 1 .. y1).
bool sameColumn(const Box& b, int xa, int xb, int y0, int y1) {
    for (int y = std::max(0, y0 - 1); y < std::min(b.h, y1 + 1); ++y)
        if (b.at(xa, y) != b.at(xb, y)) return false;
    return true;
}

// The packed pixels a piece takes, gutters included.
int packedW(const Piece& p) { return p.column ? 3 : p.w + 2; }
int packedH(const Piece& p) { return p.h + 2; }

// The pieces of the kept box in tiles of `side` pixels, and where they are packed.
struct Plan {
    std::vector<Piece> pieces;
    int texW = 0, texH = 0;
    // Pixels saved on a box of `box` pixels, less what the pieces cost to draw.
    long gain(long box, size_t perPiece) const {
        return box - long(texW) * long(texH) - long(perPiece) * long(pieces.size());
    }
};

Plan plan(const Box& b, int side) {
    Plan out;
    const int nx = (b.w + side - 1) / side, ny = (b.h + side - 1) / side;
    // Pieces stay one tile row high: a piece's left and right neighbours then share its
    // corners, and only its top and bottom sides can meet another's corner (see meshOf).
    // Each tile row's pieces are its own: bands of tile rows are classified side by side.
    std::vector<std::vector<Piece>> rows(static_cast<size_t>(ny));
    const int bands = std::min(ny, rasterBands(b.w, b.h));
    inBands(bands, [&](int band) {
        for (int j = bandStart(ny, band, bands); j < bandStart(ny, band + 1, bands); ++j) {
            std::vector<Piece>& pieces = rows[size_t(j)];
            int y0 = j * side, y1 = std::min(b.h, y0 + side);
            Kind runKind = Kind::Empty;
            for (int i = 0; i < nx; ++i) {
                int x0 = i * side, x1 = std::min(b.w, x0 + side);
                Kind k = classify(b, x0, y0, x1, y1);
                // Runs of whole tiles, and of column tiles with the same column, are one piece.
                bool extend = k != Kind::Empty && k == runKind &&
                              (k == Kind::Full || sameColumn(b, pieces.back().x, x0, y0, y1));
                if (extend) {
                    pieces.back().w = x1 - pieces.back().x;
                } else if (k != Kind::Empty) {
                    Piece p;
                    p.x = x0, p.y = y0, p.w = x1 - x0, p.h = y1 - y0;
                    p.column = k == Kind::Column;
                    pieces.push_back(p);
                }
                runKind = k;
            }
        }
    });
    std::vector<Piece>& pieces = out.pieces;
    for (const std::vector<Piece>& row : rows) pieces.insert(pieces.end(), row.begin(), row.end());
    size_t area = 0;
    int widest = 1;
    for (const Piece& p : pieces) {
        area += size_t(packedW(p)) * size_t(packedH(p));
        widest = std::max(widest, packedW(p));
    }
    // Bottom-left on a skyline, tallest pieces first, on a width near the square's.
    std::vector<size_t> order(pieces.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t c) { return packedH(pieces[a]) > packedH(pieces[c]); });
    const int texW = std::max(widest, int(std::ceil(std::sqrt(double(area)) * 1.1)));
    std::vector<int> top(size_t(texW), 0);  // the first free row of each packed column
    int texH = 0;
    for (size_t i : order) {
        Piece& p = pieces[i];
        const int pw = packedW(p);
        int bestX = 0, bestY = -1;
        for (int x = 0; x + pw <= texW; ++x) {
            // Only where the skyline steps can a lower place begin.
            if (x > 0 && top[size_t(x)] == top[size_t(x) - 1]) continue;
            int y = *std::max_element(top.begin() + x, top.begin() + x + pw);
            if (bestY < 0 || y < bestY) bestX = x, bestY = y;
        }
        p.tx = bestX + 1, p.ty = bestY + 1;
        std::fill(top.begin() + bestX, top.begin() + bestX + pw, bestY + packedH(p));
        texH = std::max(texH, bestY + packedH(p));
    }
    out.texW = texW, out.texH = texH;
    return out;
}

}  // namespace

bool cutIntoPieces(PictureAsset::Raster& r, int side) {
    if (side <= 0 || !r.ok() || long(r.w) * long(r.h) < kTiledMinPixels) return false;
    const Box b{r.rgba, r.w, r.h};
    // Tiles of `side` and of twice that: the smaller leave out more, the larger make fewer
    // pieces; the one that gains more is kept. Packing leaves gaps: what counts is the packed
    // pixels' size, at most three quarters of the box's.
    const long box = long(r.w) * long(r.h);
    Plan best;
    long bestGain = 0;
    for (int s : {side, side * 2}) {
        Plan p = plan(b, s);
        long gain = p.gain(box, minSavedPerPiece(r.scale));
        if (long(p.texW) * long(p.texH) * 4 <= box * 3 && gain > bestGain) best = std::move(p), bestGain = gain;
    }
    if (best.pieces.empty()) return false;
    const std::vector<Piece>& pieces = best.pieces;
    const int texW = best.texW, texH = best.texH;
    std::vector<uint32_t> packed;
    assignCleared(packed, size_t(texW) * size_t(texH));
    // Pieces are packed apart, gutters included: bands of them are copied side by side.
    const int bands = std::min(int(pieces.size()), rasterBands(r.w, r.h));
    inBands(bands, [&](int band) {
        const int end = bandStart(int(pieces.size()), band + 1, bands);
        for (int i = bandStart(int(pieces.size()), band, bands); i < end; ++i) {
            const Piece& p = pieces[size_t(i)];
            int pw = packedW(p), ph = packedH(p);
            for (int dy = 0; dy < ph; ++dy) {
                uint32_t* out = &packed[size_t(p.ty - 1 + dy) * size_t(texW) + size_t(p.tx - 1)];
                int sy = p.y - 1 + dy;
                if (p.column) {
                    // Each row is one colour: the gutter columns repeat the piece's.
                    out[0] = out[1] = out[2] = b.at(p.x, sy);
                } else {
                    // The piece's row, and the gutter's two pixels clamped to the kept box.
                    out[0] = b.at(p.x - 1, sy);
                    std::copy_n(&b.px[size_t(std::clamp(sy, 0, b.h - 1)) * size_t(b.w) + size_t(p.x)], p.w, out + 1);
                    out[pw - 1] = b.at(p.x + p.w, sy);
                }
            }
        }
    });
    r.rgba = std::move(packed);
    r.texW = texW, r.texH = texH;
    r.pieces = std::move(best.pieces);
    return true;
}

PieceMesh meshOf(const PictureAsset::Raster& r) {
    PieceMesh m;
    if (r.pieces.empty() || r.fullW <= 0 || r.fullH <= 0 || r.texW <= 0 || r.texH <= 0) return m;
    // Every piece's corners, by row: pieces are one tile row high, so a corner can only lie on
    // the top or bottom side of another piece.
    std::map<int, std::vector<int>> byRow;
    for (const Piece& p : r.pieces)
        for (int cy : {p.y, p.y + p.h}) byRow[cy].push_back(p.x), byRow[cy].push_back(p.x + p.w);
    for (auto& [at, list] : byRow) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    // A side's points from x0 to x1 on row y: its ends and the corners between them.
    auto side = [&](int y, int x0, int x1, std::vector<int>& out) {
        out.assign(1, x0);
        const std::vector<int>& list = byRow[y];
        for (auto c = std::upper_bound(list.begin(), list.end(), x0); c != list.end() && *c < x1; ++c) out.push_back(*c);
        out.push_back(x1);
    };
    std::vector<int> top, bottom;
    for (const Piece& p : r.pieces) {
        const int y1 = p.y + p.h;
        side(p.y, p.x, p.x + p.w, top);
        side(y1, p.x, p.x + p.w, bottom);
        auto vertex = [&](int x, int y) {
            double fx = double(x - p.x) / p.w;
            double s = p.column ? p.tx + fx : p.tx + (x - p.x), t = p.ty + (y - p.y);
            m.vertices.push_back({double(r.x0 + x) / r.fullW, double(r.y0 + y) / r.fullH, float(s / r.texW),
                                  float(t / r.texH)});
        };
        // A strip from left to right between the two sides: thin triangles, each over its own
        // part of the piece, two for a piece without such corners.
        const int base = int(m.vertices.size()), nt = int(top.size());
        for (int x : top) vertex(x, p.y);
        for (int x : bottom) vertex(x, y1);
        size_t i = 0, j = 0;
        while (i + 1 < top.size() || j + 1 < bottom.size()) {
            bool alongTop = j + 1 == bottom.size() || (i + 1 < top.size() && top[i + 1] <= bottom[j + 1]);
            int a = base + int(i), b = base + nt + int(j);
            if (alongTop) {
                for (int k : {a, a + 1, b}) m.indices.push_back(k);
                ++i;
            } else {
                for (int k : {a, b + 1, b}) m.indices.push_back(k);
                ++j;
            }
        }
    }
    return m;
}

std::vector<uint32_t> joinPieces(const PictureAsset::Raster& r) {
    if (r.pieces.empty()) return r.rgba;
    std::vector<uint32_t> out(size_t(r.w) * size_t(r.h), 0);
    for (const Piece& p : r.pieces)
        for (int y = 0; y < p.h; ++y) {
            const uint32_t* in = &r.rgba[size_t(p.ty + y) * size_t(r.texW) + size_t(p.tx)];
            uint32_t* to = &out[size_t(p.y + y) * size_t(r.w) + size_t(p.x)];
            if (p.column)
                std::fill(to, to + p.w, in[0]);
            else
                std::copy(in, in + p.w, to);
        }
    return out;
}

}  // namespace plat
