// The atlas index's pieces: a large picture's packed pixels on its page and where each piece
// lies, read back and joined as the rasteriser would; a piece off its box drops the picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/library.h"
#include "platform/render/atlas_pages.h"
#include "platform/sdl/sdl_libs.h"
#include "temp_dir.h"

namespace {

using plat::AtlasPages;

TEST(AtlasPages, PiecesAreReadAndJoinedOrTheirPictureIsDropped) {
    romp::testing::TempDir dir("romp-atlas-pages");
    // A 4 x 2 page: columns of four colours, then four more.
    std::vector<uint32_t> px(8);
    for (uint32_t i = 0; i < 8; ++i) px[i] = 0xFF000000u | (i + 1) * 0x10;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 4, 2, 32, 16, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_TRUE(s && plat::savePng(s, (dir / "p.png").string()));
    SDL_FreeSurface(s);
    // "a": a kept box of 6 x 2 whose pieces are a 2 x 2 block (page pixels 0,1) at x 0 and a
    // column (page pixel 2) stretched over 3 at x 3; x 2 was an empty tile.
    std::ofstream(dir / "index.json") << R"({"format": "romp-atlas/1", "scale": 1,
        "pages": [{"file": "p.png", "w": 4, "h": 2, "group": "A"}],
        "pictures": {
          "a.svg": [0, 0, 0, 6, 2, 1, 0, 8, 2, [3, 2, 0, 0, 2, 2, 0, 0, 0, 3, 0, 3, 2, 2, 0, 1]],
          "off_box.svg": [0, 0, 0, 6, 2, 0, 0, 6, 2, [3, 2, 5, 0, 2, 2, 0, 0, 0]],
          "off_packed.svg": [0, 0, 0, 6, 2, 0, 0, 6, 2, [3, 2, 0, 0, 2, 2, 2, 0, 0]],
          "off_page.svg": [0, 2, 0, 6, 2, 0, 0, 6, 2, [3, 2, 0, 0, 2, 2, 0, 0, 0]]}})";
    AtlasPages pages(dir.dir(), dir.dir() + "index.json");
    ASSERT_TRUE(pages.loaded());
    auto picture = [&](const char* key) {
        auto a = std::make_unique<plat::PictureAsset>();
        a->file = dir.dir() + key;
        return a;
    };
    for (const char* dropped : {"off_box.svg", "off_packed.svg", "off_page.svg"})
        EXPECT_EQ(pages.find(*picture(dropped)), nullptr) << dropped;
    const auto asset = picture("a.svg");
    const plat::PictureAsset& a = *asset;
    const AtlasPages::Place* pl = pages.find(a);
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->texW, 3);
    ASSERT_EQ(pl->pieces.size(), 2u);
    EXPECT_TRUE(pl->pieces[1].column);
    plat::PictureAsset::Raster r;
    ASSERT_TRUE(pages.cut(a, r));
    ASSERT_EQ(r.w, 6);
    ASSERT_EQ(r.h, 2);
    EXPECT_TRUE(r.pieces.empty());
    const uint32_t none = 0;
    const std::vector<uint32_t> joined = {px[0], px[1], none, px[2], px[2], px[2],
                                          px[4], px[5], none, px[6], px[6], px[6]};
    EXPECT_EQ(r.rgba, joined);
}

TEST(AtlasPages, APageDecodesToThePixelsSavedStraightAlphaAndBledColoursIncluded) {
    romp::testing::TempDir dir("romp-atlas-decode");
    // Opaque, translucent and transparent pixels, the last with a colour bled under them.
    const std::vector<uint32_t> px = {0xFF3060C0u, 0x80FF8040u, 0x01102030u, 0x00A0B0C0u,
                                      0x00000000u, 0x7F00FF00u, 0xFFFFFFFFu, 0x40000080u};
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(px.data()), 4, 2, 32, 16,
                                                        SDL_PIXELFORMAT_ABGR8888);
    ASSERT_TRUE(s && plat::savePng(s, (dir / "p.png").string()));
    SDL_FreeSurface(s);
    // The second page's index gives it another size than its file's: it is not drawn.
    std::ofstream(dir / "index.json") << R"({"format": "romp-atlas/1", "scale": 1,
        "pages": [{"file": "p.png", "w": 4, "h": 2, "group": "A"}, {"file": "p.png", "w": 2, "h": 4, "group": "A"}],
        "pictures": {}})";
    AtlasPages pages(dir.dir(), dir.dir() + "index.json");
    ASSERT_EQ(pages.pages().size(), 2u);
    auto decoded = pages.pixels(0);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->w, 4);
    EXPECT_EQ(decoded->h, 2);
    EXPECT_EQ(decoded->rgba, px);
    EXPECT_EQ(pages.pixels(1), nullptr);
}

}  // namespace
