// Pictures kept as pieces: they must draw as the whole raster would, under linear filtering
// (the window's renderer) and nearest sampling (the software screenshots) alike.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "platform/library.h"
#include "platform/raster_tiles.h"
#include "platform/sdl/renderer_sdl.h"
#include "platform/stage.h"

namespace {

using namespace plat;
using Raster = PictureAsset::Raster;

// A sky gradient over the whole width, flat ground on the left, the right of the ground empty,
// a sun and a half-transparent hill: every kind of tile.
std::shared_ptr<PictureAsset> landscape(int tileSide) {
    auto a = std::make_shared<PictureAsset>();
    a->id = "landscape";
    a->file = ROMP_RENDER_FIXTURES "landscape.svg";
    a->width = 800, a->height = 600, a->originX = 400, a->originY = 300;
    a->tileSide = tileSide;
    return a;
}

// Linear filtering as a GPU does it, with the texture's edges clamped, at texel coordinates
// (x, y) (texel centres at i + 0.5): RGBA, straight alpha, 0..255.
std::array<double, 4> bilinear(const std::vector<uint32_t>& px, int w, int h, double x, double y) {
    double fx = x - 0.5, fy = y - 0.5;
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    double ax = fx - ix, ay = fy - iy;
    auto texel = [&](int tx, int ty, int c) {
        tx = std::clamp(tx, 0, w - 1), ty = std::clamp(ty, 0, h - 1);
        return double((px[size_t(ty) * size_t(w) + size_t(tx)] >> (8 * c)) & 0xFF);
    };
    std::array<double, 4> out{};
    for (int c = 0; c < 4; ++c)
        out[size_t(c)] = (texel(ix, iy, c) * (1 - ax) + texel(ix + 1, iy, c) * ax) * (1 - ay) +
                         (texel(ix, iy + 1, c) * (1 - ax) + texel(ix + 1, iy + 1, c) * ax) * ay;
    return out;
}

TEST(Tiles, PiecesCoverEveryDrawnPixelOnceAndFilterAsTheWholeRaster) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        auto wholeAsset = landscape(0), tiledAsset = landscape(32);
        auto whole = wholeAsset->raster(scale), tiled = tiledAsset->raster(scale);
        ASSERT_TRUE(whole->ok());
        ASSERT_TRUE(whole->pieces.empty());
        ASSERT_FALSE(tiled->pieces.empty());
        // The same kept box, in fewer pixels, with pieces of both kinds.
        EXPECT_EQ(tiled->w, whole->w);
        EXPECT_EQ(tiled->h, whole->h);
        EXPECT_EQ(tiled->rgba.size(), size_t(tiled->texW) * size_t(tiled->texH));
        EXPECT_LT(double(tiled->rgba.size()), 0.75 * double(whole->rgba.size()));
        int columns = 0;
        for (const auto& p : tiled->pieces) columns += p.column;
        EXPECT_GT(columns, 0);
        EXPECT_LT(columns, int(tiled->pieces.size()));

        // Every drawn pixel is in exactly one piece; the pixels left out are transparent.
        std::vector<int> covered(size_t(whole->w) * size_t(whole->h));
        for (const auto& p : tiled->pieces)
            for (int y = p.y; y < p.y + p.h; ++y)
                for (int x = p.x; x < p.x + p.w; ++x) ++covered[size_t(y) * size_t(whole->w) + size_t(x)];
        int twice = 0, lost = 0;
        for (size_t i = 0; i < covered.size(); ++i) {
            twice += covered[i] > 1;
            lost += covered[i] == 0 && (whole->rgba[i] >> 24) != 0;
        }
        EXPECT_EQ(twice, 0);
        EXPECT_EQ(lost, 0);

        // Anywhere in a piece, edges and corners included, linear filtering of the packed
        // pixels gives what it gives on the whole raster: no seams between pieces.
        double worst = 0;
        for (const auto& p : tiled->pieces) {
            constexpr int kSteps = 12;
            for (int i = 0; i <= kSteps; ++i)
                for (int j = 0; j <= kSteps; ++j) {
                    double fx = double(i) / kSteps, fy = double(j) / kSteps;
                    double x = p.x + fx * p.w, y = p.y + fy * p.h;
                    double tx = p.column ? p.tx + fx : p.tx + fx * p.w, ty = p.ty + fy * p.h;
                    auto want = bilinear(whole->rgba, whole->w, whole->h, x, y);
                    auto got = bilinear(tiled->rgba, tiled->texW, tiled->texH, tx, ty);
                    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(want[size_t(c)] - got[size_t(c)]));
                }
        }
        EXPECT_LT(worst, 1e-6);
        // The hit mask comes from the pixels as drawn, before cutting.
        EXPECT_TRUE(tiledAsset->opaqueAt(-150, -100));   // sky
        EXPECT_FALSE(tiledAsset->opaqueAt(350, 250));    // right of the ground
    }
}

TEST(Tiles, TheMeshHasNoCornerInTheMiddleOfAnotherTrianglesSide) {
    // A vertex in the middle of a neighbour's side (a T-junction) would leave pinholes there.
    auto asset = landscape(32);
    auto r = asset->raster(2);
    ASSERT_FALSE(r->pieces.empty());
    PieceMesh m = meshOf(*r);
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // Back to raster pixels, where every vertex is on the pixel grid.
    std::vector<std::pair<long, long>> at;
    for (const auto& v : m.vertices) {
        double x = v.u * r->fullW, y = v.v * r->fullH;
        EXPECT_NEAR(x, std::round(x), 1e-6);
        EXPECT_NEAR(y, std::round(y), 1e-6);
        at.emplace_back(std::lround(x), std::lround(y));
    }
    int junctions = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            auto a = at[size_t(m.indices[t + size_t(e)])], b = at[size_t(m.indices[t + size_t(e + 1) % 3])];
            for (auto p : at) {
                long cross = (b.first - a.first) * (p.second - a.second) - (b.second - a.second) * (p.first - a.first);
                long dot = (p.first - a.first) * (b.first - a.first) + (p.second - a.second) * (b.second - a.second);
                long len = (b.first - a.first) * (b.first - a.first) + (b.second - a.second) * (b.second - a.second);
                junctions += cross == 0 && dot > 0 && dot < len;
            }
        }
    EXPECT_EQ(junctions, 0);
    // Every triangle has an area: none is left flat by a side with many corners.
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        auto a = at[size_t(m.indices[t])], b = at[size_t(m.indices[t + 1])], c = at[size_t(m.indices[t + 2])];
        EXPECT_NE((b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first), 0);
    }
}

TEST(Tiles, SmallOrBusyRastersStayWhole) {
    // Under 128 x 128 raster pixels: no gain worth the quads.
    auto small = landscape(32);
    EXPECT_TRUE(small->raster(0.125)->pieces.empty());
    // Cut in tiles as large as the picture, nothing is left out: not a quarter smaller.
    auto coarse = landscape(1024);
    EXPECT_TRUE(coarse->raster(1)->pieces.empty());
}

// A software target of the stage's size (times `scale`).
struct Target {
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    explicit Target(double scale)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, int(1024 * scale), int(768 * scale), 32, SDL_PIXELFORMAT_ABGR8888)),
          sdl(SDL_CreateSoftwareRenderer(surface)) {}
    ~Target() {
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    const uint8_t* at(int x, int y) const {
        return static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch) + size_t(x) * 4;
    }
};

TEST(Tiles, TheSoftwareRendererDrawsACutPictureExactlyAsTheWholeOne) {
    // Screenshots: the pieces are put back together, so nothing moves by a pixel.
    struct Case {
        const char* name;
        double outScale, rotation, scale;
        bool tint;
    } cases[] = {
        {"at its own scale", 1, 0, 1, false},
        {"at 2x", 2, 0, 1, false},
        // Kept inside the target: SDL's software renderer reads outside a texture for a
        // triangle that crosses the target's edge.
        {"scaled and turned", 1, 23, 0.8, false},
        {"tinted", 1, 10, 0.9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawn = [&](const std::shared_ptr<PictureAsset>& asset, Target& t) {
            Stage stage(1024, 768, 30);
            stage.backgroundColor = 0x804020;
            auto p = std::make_shared<Picture>(asset);
            p->setX(500), p->setY(380), p->setRotation(c.rotation);
            p->setScaleX(c.scale), p->setScaleY(c.scale);
            if (c.tint) p->setColorTransform(ColorTransform::tint(0xFF00FF));
            stage.addChild(p);
            SdlRenderer r(t.sdl, c.outScale, SdlRenderer::Pending::Wait);
            r.render(stage);
            SDL_RenderFlush(t.sdl);
        };
        auto wholeAsset = landscape(0), tiledAsset = landscape(32);
        ASSERT_FALSE(tiledAsset->raster(c.outScale)->pieces.empty());
        Target whole(c.outScale), tiled(c.outScale);
        drawn(wholeAsset, whole);
        drawn(tiledAsset, tiled);
        int differ = 0;
        for (int y = 0; y < whole.surface->h; ++y)
            for (int x = 0; x < whole.surface->w; ++x) {
                const uint8_t *a = whole.at(x, y), *b = tiled.at(x, y);
                for (int k = 0; k < 3; ++k) differ += std::abs(a[k] - b[k]) > 1;
            }
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace
