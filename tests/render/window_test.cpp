// The application's window on a real (virtual) display: its OpenGL drawing against the
// software screenshot, and SDL input turned into stage touches, Back and deactivation.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/runtime.h"
#include "platform/sdl/app_sdl.h"
#include "platform/sdl/renderer_sdl.h"
#include "platform/sdl/screenshot.h"
#include "platform/stage.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace plat;

// In a folder of the test's own, removed with it.
std::string tempPng(const char* name) {
    static romp::testing::TempDir dir("romp-window");
    return (dir / (std::string(name) + ".png")).string();
}

SDL_Surface* loadRgba(const std::string& f) {
    SDL_Surface* raw = IMG_Load(f.c_str());
    if (!raw) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    return s;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        win = AppWindow::open(&error);
        if (!win) GTEST_SKIP() << "no display: " << error;
        rt = std::make_unique<Runtime>(Library::load(ROMP_RENDER_FIXTURES "library.json"));
        rt->start();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        rt.reset();
        win.reset();
    }
    std::unique_ptr<AppWindow> win;
    std::unique_ptr<Runtime> rt;
};

TEST_F(WindowTest, TheWindowDrawsWithOpenGLWhatTheSoftwareScreenshotShows) {
    EXPECT_EQ(win->driver(), "opengl");
    std::string windowShot = tempPng("gl"), softShot = tempPng("soft");
    AppOptions opt;
    opt.frames = 1;
    opt.shotFile = windowShot;
    win->drawer().prepareShown(rt->stage());
    ASSERT_EQ(runApp(*rt, *win, opt), 0);
    ASSERT_TRUE(writeScreenshot(rt->stage(), softShot));

    SDL_Surface* a = loadRgba(windowShot);
    SDL_Surface* b = loadRgba(softShot);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    // Edges differ (smooth 2x pictures against nearest 1x ones); nothing else may.
    long differing = 0, red = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            auto* p = static_cast<uint8_t*>(a->pixels) + y * a->pitch + x * 4;
            auto* q = static_cast<uint8_t*>(b->pixels) + y * b->pitch + x * 4;
            int d = std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
            if (d > 48) ++differing;
            if (p[0] > 200 && p[1] < 50) ++red;
        }
    EXPECT_LT(differing, a->w * a->h / 200) << "pixels that differ";
    // Both squares are there: 100 x 100 and 200 x 200.
    EXPECT_NEAR(red, 100 * 100 + 200 * 200, 800);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    std::remove(windowShot.c_str());
    std::remove(softShot.c_str());
}

// Records what reaches the stage.
struct Probe : Clip {
    std::vector<TouchEvent> touches;
    int deactivated = 0;
    int backs = 0;
    bool keepBack = true;  // cancel the first Back's default action
    void onDeactivate() { ++deactivated; }
    void onKey(KeyEvent& e) {
        if (e.key != KeyEvent::Back) return;
        ++backs;
        if (keepBack) e.preventDefault(), keepBack = false;
    }
};

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which, e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.which = which, e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1, e.tfinger.fingerId = id, e.tfinger.x = x, e.tfinger.y = y;
    return e;
}

SDL_Event key(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    return e;
}

TEST_F(WindowTest, InputReachesTheStageInStageCoordinatesAndBackLeavesUnlessCancelled) {
    auto probe = std::make_shared<Probe>();
    Stage& stage = rt->stage();
    stage.addChild(probe);
    for (EventType t : {EventType::TouchBegin, EventType::TouchMove, EventType::TouchEnd})
        stage.on(t, [p = probe.get()](TouchEvent& e) { p->touches.push_back(e); });
    stage.addDeactivateListener(probe.get(), &Probe::onDeactivate);
    stage.addKeyListener(probe.get(), &Probe::onKey);

    // A wide window: the stage is scaled to 480 / 768 and centred, with bars at the sides.
    SDL_SetWindowSize(win->window(), 1280, 480);
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GetWindowSize(win->window(), &w, &h);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 480);
    const double s = 480.0 / 768, left = (1280 - 1024 * s) / 2;
    auto at = [&](double sx, double sy) { return std::pair{int(left + sx * s), int(sy * s)}; };

    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto [x1, y1] = at(160, 320);
    auto [x2, y2] = at(800, 640);
    push(mouse(SDL_MOUSEBUTTONDOWN, x1, y1));
    push(mouse(SDL_MOUSEMOTION, x2, y2));
    push(mouse(SDL_MOUSEBUTTONUP, x2, y2));
    // SDL's mouse copies of touches are not touches of their own.
    push(mouse(SDL_MOUSEBUTTONDOWN, x1, y1, SDL_TOUCH_MOUSEID));
    push(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    push(finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
    // A finger down when the window loses the focus is ended then; its late lift is no touch.
    push(finger(SDL_FINGERDOWN, 88, 0.5f, 0.25f));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = SDL_GetWindowID(win->window());
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    push(finger(SDL_FINGERMOTION, 88, 0.6f, 0.25f));
    push(finger(SDL_FINGERUP, 88, 0.6f, 0.25f));
    // A press whose release was lost: the next press ends it and begins again.
    push(mouse(SDL_MOUSEBUTTONDOWN, x1, y1));
    push(mouse(SDL_MOUSEBUTTONDOWN, x2, y2));
    push(mouse(SDL_MOUSEBUTTONUP, x2, y2));
    push(key(SDL_SCANCODE_ESCAPE));  // cancelled: play goes on
    push(key(SDL_SCANCODE_AC_BACK));  // not cancelled: the application leaves

    long presented = 0;
    AppOptions opt;
    opt.frames = 30;  // a bound, in case Back did not end the loop
    opt.onPresent = [&](long n) { return presented = n, true; };
    EXPECT_EQ(runApp(*rt, *win, opt), 0);
    EXPECT_LT(presented, 30) << "the uncancelled Back did not end the loop";

    struct Want {
        EventType type;
        int id;
        double x, y;
    } want[] = {{EventType::TouchBegin, 0, 160, 320}, {EventType::TouchMove, 0, 800, 640},
                {EventType::TouchEnd, 0, 800, 640},   {EventType::TouchBegin, 1, 512, 384},
                {EventType::TouchEnd, 1, 512, 384},   {EventType::TouchBegin, 1, 512, 192},
                {EventType::TouchEnd, 1, 512, 192},   {EventType::TouchBegin, 0, 160, 320},
                {EventType::TouchEnd, 0, 160, 320},   {EventType::TouchBegin, 0, 800, 640},
                {EventType::TouchEnd, 0, 800, 640}};
    ASSERT_EQ(probe->touches.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const TouchEvent& e = probe->touches[i];
        EXPECT_EQ(e.type, want[i].type) << i;
        EXPECT_EQ(e.touchPointID, want[i].id) << i;
        // Window pixels are whole: a stage point is known to within one window pixel.
        EXPECT_NEAR(e.stageX, want[i].x, 1 / s) << i;
        EXPECT_NEAR(e.stageY, want[i].y, 1 / s) << i;
    }
    EXPECT_EQ(probe->deactivated, 1);
    EXPECT_EQ(probe->backs, 2);
}

}  // namespace

namespace {

// A picture cut into pieces, drawn by OpenGL with linear filtering, against the same picture
// kept whole: where they meet, pieces must show no seam, at the raster's own scale and scaled
// and turned (characters and props are). A hidden window's renderer draws into a target.
TEST(TilesOnOpenGL, ACutPictureFiltersAsTheWholeOneScaledAndTurned) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display";
    setRenderHints();
    SDL_Window* win = SDL_CreateWindow("tiles", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    SDL_Renderer* sdl = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_RendererInfo info{};
    SDL_Texture* target = nullptr;
    if (sdl && SDL_GetRendererInfo(sdl, &info) == 0 && std::string(info.name) == "opengl")
        target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, 1024, 768);
    if (!target) {
        if (sdl) SDL_DestroyRenderer(sdl);
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no OpenGL renderer";
    }
    SDL_SetRenderTarget(sdl, target);
    auto landscape = [](int tileSide) {
        auto a = std::make_shared<PictureAsset>();
        a->file = ROMP_RENDER_FIXTURES "landscape.svg";
        a->width = 800, a->height = 600, a->originX = 400, a->originY = 300;
        a->tileSide = tileSide;
        return a;
    };
    struct Case {
        const char* name;
        double rasterScale, rotation, scale;
        bool tint;
    } cases[] = {
        {"at its own scale", 1, 0, 1, false},
        {"a 2x raster shown at 1x", 2, 0, 1, false},
        {"scaled and turned", 1, 23, 1.37, false},
        {"shrunk and turned back", 2, -71, 0.6, false},
        {"tinted and turned", 1, 10, 1.1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](const std::shared_ptr<PictureAsset>& asset, std::vector<uint8_t>& px, int* quads) {
            Stage stage(1024, 768, 30);
            stage.backgroundColor = 0x804020;
            auto p = std::make_shared<Picture>(asset);
            p->setX(500), p->setY(380), p->setRotation(c.rotation);
            p->setScaleX(c.scale), p->setScaleY(c.scale);
            if (c.tint) p->setColorTransform(ColorTransform::tint(0xFF00FF));
            stage.addChild(p);
            SdlRenderer r(sdl, c.rasterScale, SdlRenderer::Pending::Wait);
            r.render(stage);
            *quads = r.stats().quads;
            px.resize(1024 * 768 * 4);
            SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), 1024 * 4);
        };
        auto wholeAsset = landscape(0), cutAsset = landscape(32);
        std::vector<uint8_t> whole, cut;
        int wholeQuads = 0, cutQuads = 0;
        draw(wholeAsset, whole, &wholeQuads);
        draw(cutAsset, cut, &cutQuads);
        EXPECT_EQ(wholeQuads, 1);
        EXPECT_GT(cutQuads, 4);
        // A seam or a pinhole shows the brown behind, or a darker line: far from the whole
        // picture's colour. Only the picture's own outline may differ, by a rounding.
        int differ = 0;
        for (size_t i = 0; i < whole.size(); i += 4) {
            int d = std::max({std::abs(whole[i] - cut[i]), std::abs(whole[i + 1] - cut[i + 1]),
                              std::abs(whole[i + 2] - cut[i + 2])});
            differ += d > 3;
        }
        EXPECT_LT(differ, 12) << "pixels that differ";
    }
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
