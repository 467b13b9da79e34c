// Frames of the toy itself, with its own library and classes: the night town's flames
// (21 live, one new per frame), a firework burst of twenty sparks, a busy park (and its draw
// calls replayed raw, to compare with), the busy night town, a busy countryside and a busy
// beach.
// Each frame: advance, ticks, and a render to an offscreen software target. Also reading the
// toy's library, the largest file of the start-up.
//
//   ./bench_toy            (or under xvfb-run for nothing more: it needs no display)
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "app/registry.h"
#include "characters/MecaDropable.h"
#include "characters/MecaLoco.h"
#include "characters/Perso.h"
#include "platform/audio.h"
#include "platform/library.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/render/atlas_pages.h"
#include "platform/render/atlas_renderer.h"
#include "platform/sdl/renderer_sdl.h"
#include "platform/stage.h"
#include "props/Effects.h"
#include "props/RainClouds.h"
#include "scenes/ACT2.h"
#include "scenes/Factory.h"
#include "scenes/RevealBlocks.h"
#include "sound/Playsound.h"

namespace {

std::shared_ptr<plat::Library> library() {
    static auto lib = [] {
        romp::registerClasses(plat::classes());
        plat::setAudio(std::make_shared<plat::RecordingAudio>());
        return plat::Library::load(std::string(ROMP_ASSETS_DIR) + "library.json");
    }();
    return lib;
}

// An offscreen software target and a renderer that waits for every picture.
struct Offscreen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    plat::SdlRenderer renderer{sdl, 1.0, plat::SdlRenderer::Pending::Wait};
    const plat::SdlRenderer::Stats& stats() const { return renderer.stats(); }
    plat::SdlRenderer& drawer() { return renderer; }
    SDL_Renderer* output() const { return sdl; }
    ~Offscreen() {
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    void render(const plat::Stage& s) {
        renderer.render(s);
        Uint32 px;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ABGR8888, &px, 4);
    }
};

// A stage holding one clip of the toy's library.
struct Scene {
    std::shared_ptr<plat::Stage> stage = std::make_shared<plat::Stage>(1024, 768, 30);
    std::shared_ptr<plat::Clip> clip;
    explicit Scene(const char* symbol) {
        plat::Stage::setCurrent(stage.get());
        plat::rng().seed(3);
        clip = library()->construct(symbol, symbol);
        stage->addChild(clip);
        clip->runConstructionActions();
    }
    ~Scene() {
        if (plat::Stage::current() == stage.get()) plat::Stage::setCurrent(nullptr);
    }
};

// One flame per frame, each living 21 frames: about 21 alive at any time.
void BM_NightFlames(benchmark::State& state) {
    Scene s("ACT3");
    Offscreen out;
    auto spawn = [&s] {
        if (auto f = romp::createEffect(*s.clip, "FX_Flame")) {
            f->setX(500), f->setY(300);
            s.clip->addChild(f);
        }
    };
    for (int i = 0; i < 30; ++i) {
        spawn();
        s.stage->frame();
    }
    out.render(*s.stage);
    for (auto _ : state) {
        spawn();
        s.stage->frame();
        out.render(*s.stage);
    }
    state.counters["children"] = s.clip->numChildren();
}
BENCHMARK(BM_NightFlames)->Unit(benchmark::kMillisecond);

// A burst: the emitter spawns twenty sparks in one frame, then they fly for 31 frames.
void BM_FireworkBurst(benchmark::State& state) {
    Scene s("ACT3");
    Offscreen out;
    auto emitter = library()->create("FX_FireWorks");
    emitter->setX(500), emitter->setY(600);
    s.clip->addChild(emitter);
    out.render(*s.stage);
    for (auto _ : state) {
        emitter->gotoAndPlay("ON");
        for (int i = 0; i < 31; ++i) {
            s.stage->frame();
            out.render(*s.stage);
        }
    }
    state.SetLabel("one burst and its sparks' 31 frames per iteration");
}
BENCHMARK(BM_FireworkBurst)->Unit(benchmark::kMillisecond);

// Every block of a scene opened, and each character aboard its ride as if dropped there.
void openAndBoard(plat::Clip& scene, std::initializer_list<std::pair<const char*, const char*>> aboard) {
    plat::TouchEvent e;
    for (int i = scene.numChildren() - 1; i >= 0; --i)
        if (auto* block = dynamic_cast<romp::RevealBlock*>(scene.getChildAt(i))) block->Touch(e);
    for (auto [who, ride] : aboard) {
        auto* p = scene.child<romp::Perso>(who);
        auto* r = scene.child<romp::MecaDropable>(ride);
        if (!p || !r) continue;
        p->TestPerso(*r);
        if (r->isAnimated) r->gotoAndPlay("ON");
    }
}

// A hidden window's OpenGL renderer drawing into a target of the window's size, as the toy's
// window does (skipped without a display: run under xvfb-run).
// The atlas pages made by the build for the toy's library at `scale`, beside this benchmark
// (or in ROMP_ATLAS_DIR); null when there are none.
std::shared_ptr<plat::AtlasPages> atlasPages(double scale) {
    std::string root;
    if (const char* dir = std::getenv("ROMP_ATLAS_DIR")) root = std::string(dir) + "/";
    else if (char* base = SDL_GetBasePath()) root = std::string(base) + "atlas/", SDL_free(base);
    const std::string index = root.empty() ? "" : plat::atlasIndexFor(root, scale);
    if (index.empty()) return nullptr;
    auto pages = std::make_shared<plat::AtlasPages>(ROMP_ASSETS_DIR, index);
    return pages->holds(*library()) ? pages : nullptr;
}

struct OpenGLTarget {
    SDL_Window* win = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Texture* target = nullptr;
    std::unique_ptr<plat::StageRenderer> drawer;
    plat::AtlasRenderer* atlas = nullptr;  // the drawer, when it draws from atlas pages
    // From atlas pages at the output's scale when `pages`.
    OpenGLTarget(int w, int h, bool pages = false) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        plat::setRenderHints();
        win = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        sdl = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
        SDL_RendererInfo info{};
        if (sdl && SDL_GetRendererInfo(sdl, &info) == 0 && std::string(info.name) == "opengl")
            target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!target) return;
        SDL_SetRenderTarget(sdl, target);
        if (pages) {
            auto found = atlasPages(plat::SdlRenderer::rasterScaleFor(w / 1024.0));
            if (!found) return;
            auto a = std::make_unique<plat::AtlasRenderer>(sdl, found);
            atlas = a.get();
            drawer = std::move(a);
            return;
        }
        // Every picture made before the timing, at the scale the output needs.
        drawer = std::make_unique<plat::SdlRenderer>(sdl, plat::SdlRenderer::kFollowOutput,
                                                       plat::SdlRenderer::Pending::Wait);
    }
    ~OpenGLTarget() {
        drawer.reset();
        if (target) SDL_DestroyTexture(target);
        if (sdl) SDL_DestroyRenderer(sdl);
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    const plat::StageRenderer::Stats& stats() const { return drawer->stats(); }
    plat::StageRenderer& renderer() { return *drawer; }
    SDL_Renderer* output() const { return sdl; }
    bool prepared = false;
    void render(const plat::Stage& s) {
        // Every page the first frame needs (tints' white pages included) made before it is
        // drawn; a page first needed later is made between frames, as in play.
        if (atlas && !prepared) {
            prepared = true;
            atlas->prepareShown(s);
            for (int i = 0; i < 100 && (atlas->render(s), atlas->stats().skipped > 0); ++i) {
                atlas->idle(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (atlas) atlas->idle(std::chrono::steady_clock::now());
        drawer->render(s);
        Uint32 px;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ABGR8888, &px, 4);
    }
};

plat::SdlRenderer& drawerOf(Offscreen& o) { return o.drawer(); }
plat::StageRenderer& drawerOf(OpenGLTarget& o) { return o.renderer(); }


// The SDL_RenderGeometry calls of one frame, as the renderer made them.
struct RecordedFrame {
    struct Call {
        SDL_Texture* tex;
        SDL_BlendMode blend;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Call> calls;
    uint32_t background = 0;
    size_t triangles() const {
        size_t n = 0;
        for (const Call& c : calls) n += c.indices.size() / 3;
        return n;
    }
};

// What the busy park does each iteration: no frame (the first render only), a frame and its
// render (the toy), or the first frame's draw calls replayed raw.
enum class ParkRun { AdvanceAndTicks, Frame, RawReplay };

// The same output as the renderer's: cleared to the stage's colour, the recorded calls, and
// the read-back that waits for them.
template <class Output>
void replay(const RecordedFrame& f, Output& out) {
    SDL_Renderer* r = out.output();
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, Uint8(f.background >> 16), Uint8(f.background >> 8), Uint8(f.background), 255);
    SDL_RenderClear(r);
    for (const auto& c : f.calls) {
        SDL_SetTextureBlendMode(c.tex, c.blend);
        SDL_RenderGeometry(r, c.tex, c.vertices.data(), int(c.vertices.size()), c.indices.data(), int(c.indices.size()));
    }
    Uint32 px;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ABGR8888, &px, 4);
}

// The park in full swing: every block open, train and car running, five characters aboard
// rides, the ball bouncing and the locomotive puffing.
template <class Output>
void busyPark(benchmark::State& state, ParkRun run, Output& out) {
    Scene s("ACT1");
    plat::Clip& park = *s.clip;
    plat::TouchEvent e;
    openAndBoard(park, {{"Lapin", "Balancoire"}, {"Mirou", "TapeCul_A"}, {"Cochon", "TapeCul_B"}, {"Renard", "Wagon1"},
                        {"Ecureuil", "Tourniquet"}});
    if (auto* a = park.clip("TapeCul_A")) a->play();
    if (auto* b = park.clip("TapeCul_B")) b->play();
    if (auto* loco = park.child<romp::MecaLoco>("Locomotive")) loco->MoveLocomotive(e);
    if (auto* car = park.child<romp::MecaDropable>("Car_A")) car->onTouch(e);
    plat::DisplayObject* ball = park.getChildByName("Balle");
    auto throwBall = [&] {
        if (ball) ball->setY(200), ball->setX(500);
    };
    for (int i = 0; i < 60; ++i) s.stage->frame();
    out.render(*s.stage);
    // One frame's draw calls, recorded as the renderer makes them.
    RecordedFrame recorded;
    recorded.background = s.stage->backgroundColor;
    drawerOf(out).setGeometryHook([&](SDL_Texture* t, SDL_BlendMode b, const std::vector<SDL_Vertex>& v,
                                      const std::vector<int>& i) { recorded.calls.push_back({t, b, v, i}); });
    out.render(*s.stage);
    drawerOf(out).setGeometryHook(nullptr);
    const int quads = out.stats().quads;
    int frame = 0;
    for (auto _ : state) {
        if (run == ParkRun::RawReplay) {
            replay(recorded, out);
            continue;
        }
        // The ball is thrown up again every four seconds so that it keeps bouncing.
        if (frame++ % 120 == 0) throwBall();
        s.stage->frame();
        if (run == ParkRun::Frame) out.render(*s.stage);
    }
    state.counters["quads"] = quads;
    state.counters["triangles"] = double(recorded.triangles());
    state.counters["calls"] = double(recorded.calls.size());
}
void BM_BusyPark(benchmark::State& state) {
    Offscreen out;
    busyPark(state, ParkRun::Frame, out);
}
BENCHMARK(BM_BusyPark)->Unit(benchmark::kMillisecond);
// The draw calls of one busy park frame replayed raw: the toy's frame against this is what
// its own work (walking the stage, building the batches) adds.
void BM_BusyParkRawReplay(benchmark::State& state) {
    Offscreen out;
    busyPark(state, ParkRun::RawReplay, out);
}
BENCHMARK(BM_BusyParkRawReplay)->Unit(benchmark::kMillisecond);
// On the window's OpenGL renderer, at a window of the stage's size and of twice its pixels, from
// rasterised pictures or from the build's atlas pages (skipped without them).
void busyParkOpenGL(benchmark::State& state, ParkRun run, bool pages) {
    OpenGLTarget out(int(1024 * state.range(0)), int(768 * state.range(0)), pages);
    if (!out.drawer) {
        state.SkipWithError(pages ? "no OpenGL renderer (run under xvfb-run) or no atlas pages"
                                  : "no OpenGL renderer (run under xvfb-run)");
        return;
    }
    busyPark(state, run, out);
}
void BM_BusyParkOpenGL(benchmark::State& state) { busyParkOpenGL(state, ParkRun::Frame, false); }
BENCHMARK(BM_BusyParkOpenGL)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
void BM_BusyParkOpenGLRawReplay(benchmark::State& state) { busyParkOpenGL(state, ParkRun::RawReplay, false); }
BENCHMARK(BM_BusyParkOpenGLRawReplay)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
void BM_BusyParkAtlasOpenGL(benchmark::State& state) { busyParkOpenGL(state, ParkRun::Frame, true); }
BENCHMARK(BM_BusyParkAtlasOpenGL)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
void BM_BusyParkAtlasOpenGLRawReplay(benchmark::State& state) { busyParkOpenGL(state, ParkRun::RawReplay, true); }
BENCHMARK(BM_BusyParkAtlasOpenGLRawReplay)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
// The same frames without drawing: what the toy's own behaviour costs.
void BM_BusyParkAdvanceAndTicks(benchmark::State& state) {
    Offscreen out;
    busyPark(state, ParkRun::AdvanceAndTicks, out);
}
BENCHMARK(BM_BusyParkAdvanceAndTicks)->Unit(benchmark::kMicrosecond);

// A touch move that lands on nothing, among 20,000 balls: 100 heaps of 200 balls each on a
// grid over the stage, the finger between heaps.
void BM_TouchMissAmongManyObjects(benchmark::State& state) {
    auto stage = std::make_shared<plat::Stage>(1024, 768, 30);
    auto ball = library()->picture("act1_ball");
    for (int h = 0; h < 100; ++h) {
        auto heap = std::make_shared<plat::Clip>();
        heap->setX(50 + (h % 10) * 100), heap->setY(40 + (h / 10) * 76);
        for (int i = 0; i < 200; ++i) {
            auto b = std::make_shared<plat::Picture>(ball);
            b->setScaleX(0.4), b->setScaleY(0.4), b->setX(i % 5), b->setY(i / 50);
            heap->addChild(b);
        }
        stage->addChild(heap);
    }
    int n = 0;
    for (auto _ : state) {
        // Alternating points, so that nothing is carried over from the last one.
        stage->touchMove(0, n % 2 ? 100 : 500, n % 2 ? 80 : 460);
        ++n;
    }
    if (stage->hitTest({100, 80})) state.SkipWithError("the point is not between the heaps");
    state.counters["visits"] = double(stage->hitTestVisits()) / double(n + 1);
}
BENCHMARK(BM_TouchMissAmongManyObjects)->Unit(benchmark::kMicrosecond);

// The night town at its busiest: every block open, night fallen (the whole town under its
// colour-matrix filter, every light on), the train and both cars running, the tick's flame
// under the rocket, and a firework bursting every 40 frames.
void busyTown(benchmark::State& state, bool render) {
    Scene s("ACT3");
    Offscreen out;
    plat::Clip& town = *s.clip;
    plat::TouchEvent e;
    openAndBoard(town, {});
    if (plat::Clip* moon = town.clip("Lune")) moon->gotoAndPlay("toNight");
    if (auto* loco = town.child<romp::MecaLoco>("Locomotive")) loco->MoveLocomotive(e);
    for (const char* car : {"Car_C", "Car_D"})
        if (auto* c = town.child<romp::MecaDropable>(car)) c->onTouch(e);
    for (int i = 0; i < 90; ++i) s.stage->frame();
    plat::Clip* burst = nullptr;
    if (plat::Clip* fw = town.clip("FireWork_2")) burst = fw->clip("FX_FireWorks");
    out.render(*s.stage);
    int frame = 0;
    for (auto _ : state) {
        if (burst && frame++ % 40 == 0) burst->gotoAndPlay("ON");
        s.stage->frame();
        if (render) out.render(*s.stage);
    }
    state.counters["quads"] = out.stats().quads;
    state.counters["children"] = town.numChildren();
}
void BM_BusyTownAtNight(benchmark::State& state) { busyTown(state, true); }
BENCHMARK(BM_BusyTownAtNight)->Unit(benchmark::kMillisecond);
// The same frames without drawing: what the town's own behaviour costs.
void BM_BusyTownAtNightAdvanceAndTicks(benchmark::State& state) { busyTown(state, false); }
BENCHMARK(BM_BusyTownAtNightAdvanceAndTicks)->Unit(benchmark::kMicrosecond);

// The countryside in a storm: every block open, train and truck running, characters on the
// chairs and a wagon, the three clouds raining, the windmill turning, the factory working and
// bubbling.
void busyCountry(benchmark::State& state, bool render) {
    Scene s("ACT4");
    Offscreen out;
    plat::Clip& country = *s.clip;
    plat::TouchEvent e;
    openAndBoard(country, {{"Lapin", "Chaise1"}, {"Mirou", "Chaise2"}, {"Renard", "Wagon1"}, {"Cochon", "Wagon3"}});
    auto* factory = country.child<romp::Factory>("Factory");
    for (const char* g : {"Gear1", "Gear2"}) {
        auto* gear = country.child<romp::MecaGear>(g);
        if (!factory || !gear) continue;
        if (plat::Clip* mounted = factory->mountedGear(g)) mounted->setVisible(true);
        gear->setVisible(false);
        gear->RollingGear();
    }
    for (const char* c : {"Cloud1", "Cloud2", "Cloud3"})
        if (auto* cloud = country.child<romp::Cloud>(c)) cloud->OnTouch(e);
    if (plat::DisplayObject* mill = country.getChildByName("WindMill")) mill->dispatch(e);
    if (auto* loco = country.child<romp::MecaLoco>("Locomotive")) loco->MoveLocomotive(e);
    if (auto* truck = country.child<romp::MecaDropable>("Truck_A")) truck->onTouch(e);
    for (int i = 0; i < 90; ++i) s.stage->frame();
    out.render(*s.stage);
    for (auto _ : state) {
        s.stage->frame();
        if (render) out.render(*s.stage);
    }
    state.counters["quads"] = out.stats().quads;
}
void BM_BusyCountry(benchmark::State& state) { busyCountry(state, true); }
BENCHMARK(BM_BusyCountry)->Unit(benchmark::kMillisecond);
// The same frames without drawing: what the toy's own behaviour costs.
void BM_BusyCountryAdvanceAndTicks(benchmark::State& state) { busyCountry(state, false); }
BENCHMARK(BM_BusyCountryAdvanceAndTicks)->Unit(benchmark::kMicrosecond);

// The beach in full swing: every block open, train, car and boat running, characters in the
// plane, the boat, a wagon, the vine and a bush, the sea touched every 20 frames (a splash,
// and a fish every third time) and the locomotive puffing.
void busyBeach(benchmark::State& state, bool render) {
    Scene s("ACT2");
    Offscreen out;
    auto& beach = static_cast<romp::ACT2&>(*s.clip);
    plat::TouchEvent e;
    openAndBoard(beach, {{"Lapin", "Plane"}, {"Mirou", "Boat"}, {"Cochon", "Wagon1"}, {"Renard", "Liane_1"},
                         {"Ecureuil", "Bush_1"}});
    if (auto* loco = beach.child<romp::MecaLoco>("Locomotive")) loco->MoveLocomotive(e);
    if (auto* car = beach.child<romp::MecaDropable>("Car_B")) car->onTouch(e);
    s.stage->touchBegin(0, 700, 330);  // the splashes and fish come where the pointer is
    s.stage->touchEnd(0, 700, 330);
    for (int i = 0; i < 60; ++i) s.stage->frame();
    out.render(*s.stage);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 20 == 0) beach.OnTouchSea(e);
        s.stage->frame();
        if (render) out.render(*s.stage);
    }
    state.counters["children"] = beach.numChildren();
    state.counters["quads"] = out.renderer.stats().quads;
}
void BM_BusyBeach(benchmark::State& state) { busyBeach(state, true); }
BENCHMARK(BM_BusyBeach)->Unit(benchmark::kMillisecond);
void BM_BusyBeachAdvanceAndTicks(benchmark::State& state) { busyBeach(state, false); }
BENCHMARK(BM_BusyBeachAdvanceAndTicks)->Unit(benchmark::kMicrosecond);

// The file is in memory already: this is the reading of its text into symbols.
void BM_ReadLibrary(benchmark::State& state) {
    const std::string file = std::string(ROMP_ASSETS_DIR) + "library.json";
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) benchmark::DoNotOptimize(plat::Library::parse(text, ROMP_ASSETS_DIR, file));
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ReadLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
