// One frame of the stage (advance, ticks, render to an offscreen target) at 200, 2,000 and
// 20,000 display objects, on SDL's software renderer and, when a display is there (run it
// under xvfb-run), on the window's OpenGL renderer; and one short-lived effect clip.
//
//   xvfb-run -a -s "-screen 0 1280x960x24" ./bench_stage_frame
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>

#include "platform/library.h"
#include "platform/random.h"
#include "platform/sdl/renderer_sdl.h"
#include "platform/stage.h"

namespace {

using namespace plat;

std::shared_ptr<Library> fixture() {
    static auto lib = Library::load(ROMP_RENDER_FIXTURES "library.json");
    return lib;
}

// `objects` display objects: spinning clips of one picture each (two objects apiece), spread
// over the stage, and one tick per hundred objects that nudges a clip, as scenes do.
struct World {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(1024, 768, 30);
    std::shared_ptr<Clip> root = std::make_shared<Clip>();
    std::vector<Clip*> clips;

    explicit World(int objects) {
        Stage::setCurrent(stage.get());
        stage->addChild(root);
        Random r(7);
        for (int i = 0; i < objects / 2; ++i) {
            auto c = fixture()->create("Spinner");
            c->setX(r.next() * 1024);
            c->setY(r.next() * 768);
            c->gotoAndPlay(1 + i % 30);
            clips.push_back(c.get());
            root->addChild(c);
        }
        for (int i = 0; i < objects / 100; ++i)
            stage->addTick([this, i] {
                Clip* c = clips[size_t(i) % clips.size()];
                c->setX(c->x() < 1024 ? c->x() + 1 : 0);
            });
    }
    ~World() {
        if (Stage::current() == stage.get()) Stage::setCurrent(nullptr);
    }
};

void frames(benchmark::State& state, SDL_Renderer* target, double rasterScale) {
    World w(int(state.range(0)));
    SdlRenderer r(target, rasterScale, SdlRenderer::Pending::Wait);
    r.render(*w.stage);  // textures made outside the timing
    for (auto _ : state) {
        w.stage->frame();
        r.render(*w.stage);
        // Wait for the drawing itself, not only for its queueing.
        Uint32 px;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(target, &one, SDL_PIXELFORMAT_ABGR8888, &px, 4);
    }
    state.counters["quads"] = r.stats().quads;
    state.counters["drawCalls"] = r.stats().drawCalls;
}

void BM_StageFrameSoftware(benchmark::State& state) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    frames(state, r, 1.0);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
}
BENCHMARK(BM_StageFrameSoftware)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_StageFrameOpenGL(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    setRenderHints();
    SDL_Window* win = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_Texture* target = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, 1024, 768) : nullptr;
    SDL_RendererInfo info{};
    if (r) SDL_GetRendererInfo(r, &info);
    if (!target || std::string(info.name) != "opengl") {
        state.SkipWithError("no OpenGL renderer");
    } else {
        SDL_SetRenderTarget(r, target);
        frames(state, r, 2.0);
    }
    if (target) SDL_DestroyTexture(target);
    if (r) SDL_DestroyRenderer(r);
    if (win) SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_StageFrameOpenGL)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Advance and ticks alone: the part of a frame that is not drawing.
void BM_StageAdvanceOnly(benchmark::State& state) {
    World w(int(state.range(0)));
    for (auto _ : state) w.stage->frame();
}
BENCHMARK(BM_StageAdvanceOnly)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// An effect's whole life: made from the library, added, played for its ten frames until its
// last frame's action removes it.
void BM_EffectClipLife(benchmark::State& state) {
    World w(0);
    auto lib = fixture();
    for (auto _ : state) {
        auto fx = lib->create("Puff");
        Clip* raw = fx.get();
        fx->addFrameScript(fx->totalFrames(), [raw] {
            if (raw->parent()) raw->parent()->removeChild(raw);
        });
        w.root->addChild(std::move(fx));
        while (w.root->numChildren()) w.stage->frame();
    }
}
BENCHMARK(BM_EffectClipLife)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
