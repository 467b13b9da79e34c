// Pictures drawn from atlas pages made at build time look as crisp as their direct rasterisation:
// a few of the toy's own pictures at each window scale, once through the atlas back end (pages at
// that scale) and once rasterised at that scale, compared pixel by pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/library.h"
#include "platform/render/atlas_pages.h"
#include "platform/render/atlas_renderer.h"
#include "platform/sdl/renderer_sdl.h"
#include "platform/stage.h"

namespace {

using namespace plat;

// The pages and their library, from make_crisp_pages.sh.
std::string g_dir;

// A window's OpenGL renderer drawing the stage at `scale` output pixels per stage point: the
// renderer the desktop plays on (the software one samples the nearest texel, whose rounding at
// texel edges would decide the comparison).
class Target {
public:
    Target(const Stage& stage, double scale)
        : w_(int(std::lround(stage.stageWidth() * scale))), h_(int(std::lround(stage.stageHeight() * scale))) {
        setRenderHints();
        window_ = SDL_CreateWindow("crisp", 0, 0, w_, h_, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    }
    ~Target() {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }
    SDL_Renderer* sdl() const { return renderer_; }
    // What was drawn, 0xAABBGGRR.
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> px(size_t(w_) * size_t(h_));
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), w_ * 4) != 0) return {};
        return px;
    }

private:
    int w_, h_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// The mean difference per channel (0-255) over the pixels either drawing changed from white,
// in the rows [from, to) of the drawings (fractions of their height).
double meanError(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, double from, double to) {
    double sum = 0;
    size_t n = 0;
    const size_t end = std::min(a.size(), b.size());
    for (size_t i = size_t(double(end) * from); i < size_t(double(end) * to); ++i) {
        if (a[i] == 0xFFFFFFFFu && b[i] == 0xFFFFFFFFu) continue;
        for (int c = 0; c < 24; c += 8) sum += std::abs(int((a[i] >> c) & 0xFF) - int((b[i] >> c) & 0xFF));
        ++n;
    }
    return n ? sum / (3.0 * double(n)) : 0;
}

// At most this mean difference per channel over the drawn pixels (of 255). Pages packed from the
// same rasteriser come out near 0 (0.013 at 1.5x, where a picture's edges fall between pixels);
// pages of half the scale, magnified, come out near 6: the limit leaves room for a packer that
// rasterises differently at anti-aliased edges, and none for a blur or a pixel's shift.
constexpr double kMaxMeanError = 1.0;

constexpr double kBackgroundAt = 384;  // stage points

TEST(AtlasCrispness, PicturesFromPagesMatchTheirDirectRasterisationAtEveryWindowScale) {
    ASSERT_FALSE(g_dir.empty()) << "usage: atlas_crisp_test DIR (from make_crisp_pages.sh)";
    auto lib = Library::load(g_dir + "assets/library.json");
    Stage stage(1024, 768, 30);
    stage.backgroundColor = 0xFFFFFF;
    auto root = std::make_shared<Clip>();
    stage.addChild(root);
    // The smaller pictures in a row at whole stage points on white, measured apart from the
    // full-stage background below them (whose flat colours would hide their edges in a mean).
    double x = 40;
    for (const auto& [id, a] : lib->pictures()) {
        auto p = std::make_shared<Picture>(a);
        if (a->width >= 1024) {
            p->setY(kBackgroundAt);
            root->addChild(p);
            continue;
        }
        p->setX(std::round(x + a->originX));
        p->setY(std::round(60 + a->originY));
        x += std::ceil(a->width) + 16;
        root->addChild(p);
    }
    auto fromPages = [&](Target& target, double pagesScale) {
        char index[64];
        std::snprintf(index, sizeof index, "atlas/%gx/index.json", pagesScale);
        auto pages = std::make_shared<AtlasPages>(g_dir + "assets/", g_dir + index);
        EXPECT_TRUE(pages->holds(*lib));
        EXPECT_EQ(pages->scale(), pagesScale);
        AtlasRenderer r(target.sdl(), pages);
        r.prepareShown(stage);
        r.render(stage);
        EXPECT_EQ(r.stats().skipped, 0);
        return target.pixels();
    };
    for (double scale : kAtlasScales) {
        SCOPED_TRACE(scale);
        Target target(stage, scale);
        ASSERT_TRUE(target.sdl()) << SDL_GetError();
        std::vector<uint32_t> direct;
        {
            SdlRenderer r(target.sdl(), scale, SdlRenderer::Pending::Wait);
            r.render(stage);
            direct = target.pixels();
        }
        ASSERT_FALSE(direct.empty());
        const std::vector<uint32_t> drawn = fromPages(target, scale);
        const double split = kBackgroundAt / stage.stageHeight();
        const double pictures = meanError(direct, drawn, 0, split), background = meanError(direct, drawn, split, 1);
        std::printf("window scale %g: mean error per channel over the drawn pixels %.3f (pictures), %.3f (background)\n",
                    scale, pictures, background);
        EXPECT_LE(pictures, kMaxMeanError);
        EXPECT_LE(background, kMaxMeanError);
        // The measure sees blur: pages of half the scale, magnified, are well past the limit.
        if (scale == 2) {
            const double blurred = meanError(direct, fromPages(target, 1), 0, split);
            std::printf("window scale 2 from 1x pages: mean error %.3f (pictures)\n", blurred);
            EXPECT_GT(blurred, kMaxMeanError);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video display: %s\n", SDL_GetError());
        return 1;
    }
    if (argc > 1) g_dir = std::string(argv[1]) + "/";
    const int status = RUN_ALL_TESTS();
    SDL_Quit();
    return status;
}
