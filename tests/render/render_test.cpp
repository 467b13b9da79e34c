// Drawing through the software screenshot path: where pictures land, and what colour they take.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/library.h"
#include "platform/render/atlas_pages.h"
#include "platform/render/atlas_renderer.h"
#include "platform/screen_pictures.h"
#include "platform/sdl/renderer_sdl.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/stage.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace plat;

// Plain ints print as numbers in a failure message, where bytes would print as characters.
struct Rgb {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Pixels of a PNG, read back the way any viewer would.
class Png {
public:
    // Both the load and the conversion can fail and leave no surface, so ok() must be checked
    // before the other methods are used. ABGR8888 puts red, green, blue and alpha in this order in
    // memory on a little-endian machine.
    explicit Png(const std::string& file) {
        if (SDL_Surface* raw = IMG_Load(file.c_str())) {
            s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Png() {
        if (s_) SDL_FreeSurface(s_);
    }
    bool ok() const { return s_ != nullptr; }
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    Rgb at(int x, int y) const {
        // Rows are stepped by the pitch because they can be padded beyond four bytes a pixel. The
        // point is not checked, so it must lie inside the picture.
        auto* p = static_cast<const uint8_t*>(s_->pixels) + size_t(y) * size_t(s_->pitch) + size_t(x) * 4;
        return {p[0], p[1], p[2]};
    }

private:
    SDL_Surface* s_ = nullptr;
};

::testing::AssertionResult near(Rgb got, Rgb want, int tol = 4) {
    // Each channel may be off by `tol`, which absorbs rounding: half of 255 may come out as 127 or
    // 128.
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

const Rgb kWhite{255, 255, 255}, kRed{255, 0, 0};

// A white stage with an empty root, and the fixture library's pictures to place on it.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        lib = Library::load(ROMP_RENDER_FIXTURES "library.json");
        stage = std::make_shared<Stage>(1024, 768, 30);
        // White differs from pure red in green and blue, so an undrawn pixel cannot pass for the
        // picture.
        stage->backgroundColor = 0xFFFFFF;
        root = std::make_shared<Clip>();
        stage->addChild(root);
        file = (tmp / "shot.png").string();
    }

    // The parent owns the picture, and the pointer returned is good until the picture is removed
    // from it.
    Picture* place(const std::string& id, double x, double y, Clip* parent = nullptr) {
        auto p = std::make_shared<Picture>(lib->picture(id));
        p->setX(x);
        p->setY(y);
        (parent ? parent : root.get())->addChild(p);
        return p.get();
    }
    // Every shot overwrites the same file, and its pixels are read into the returned object at
    // once, so an earlier shot is not affected by a later one.
    Png shoot(double scale = 1.0) {
        EXPECT_TRUE(writeScreenshot(*stage, file, scale));
        return Png(file);
    }

    romp::testing::TempDir tmp{"romp-render"};
    std::shared_ptr<Library> lib;
    std::shared_ptr<Stage> stage;
    std::shared_ptr<Clip> root;
    std::string file;
};

// `x` and `y` are stage units, but the points to check are pixels of the finished PNG. In the
// half-size shot a picture placed at (200, 150) is looked for around (100, 75).
struct PlacementCase {
    const char* name;
    double x, y, rotation, scale, shotScale;
    std::vector<std::pair<int, int>> red, white;  // pixels of the PNG
};

TEST_F(RenderTest, PicturesLandWhereTheirTransformPutsThem) {
    // The red picture is 100 x 100 around its centre, so at (200, 150) it covers 150..250 by
    // 100..200. The points stay a few pixels off each edge, where smoothing could blend the
    // colours. Turned by 45 degrees, its corner is 50 * 1.414 = 70.7 from the centre: 566 is
    // inside and 576 outside.
    const PlacementCase cases[] = {
        {"plain", 200, 150, 0, 1, 1, {{200, 150}, {153, 103}, {246, 196}}, {{256, 150}, {200, 206}, {144, 150}}},
        // Turned 45 degrees, the corners point along the axes, 70 px out; the old corners are gone.
        {"rotated", 500, 300, 45, 1, 1, {{566, 300}, {500, 234}, {500, 300}}, {{546, 346}, {454, 254}, {576, 300}}},
        {"scaled", 800, 500, 0, 2, 1, {{890, 500}, {800, 590}, {712, 412}}, {{910, 500}, {800, 610}}},
        // The shot's scale scales the whole stage, pictures included.
        {"half-size shot", 200, 150, 0, 1, 0.5, {{100, 75}, {78, 53}}, {{128, 75}, {100, 103}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (root->numChildren()) root->removeChildAt(0);
        // The stage is emptied before each case, so only this placement can colour the points.
        Picture* p = place("red", c.x, c.y);
        p->setRotation(c.rotation);
        p->setScaleX(c.scale);
        p->setScaleY(c.scale);
        Png png = shoot(c.shotScale);
        ASSERT_TRUE(png.ok());
        // The PNG takes the shot's scale as well: 0.5 gives 512 by 384.
        EXPECT_EQ(png.w(), int(1024 * c.shotScale));
        EXPECT_EQ(png.h(), int(768 * c.shotScale));
        for (auto [x, y] : c.red) EXPECT_TRUE(near(png.at(x, y), kRed)) << "at " << x << "," << y;
        for (auto [x, y] : c.white) EXPECT_TRUE(near(png.at(x, y), kWhite)) << "at " << x << "," << y;
    }
}

// `setup` receives a fresh parent and the picture inside it, so that a case can set either level
// or both.
struct ColourCase {
    const char* name;
    std::function<void(Clip& parent, Picture& pic)> setup;
    Rgb expect;
};

TEST_F(RenderTest, ColourTransformsAlphaAndFiltersComposeDownTheTree) {
    // The matrix has rows of five entries, so 0, 6 and 12 are the factors of red, green and blue
    // on themselves. The other entries keep the filter's defaults.
    auto diagonal = [](double r, double g, double b) {
        ColorMatrixFilter f;
        f.matrix[0] = r, f.matrix[6] = g, f.matrix[12] = b;
        return f;
    };
    // The expected values are red (255, 0, 0) put through the transforms and then blended with the
    // white stage. At alpha 0.5, green is 0 * 0.5 + 255 * 0.5 = 127.5, which gives (255, 128,
    // 128).
    const ColourCase cases[] = {
        {"identity", [](Clip&, Picture&) {}, kRed},
        {"tint", [](Clip&, Picture& p) { p.setColorTransform(ColorTransform::tint(0x00FF00)); }, {0, 255, 0}},
        {"alpha halves", [](Clip&, Picture& p) { p.setAlpha(0.5); }, {255, 128, 128}},
        {"parent alpha", [](Clip& c, Picture&) { c.setAlpha(0.5); }, {255, 128, 128}},
        {"night filter on the parent", [&](Clip& c, Picture&) { c.setFilters({diagonal(0.5, 0.5, 0.5)}); }, {128, 0, 0}},
        {"multiplier and offset",
         [](Clip&, Picture& p) {
             // A new transform changes nothing, so only the two fields set count: red 255 * 0.5 =
             // 128, blue 0 + 255 = 255.
             ColorTransform t;
             t.redMultiplier = 0.5, t.blueOffset = 255;
             p.setColorTransform(t);
         },
         {128, 0, 255}},
        {"tint under a half-transparent parent",
         [](Clip& c, Picture& p) {
             // The tint makes the picture pure blue first, then the parent's alpha mixes it half
             // and half with white: (128, 128, 255).
             c.setAlpha(0.5);
             p.setColorTransform(ColorTransform::tint(0x0000FF));
         },
         {128, 128, 255}},
        {"filtered parent darkens a tinted child",
         [&](Clip& c, Picture& p) {
             // The child's tint is applied before the parent's filter: red turns white, and white
             // halved is 128. In the other order the result would be plain white.
             c.setFilters({diagonal(0.5, 0.5, 0.5)});
             p.setColorTransform(ColorTransform::tint(0xFFFFFF));
         },
         {128, 128, 128}},
        {"invisible", [](Clip&, Picture& p) { p.setVisible(false); }, kWhite},
        {"invisible parent", [](Clip& c, Picture&) { c.setVisible(false); }, kWhite},
        {"transparent", [](Clip&, Picture& p) { p.setAlpha(0); }, kWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (root->numChildren()) root->removeChildAt(0);
        auto parent = std::make_shared<Clip>();
        root->addChild(parent);
        // A new parent for each case keeps one case's alpha or filter from reaching the next.
        Picture* p = place("red", 300, 300, parent.get());
        c.setup(*parent, *p);
        Png png = shoot();
        ASSERT_TRUE(png.ok());
        EXPECT_TRUE(near(png.at(300, 300), c.expect));
        // Only the picture changes: the stage around it stays white.
        EXPECT_TRUE(near(png.at(400, 300), kWhite));
    }
}

TEST_F(RenderTest, AMissingPictureDrawsNothingAndTheRestStillDraws) {
    // The library has an entry of this id, as the start-up test shows, but it gives nothing to
    // draw. It is placed first, so a drawing pass that gave up on it would lose the red one too.
    place("missing", 300, 300);
    place("red", 600, 300);
    Png png = shoot();
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(near(png.at(300, 300), kWhite));
    EXPECT_TRUE(near(png.at(600, 300), kRed));
}

TEST_F(RenderTest, TheLibrarysOwnTimelinePlacesItsChildren) {
    // The fixture's empty root makes way for the library's own, so the placements come from the
    // timeline and not from place().
    stage->removeChild(root.get());
    auto made = lib->create("Root");
    stage->addChild(made);
    Png png = shoot();
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(near(png.at(256, 384), kRed));
    // Half the picture's width is 50, so 60 to the right is already outside.
    EXPECT_TRUE(near(png.at(256 + 60, 384), kWhite));
    // "Turned": scaled twice and turned 30 degrees, so 90 px along its own x axis is inside.
    double a = 30 * M_PI / 180;
    // The point is about (845, 429). The picture's half-size is 100 after scaling, so 90 along its
    // own axis falls just inside.
    EXPECT_TRUE(near(png.at(int(768 + 90 * std::cos(a)), int(384 + 90 * std::sin(a))), kRed));
    // Turned back by 30 degrees, (100, -100) becomes about (37, -137), beyond the half-size of
    // 100, so the turned picture leaves this point white.
    EXPECT_TRUE(near(png.at(768 + 100, 384 - 100), kWhite));
}

TEST_F(RenderTest, AScreenshotThatCannotBeWrittenReportsFailure) {
    place("red", 300, 300);
    EXPECT_FALSE(writeScreenshot(*stage, "/nonexistent-dir/x.png"));
    // The path is a good one here: the zero scale alone makes it fail.
    EXPECT_FALSE(writeScreenshot(*stage, file, 0));
}

// The renderer itself on a software target of any shape: letterboxing and batching.
class SoftwareTarget {
public:
    // The surface is declared first and therefore made first, as the renderer needs it.
    SoftwareTarget(int w, int h)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888)),
          renderer_(SDL_CreateSoftwareRenderer(surface_)) {}
    // The renderer goes first because it draws into the surface.
    ~SoftwareTarget() {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SDL_Renderer* renderer() const { return renderer_; }
    Rgb at(int x, int y) const {
        // SDL may only queue drawing, so the queue is flushed before the surface's memory is read.
        SDL_RenderFlush(renderer_);
        auto* p = static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * size_t(surface_->pitch) + size_t(x) * 4;
        return {p[0], p[1], p[2]};
    }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

TEST(StageViewport, FitsTheStageAndMapsOutputPointsBack) {
    // The scale is the smaller of the two ratios, and what is left over is split evenly. For 800 x
    // 800 that is 800 / 1024 = 0.78125. The stage is then 768 * 0.78125 = 600 high, which leaves
    // 100 above and below.
    struct Case {
        int w, h;
        double scale, offX, offY;
    } cases[] = {
        {1024, 768, 1, 0, 0},
        {2048, 1536, 2, 0, 0},
        {2048, 768, 1, 512, 0},      // bars left and right
        {800, 800, 0.78125, 0, 100},  // bars above and below
    };
    for (auto c : cases) {
        auto v = StageViewport::fit(c.w, c.h, 1024, 768);
        EXPECT_DOUBLE_EQ(v.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(v.offsetX, c.offX) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(v.offsetY, c.offY) << c.w << "x" << c.h;
        // Going to the output and back must return the same stage point, since touches take the
        // way back.
        Point p = v.toStage(v.toOutput({100, 700}).x, v.toOutput({100, 700}).y);
        EXPECT_NEAR(p.x, 100, 1e-9);
        EXPECT_NEAR(p.y, 700, 1e-9);
    }
}

TEST_F(RenderTest, AWideOutputGetsBlackBarsAndTheStageInTheMiddle) {
    // A picture half outside the stage must not spill into the bar.
    place("red", 0, 384);
    SoftwareTarget t(2048, 768);
    SdlRenderer r(t.renderer(), 1.0, SdlRenderer::Pending::Wait);
    r.render(*stage);
    // The bars are 512 wide and the picture spans stage x -50..50, which is output 462..562.
    // Unclipped, 490 would be red. 530 is stage x 18, inside the picture, and 600 is stage x 88,
    // beyond it.
    EXPECT_TRUE(near(t.at(100, 384), {0, 0, 0}));
    EXPECT_TRUE(near(t.at(490, 384), {0, 0, 0}));
    EXPECT_TRUE(near(t.at(530, 384), kRed));
    EXPECT_TRUE(near(t.at(600, 384), kWhite));
    EXPECT_TRUE(near(t.at(2000, 384), {0, 0, 0}));
    // Output x 612 less the bar's 512 is stage x 100.
    Point p = r.outputToStage(*stage, 512 + 100, 50);
    EXPECT_DOUBLE_EQ(p.x, 100);
    EXPECT_DOUBLE_EQ(p.y, 50);
}

TEST_F(RenderTest, QuadsOfOnePictureGoOutInOneCallAndOthersBreakTheBatch) {
    // The balls are 20 apart and overlap, so they must be drawn in order, yet sharing one texture
    // lets them go out together.
    for (int i = 0; i < 50; ++i) place("ball", 20 + i * 20, 100);
    SoftwareTarget t(1024, 768);
    SdlRenderer r(t.renderer(), 1.0, SdlRenderer::Pending::Wait);
    r.render(*stage);
    EXPECT_EQ(r.stats().quads, 50);
    EXPECT_EQ(r.stats().drawCalls, 1);

    // ball, red, ball: three runs. A tint draws from another texture (the white version).
    place("red", 500, 500);
    place("ball", 600, 600);
    r.render(*stage);
    // The ball added last cannot join the first run: moving it there would draw it before the red
    // picture and break the order.
    EXPECT_EQ(r.stats().drawCalls, 3);
    // The first ball is now a run of its own, followed by the 49 plain ones, the red picture and
    // the last ball: four calls.
    root->getChildAt(0)->setColorTransform(ColorTransform::tint(0x00FF00));
    r.render(*stage);
    EXPECT_EQ(r.stats().drawCalls, 4);
}

TEST_F(RenderTest, APictureNotRasterisedYetIsSkippedThenDrawnOnceReady) {
    place("red", 300, 300);
    SoftwareTarget t(1024, 768);
    // A scale nothing else uses, so that the raster cannot exist yet.
    SdlRenderer r(t.renderer(), 1.25, SdlRenderer::Pending::Skip);
    // With Pending::Skip the renderer does not wait for a missing raster: it leaves the picture
    // out and counts it.
    r.render(*stage);
    EXPECT_EQ(r.stats().skipped, 1);
    // The background rasteriser finishes it; make sure it is done, then draw again.
    lib->picture("red")->raster(1.25);
    // The count belongs to the latest render, so it falls back to 0 once the picture is drawn.
    r.render(*stage);
    EXPECT_EQ(r.stats().skipped, 0);
    EXPECT_TRUE(near(t.at(300, 300), kRed));
}

// rasterIfMade() only looks and makes nothing, so the check can also prove that a raster is
// absent.
bool hasRaster(const PictureAsset& a, double scale) { return a.rasterIfMade(scale) != nullptr; }

TEST_F(RenderTest, StartUpOrdersPicturesByWhenTheyAreFirstShown) {
    // Turns the lists into ids in the same order, since the order is what the test is about.
    auto names = [](const std::vector<const PictureAsset*>& v) {
        std::vector<std::string> out;
        for (auto* a : v) out.push_back(a->id);
        return out;
    };
    // Frame 1 of Intro: Later's first frame (red) and the missing picture, not Later's frame 2.
    EXPECT_EQ(names(firstFramePictures(*lib, "Intro")), (std::vector<std::string>{"red", "missing"}));
    // The first screen can show everything its clips place on any of their frames.
    EXPECT_EQ(names(firstScreenPictures(*lib, "Intro")), (std::vector<std::string>{"red", "ball", "missing"}));

    // Scales nothing else uses, so that every raster is this loader's work.
    PictureLoader loader(lib, 1.75, 4, firstFramePictures(*lib, "Square"), 0.875);
    // Returns once the first pictures are there, at their own coarser scale of 0.875, half of the
    // final 1.75.
    loader.waitFirst();
    EXPECT_TRUE(hasRaster(*lib->picture("red"), 0.875));
    EXPECT_FALSE(hasRaster(*lib->picture("ball"), 1.75)) << "the rest waits for startRest";
    // Nothing here calls startRest, so waitAll has to set the rest going itself.
    loader.waitAll();
    EXPECT_TRUE(loader.allDone());
    // This covers the missing picture as well: a failed one also keeps a result, so it counts as
    // done.
    for (auto& [id, a] : lib->pictures()) EXPECT_TRUE(hasRaster(*a, 1.75)) << id;
}

TEST_F(RenderTest, ACoarserRasterStandsInUntilTheFineOneIsMade) {
    place("red", 300, 300);
    SoftwareTarget t(1024, 768);
    SdlRenderer r(t.renderer(), 1.625, SdlRenderer::Pending::Skip);
    // Half of the renderer's 1.625. The variable keeps the coarse raster alive for the render that
    // needs it.
    auto coarse = lib->picture("red")->raster(0.8125);
    r.render(*stage);
    EXPECT_EQ(r.stats().skipped, 0);
    EXPECT_TRUE(near(t.at(300, 300), kRed));
    // A deadline an hour away, so the time allowed never cuts an upload pass short.
    auto never = std::chrono::steady_clock::now() + std::chrono::hours(1);
    size_t before = r.uploadReady(*lib, never);
    lib->picture("red")->raster(1.625);
    // The result counts what is still to be done. The test compares it with the earlier count
    // because other pictures of the library may be waiting too.
    EXPECT_EQ(r.uploadReady(*lib, never), before - 1) << "the stand-in is replaced";
    r.render(*stage);
    EXPECT_TRUE(near(t.at(300, 300), kRed));
}

TEST_F(RenderTest, AMostlyEmptyPictureKeepsOnlyItsDrawnBoxAndLandsWhereTheWholeOneWould) {
    // corner: 200 x 100 around its centre, drawn only in 150..190 x 60..90.
    struct Case {
        const char* name;
        double rotation;
        std::vector<std::pair<int, int>> red, white;
    } cases[] = {
        {"plain", 0, {{352, 312}, {388, 338}, {370, 325}}, {{346, 325}, {394, 325}, {370, 306}, {300, 300}}},
        // Turned a quarter: local (x, y) lands at (-y, x) from the placement.
        {"turned", 90, {{262, 352}, {288, 388}, {275, 370}}, {{275, 346}, {256, 370}, {350, 320}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (root->numChildren()) root->removeChildAt(0);
        place("corner", 300, 300)->setRotation(c.rotation);
        SoftwareTarget t(1024, 768);
        SdlRenderer r(t.renderer(), 1.0, SdlRenderer::Pending::Wait);
        r.render(*stage);
        // resident() describes the texture held for a picture and is empty when there is none.
        auto res = r.resident(*lib->picture("corner"));
        ASSERT_TRUE(res);
        // The drawn box is 40 x 30. The limits leave room for a thin margin and are still far
        // below the whole 200 x 100.
        EXPECT_LT(res->w, 50);
        EXPECT_LT(res->h, 40);
        for (auto [x, y] : c.red) EXPECT_TRUE(near(t.at(x, y), kRed)) << "at " << x << "," << y;
        for (auto [x, y] : c.white) EXPECT_TRUE(near(t.at(x, y), kWhite)) << "at " << x << "," << y;
    }
}

TEST(RasterScale, FollowsTheOutputRoundedUpToAQuarter) {
    // 1.1 goes up to 1.25 and 0.1 to 0.25, so a raster within the range is never coarser than the
    // output. The result stops at 4, even for 9, and an output without a size counts as 1.
    const std::pair<double, double> cases[] = {{1, 1}, {2, 2}, {1.1, 1.25}, {0.78125, 1}, {0.5, 0.5},
                                               {0.1, 0.25}, {9, 4}, {0, 1}};
    for (auto [view, raster] : cases) EXPECT_DOUBLE_EQ(SdlRenderer::rasterScaleFor(view), raster) << view;
}

// A software renderer drawing into a target texture, whose size stands for the window's.
struct ResizableTarget {
    // As large as the biggest size the tests ask for.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2048, 1536, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* target = nullptr;
    ~ResizableTarget() {
        // The texture belongs to the renderer, so it is destroyed before it.
        if (target) SDL_DestroyTexture(target);
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    void resize(int w, int h) {
        // The old texture is unset as the target before it is destroyed. The new one is then set,
        // so drawing, size and at() all refer to it.
        SDL_SetRenderTarget(sdl, nullptr);
        if (target) SDL_DestroyTexture(target);
        target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(sdl, target);
    }
    Rgb at(int x, int y) const {
        uint8_t p[4] = {};
        SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ABGR8888, p, 4);
        return {p[0], p[1], p[2]};
    }
};

TEST_F(RenderTest, APictureIsRasterisedAgainWhenTheWindowGrows) {
    place("red", 300, 300);
    const PictureAsset& red = *lib->picture("red");
    ResizableTarget t;
    // An output of the stage's own size gives scale 1, so the picture's texture is 100 wide.
    t.resize(1024, 768);
    SdlRenderer r(t.sdl, SdlRenderer::kFollowOutput, SdlRenderer::Pending::Wait);
    r.render(*stage);
    ASSERT_TRUE(r.resident(red));
    EXPECT_EQ(r.resident(red)->w, 100);
    EXPECT_EQ(r.resident(red)->scale, 1);

    t.resize(2048, 1536);
    r.render(*stage);
    // The new scale is taken up during render(), with no call to announce the resize.
    EXPECT_EQ(r.rasterScale(), 2);
    ASSERT_TRUE(r.resident(red));
    EXPECT_EQ(r.resident(red)->w, 200);
    EXPECT_EQ(r.resident(red)->scale, 2);
    // At scale 2 the centre (300, 300) lies at 600 and the picture covers 500..700, so 710 is
    // outside.
    EXPECT_TRUE(near(t.at(600, 600), kRed));
    EXPECT_TRUE(near(t.at(710, 600), kWhite));
}

TEST_F(RenderTest, InPlayTheOldTextureStandsInWhileTheWindowsNewScaleIsMade) {
    place("red", 300, 300);
    const PictureAsset& red = *lib->picture("red");
    ResizableTarget t;
    t.resize(1024, 768);
    SdlRenderer r(t.sdl, SdlRenderer::kFollowOutput, SdlRenderer::Pending::Skip);
    // Made beforehand, because a renderer set to skip would leave the picture out of its first
    // frame.
    red.raster(1);
    r.render(*stage);
    ASSERT_TRUE(r.resident(red));
    // Once uploaded, the raster in memory is let go. The texture is therefore all there is to draw
    // from after the resize.
    EXPECT_EQ(red.rasterIfMade(1), nullptr) << "the texture is the one copy kept";
    // Grown to a size nothing else uses: the 1x texture is drawn until the new raster is made.
    t.resize(1280, 960);
    r.render(*stage);
    EXPECT_EQ(r.stats().skipped, 0);
    // The output is 1280 / 1024 = 1.25 times the stage, so the centre lands at 300 * 1.25 = 375.
    // The old texture is stretched to fit.
    EXPECT_TRUE(near(t.at(375, 375), kRed));
}

// A main timeline of two screens, each with its own picture, and an effect no screen places.
class ScreensTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Replaces the library loaded by the base class. Main shows the title on frame 1 and the
        // scene on frames 2 and 3, and Effect is placed by neither.
        lib = Library::parse(R"({"format":"romp-library/1","root":"Main",
          "pictures":{"ball":{"file":"ball.svg","width":40,"height":40},
                      "red":{"file":"red.svg","width":100,"height":100},
                      "corner":{"file":"corner.svg","width":200,"height":100}},
          "symbols":{"Main":{"frames":3,"layers":[
                       {"instance":"Title","symbol":"TitleScreen","from":1,"to":1},
                       {"instance":"Scene","symbol":"Scene","from":2,"to":3}]},
                     "TitleScreen":{"layers":[{"instance":"Pic","picture":"ball"}]},
                     "Scene":{"frames":2,"layers":[{"instance":"Pic","picture":"red","from":2,"to":2}]},
                     "Effect":{"layers":[{"instance":"Pic","picture":"corner"}]}}})",
                             ROMP_RENDER_FIXTURES, "screens.json");
        stage->removeChild(root.get());
        main = lib->create("Main");
        stage->addChild(main);
        // Stopped, so the screen changes only when a test moves it.
        main->gotoAndStop(1);
    }
    std::vector<std::string> ids(const std::vector<const PictureAsset*>& v) {
        std::vector<std::string> out;
        for (auto* a : v) out.push_back(a->id);
        return out;
    }
    std::shared_ptr<Clip> main;
};

TEST_F(ScreensTest, EachRootFrameNeedsItsScreensPicturesOnAnyFrameAndTheUnplacedOnes) {
    ScreenPictures screens(*lib);
    using V = std::vector<std::string>;
    // "corner" belongs to Effect, which no timeline places. Code could create it on any screen, so
    // every screen's list includes it.
    EXPECT_EQ(ids(screens.at(1)), (V{"ball", "corner"}));
    // The scene's picture is on its second frame only: it is needed from the start.
    EXPECT_EQ(ids(screens.at(2)), (V{"red", "corner"}));
    // The lists of several frames are merged, and a picture needed by more than one appears once.
    EXPECT_EQ(ids(screens.at(std::vector<int>{1, 3})), (V{"ball", "red", "corner"}));
}

TEST_F(ScreensTest, AnAnnouncedScreenIsMadeBeforeItShowsAndALeftOnesPicturesAreReleased) {
    const PictureAsset &ball = *lib->picture("ball"), &red = *lib->picture("red");
    SoftwareTarget t(1024, 768);
    SdlRenderer r(t.renderer(), 1.0, SdlRenderer::Pending::Skip);
    r.keepScreensOf(lib);
    auto never = std::chrono::steady_clock::now() + std::chrono::hours(1);
    // Rasters made beforehand, so that no background work decides the outcome.
    ball.raster(1), red.raster(1);
    r.render(*stage);
    r.uploadReady(*lib, never);
    EXPECT_TRUE(r.resident(ball));
    EXPECT_FALSE(r.resident(red)) << "not wanted by the title";

    r.announce(2);
    r.uploadReady(*lib, never);
    EXPECT_TRUE(r.resident(red)) << "made while the title still shows";
    EXPECT_TRUE(r.resident(ball));

    // The texture bytes counted are those of the textures held, title's and scene's together.
    auto heldBytes = [&] {
        size_t sum = 0;
        for (const char* id : {"ball", "red", "corner"})
            if (auto res = r.resident(*lib->picture(id))) sum += size_t(res->w) * size_t(res->h) * 4;
        return sum;
    };
    r.render(*stage);
    const size_t both = r.stats().textureBytes;
    EXPECT_EQ(both, heldBytes());
    EXPECT_GE(both, size_t(100 * 100 * 4) + size_t(40 * 40 * 4) - 2 * 4 * 140) << "red and ball, give or take a crop";

    main->gotoAndStop(2);
    r.render(*stage);
    EXPECT_EQ(r.stats().skipped, 0);
    EXPECT_FALSE(r.resident(ball)) << "the title's picture goes with the title";
    EXPECT_EQ(r.stats().textureBytes, heldBytes());
    EXPECT_LT(r.stats().textureBytes, both);
    // A background thread that was making it when it was released lets go of it when done.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ball.rasterIfMade(1) && std::chrono::steady_clock::now() < settle) std::this_thread::yield();
    EXPECT_EQ(ball.rasterIfMade(1), nullptr);
    EXPECT_TRUE(r.resident(red));
    main->gotoAndStop(3);
    r.render(*stage);
    EXPECT_TRUE(r.resident(red)) << "the same screen on another frame keeps it";
}

// Two screens of two stage-sized pictures each: the coming screen's textures are made while
// they fit in the budget beside the shown screen's, the rest once the root is there and the
// shown one's are gone.
TEST(ScreensComing, TheComingScreensTexturesWaitForTheLeavingOnesToGoOnceTheBudgetIsFull) {
    auto lib = Library::parse(R"({"format":"romp-library/1","root":"Main",
      "stage":{"width":100,"height":100,"fps":30,"color":"#FFFFFF"},
      "pictures":{"a":{"file":"red.svg","width":100,"height":100},"b":{"file":"red.svg","width":100,"height":100},
                  "c":{"file":"red.svg","width":100,"height":100},"d":{"file":"red.svg","width":100,"height":100}},
      "symbols":{"Main":{"frames":2,"layers":[
                   {"instance":"Title","symbol":"Title","from":1,"to":1},
                   {"instance":"Scene","symbol":"Scene","from":2,"to":2}]},
                 "Title":{"layers":[{"instance":"A","picture":"a"},{"instance":"B","picture":"b"}]},
                 "Scene":{"layers":[{"instance":"C","picture":"c"},{"instance":"D","picture":"d"}]}}})",
                         ROMP_RENDER_FIXTURES, "coming.json");
    Stage stage(100, 100, 30);
    auto main = lib->create("Main");
    stage.addChild(main);
    main->gotoAndStop(1);
    SoftwareTarget t(100, 100);
    SdlRenderer r(t.renderer(), 1.0, SdlRenderer::Pending::Skip);
    r.keepScreensOf(lib);
    const auto never = std::chrono::steady_clock::now() + std::chrono::hours(1);
    for (const char* id : {"a", "b", "c", "d"}) lib->picture(id)->raster(1);
    r.render(stage);
    r.uploadReady(*lib, never);
    const PictureAsset &c = *lib->picture("c"), &d = *lib->picture("d");
    ASSERT_TRUE(r.resident(*lib->picture("a")) && r.resident(*lib->picture("b")));

    // Two layers shown: one more fits in three and a half, the fourth waits, its pixels kept.
    r.announce(2);
    r.uploadReady(*lib, never);
    r.render(stage);
    EXPECT_EQ(bool(r.resident(c)) + bool(r.resident(d)), 1);
    const PictureAsset& waiting = r.resident(c) ? d : c;
    EXPECT_NE(waiting.rasterIfMade(1), nullptr);
    EXPECT_LE(r.stats().textureBytes, size_t(3 * 100 * 100 * 4));
    EXPECT_FALSE(r.screenReady(2));

    main->gotoAndStop(2);
    r.render(stage);
    r.uploadReady(*lib, never);
    EXPECT_TRUE(r.resident(c) && r.resident(d));
    EXPECT_FALSE(r.resident(*lib->picture("a")) || r.resident(*lib->picture("b")));
    EXPECT_TRUE(r.screenReady(2));
}

// A screen drawn from two atlas pages: its own, and a later one holding a pose it shows on its
// clip's second frame. The later page is made when first drawn, released once it is not drawn
// for the rest time, and made again (within the frame that draws it) when drawn again.
TEST(AtlasRest, ALaterPageNotDrawnForItsRestTimeIsReleasedAndMadeAgainWhenDrawn) {
    romp::testing::TempDir dir("romp-atlas-rest");
    for (const char* page : {"own.png", "later.png"}) {
        std::vector<uint32_t> px(16 * 16, 0xFF2040C0u);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 16, 16, 32, 64, SDL_PIXELFORMAT_ABGR8888);
        ASSERT_TRUE(s && savePng(s, (dir / page).string()));
        SDL_FreeSurface(s);
    }
    std::ofstream(dir / "index.json") << R"({"format": "romp-atlas/1", "scale": 1,
        "pages": [{"file": "own.png", "w": 16, "h": 16, "group": "A"},
                  {"file": "later.png", "w": 16, "h": 16, "group": "A", "later": true}],
        "pictures": {"a.svg": [0, 1, 1, 14, 14, 0, 0, 14, 14], "b.svg": [1, 1, 1, 14, 14, 0, 0, 14, 14]}})";
    auto lib = Library::parse(R"({"format":"romp-library/1","root":"Main",
      "stage":{"width":100,"height":100,"fps":30,"color":"#FFFFFF"},
      "pictures":{"a":{"file":"a.svg","width":14,"height":14},"b":{"file":"b.svg","width":14,"height":14}},
      "symbols":{"Main":{"frames":1,"layers":[{"instance":"S","symbol":"Screen","from":1,"to":1}]},
                 "Screen":{"frames":2,"layers":[{"instance":"A","picture":"a","from":1,"to":2},
                                                {"instance":"B","picture":"b","from":2,"to":2}]}}})",
                             dir.dir(), "rest.json");
    auto pages = std::make_shared<AtlasPages>(dir.dir(), dir.dir() + "index.json");
    ASSERT_TRUE(pages->loaded());
    Stage stage(100, 100, 30);
    auto main = lib->create("Main");
    stage.addChild(main);
    main->gotoAndStop(1);
    Clip& screen = *main->clip("S");
    screen.gotoAndStop(1);
    SoftwareTarget t(100, 100);
    AtlasRenderer r(t.renderer(), pages);
    r.keepScreensOf(lib);
    r.setRestAfter(std::chrono::milliseconds(0));
    constexpr size_t kPage = 16 * 16 * 4;
    auto frame = [&] {
        r.render(stage);
        r.idle(std::chrono::steady_clock::now());
    };
    frame();
    EXPECT_EQ(r.stats().textureBytes, kPage) << "the screen's own page; the pose's waits until drawn";
    screen.gotoAndStop(2);
    frame();
    EXPECT_EQ(r.stats().skipped, 0);
    EXPECT_EQ(r.stats().textureBytes, 2 * kPage);
    // Not drawn since the frame before: released; the screen's own page stays however long.
    screen.gotoAndStop(1);
    frame();
    frame();
    EXPECT_EQ(r.stats().textureBytes, kPage);
    EXPECT_TRUE(r.readyAt({lib->picture("b").get()})) << "made once: what waits for it is not held up";
    screen.gotoAndStop(2);
    frame();
    EXPECT_EQ(r.stats().skipped, 0) << "made again for the frame that draws it";
    EXPECT_EQ(r.stats().textureBytes, 2 * kPage);
}

// A title with a dialog code makes on it, and a scene whose clip has a pose on its second
// frame and a night, as large as a quarter of the stage, on its third; an iris over both, hidden
// at first; an effect no screen places.
TEST(ScreensLater, WhatAScreenDoesNotShowAsItComesInWaitsAsAStandInOrUntilFirstDrawnAndADialogUntilItOpens) {
    auto lib = Library::parse(R"({"format":"romp-library/1","root":"Main",
      "stage":{"width":600,"height":400,"fps":30,"color":"#FFFFFF"},
      "pictures":{"ball":{"file":"ball.svg","width":40,"height":40},
                  "floor":{"file":"red.svg","width":100,"height":100},
                  "pose":{"file":"red.svg","width":100,"height":100,"originX":-200},
                  "night":{"file":"landscape.svg","width":400,"height":300},
                  "gate":{"file":"ball.svg","width":40,"height":40,"originX":-300},
                  "spark":{"file":"corner.svg","width":200,"height":100},
                  "iris":{"file":"ball.svg","width":40,"height":40,"originX":-400}},
      "symbols":{"Main":{"frames":2,"layers":[
                   {"instance":"Title","symbol":"TitleScreen","from":1,"to":1},
                   {"instance":"Scene","symbol":"Scene","from":2,"to":2},
                   {"instance":"Iris","symbol":"Iris","from":1,"to":2}]},
                 "Iris":{"layers":[{"instance":"Pic","picture":"iris","keys":[{"frame":1,"visible":false}]}]},
                 "TitleScreen":{"layers":[{"instance":"Pic","picture":"ball"}]},
                 "Scene":{"frames":3,"layers":[{"instance":"Floor","picture":"floor"},
                   {"instance":"Pose","picture":"pose","from":2,"to":2},
                   {"instance":"Night","picture":"night","from":3,"to":3}]},
                 "Gate":{"layers":[{"instance":"Pic","picture":"gate"}]},
                 "Effect":{"layers":[{"instance":"Pic","picture":"spark"}]}}})",
                              ROMP_RENDER_FIXTURES, "later.json");
    auto pic = [&](const char* id) { return lib->picture(id).get(); };
    auto ids = [](const std::vector<const PictureAsset*>& v) {
        std::vector<std::string> out;
        for (auto* a : v) out.push_back(a->id);
        return out;
    };
    using V = std::vector<std::string>;
    ScreenPictures screens(*lib, {{"Gate", 1}});
    EXPECT_EQ(ids(screens.at(1)), (V{"ball", "iris", "gate", "spark"})) << "the dialog on its screen only";
    EXPECT_EQ(ids(screens.at(2)), (V{"floor", "pose", "night", "iris", "spark"}));
    EXPECT_EQ(ids(screens.laterAt({1})), (V{"spark"})) << "a dialog opens whole, the iris comes with every screen";
    EXPECT_EQ(ids(screens.laterAt({2})), (V{"pose", "night", "spark"}));
    EXPECT_EQ(ids(screens.laterAt({1, 2})), (V{"pose", "night", "spark"}));
    EXPECT_EQ(ids(screens.dialogsAt({1})), (V{"gate"}));
    EXPECT_TRUE(screens.dialogsAt({2}).empty());

    auto stage = std::make_shared<Stage>(600, 400, 30);
    auto main = lib->create("Main");
    stage->addChild(main);
    main->gotoAndStop(2);
    auto* scene = main->clip("Scene");
    ASSERT_NE(scene, nullptr);
    SoftwareTarget t(600, 400);
    SdlRenderer r(t.renderer(), 2.0, SdlRenderer::Pending::Skip);
    r.keepScreensOf(lib, {{"Gate", 1}});
    r.setScreenWait(std::chrono::seconds(60));
    // Frames until `done` holds, or a while on a slow machine (then the expectation fails).
    const auto settle = [&](auto done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < until) {
            r.render(*stage);
            r.uploadReady(*lib, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
            std::this_thread::yield();
        }
    };
    auto scaleOf = [&](const char* id) { return r.resident(*pic(id)) ? r.resident(*pic(id))->scale : 0.0; };
    settle([&] { return scaleOf("floor") == 2 && scaleOf("iris") == 2 && scaleOf("pose") > 0 && scaleOf("spark") > 0; });
    EXPECT_EQ(scaleOf("floor"), 2) << "shown as the scene comes in";
    EXPECT_EQ(scaleOf("iris"), 2);
    EXPECT_EQ(scaleOf("pose"), 1) << "a stand-in at half the scale";
    EXPECT_EQ(scaleOf("spark"), 1);
    EXPECT_EQ(scaleOf("night"), 0) << "too large for a stand-in: made when first drawn";
    EXPECT_EQ(scaleOf("gate"), 0) << "the title's dialog is not kept on the scene";

    // The pose drawn: the stand-in shows at once, and its own scale replaces it.
    scene->gotoAndStop(2);
    r.render(*stage);
    EXPECT_EQ(r.stats().skipped, 0);
    settle([&] { return scaleOf("pose") == 2; });
    EXPECT_EQ(scaleOf("pose"), 2);

    // Night comes: its picture is missing from the first frame, then made.
    scene->gotoAndStop(3);
    r.render(*stage);
    EXPECT_EQ(r.stats().skipped, 1);
    settle([&] { return scaleOf("night") == 2; });
    EXPECT_EQ(scaleOf("night"), 2);

    // Back on the title its dialog is not made ahead; opened, its first frame waits for it.
    main->gotoAndStop(1);
    settle([&] { return scaleOf("ball") == 2; });
    EXPECT_EQ(scaleOf("gate"), 0);
    stage->addChild(lib->create("Gate"));
    r.render(*stage);
    EXPECT_EQ(r.stats().skipped, 0);
    EXPECT_EQ(scaleOf("gate"), 2);
}

TEST_F(ScreensTest, AScreenIsReadyOnceWhatItShowsAsItComesInIsDrawnAtItsScale) {
    SoftwareTarget t(1024, 768);
    SdlRenderer r(t.renderer(), 1.0, SdlRenderer::Pending::Skip);
    EXPECT_TRUE(r.screenReady(1)) << "no screens kept, nothing to wait for";
    r.keepScreensOf(lib);
    main->gotoAndStop(2);
    r.render(*stage);
    EXPECT_TRUE(r.screenReady(2)) << "the scene's picture comes on its second frame: not waited for";
    r.announce(1);
    EXPECT_FALSE(r.screenReady(1)) << "the title's ball is not made yet";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r.screenReady(1) && std::chrono::steady_clock::now() < until) {
        r.uploadReady(*lib, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        std::this_thread::yield();
    }
    ASSERT_TRUE(r.screenReady(1));
    main->gotoAndStop(1);
    r.render(*stage);
    EXPECT_EQ(r.stats().skipped, 0) << "ready means drawn whole";
}

TEST_F(ScreensTest, AScreenWhosePicturesAreNotMadeInTimeWaitsForThemRatherThanShowHoles) {
    SoftwareTarget t(1024, 768);
    SdlRenderer r(t.renderer(), 1.0, SdlRenderer::Pending::Skip);
    r.keepScreensOf(lib);
    // However slow the machine running this: the wait ends when the picture is made.
    r.setScreenWait(std::chrono::seconds(60));
    // Going to the scene first takes the title's ball out of the wanted set, so the way back has
    // to make it.
    main->gotoAndStop(2);
    r.render(*stage);
    // Back to the title, unannounced: nothing of it is made yet.
    main->gotoAndStop(1);
    r.render(*stage);
    // This renderer skips what is not ready, so a count of 0 means that it waited for the new
    // screen's picture.
    EXPECT_EQ(r.stats().skipped, 0);
    EXPECT_TRUE(r.resident(*lib->picture("ball")));
    // The ball is 40 x 40 with its corner at the stage's origin, so (20, 20) is its middle.
    EXPECT_TRUE(near(t.at(20, 20), {0xFF, 0xD2, 0x3F}));
}

TEST_F(ScreensTest, AnotherLibrarysPicturesAreReleasedWithoutBeingReadOnceTheirLibraryIsGone) {
    SoftwareTarget t(1024, 768);
    SdlRenderer r(t.renderer(), 1.0, SdlRenderer::Pending::Wait);
    r.keepScreensOf(lib);
    {
        // A dialog's library, shown over the title and then closed.
        auto dialog = Library::load(ROMP_RENDER_FIXTURES "library.json");
        // Declared after `dialog`, so at the end of the block the picture goes first and the
        // library last.
        auto pic = std::make_shared<Picture>(dialog->picture("red"));
        stage->addChild(pic);
        r.render(*stage);
        EXPECT_TRUE(r.resident(*dialog->picture("red")));
        // Taken off the stage while its library still exists, so that no later render can reach
        // it.
        stage->removeChild(pic.get());
    }
    // The next screen releases its texture by address alone (the sanitizers watch).
    main->gotoAndStop(2);
    // The texture of the closed dialog is still held here, but its picture no longer exists.
    // Deciding that it is not wanted must not look inside the picture.
    r.render(*stage);
    EXPECT_EQ(r.stats().skipped, 0);
}

}  // namespace
