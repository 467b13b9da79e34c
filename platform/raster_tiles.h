// Cutting a raster into pieces: large flat, gradient or empty areas cost almost no pixels.
#pragma once
#include "library.h"

namespace plat {

// Rasters with fewer kept pixels than this stay whole: their pieces would save little.
constexpr long kTiledMinPixels = 128 * 128;

// Cuts the raster's kept box into tiles of `side` pixels, or of twice that where that gains
// more: tiles that are transparent (and so are the pixels round them) are left out; tiles whose
// every row is one colour become one column stretched over the tile; the others are kept
// whole. Runs of whole tiles along a row, and of tiles with the same column, are one piece, so
// that quads stay few; pieces are one tile row high. They are packed into `rgba` (see
// Raster::Piece). A raster that is small, that this would not make a quarter smaller, or whose
// pieces would not save a square of 32 x 32 stage points (64 x 64 pixels at most) each is left
// as it is. Returns whether it was cut.
bool cutIntoPieces(PictureAsset::Raster& r, int side);

// The triangles that draw a cut raster's pieces. Where a piece's corner lies on the side of
// another, that side gets a vertex there too: rasterisers snap vertices to their grid, and a
// corner left in the middle of a neighbour's side (a T-junction) opens pinholes along it. Each
// piece is a strip of triangles between its top and bottom sides: two without such corners.
struct PieceMesh {
    struct Vertex {
        double u, v;  // fractions of the whole picture's sides
        float s, t;   // texture coordinates in the packed pixels, 0..1
    };
    std::vector<Vertex> vertices;
    std::vector<int> indices;  // three per triangle
};
PieceMesh meshOf(const PictureAsset::Raster& r);

// The kept box's pixels (w x h) put back together from the pieces; what was left out is
// transparent black. A raster that is not cut gives its pixels as they are.
std::vector<uint32_t> joinPieces(const PictureAsset::Raster& r);

}  // namespace plat
