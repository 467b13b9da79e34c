#include "BenchMode.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/render/atlas_renderer.h"
#include "characters/MecaDropable.h"
#include "characters/MecaLoco.h"
#include "characters/Perso.h"
#include "platform/library.h"
#include "platform/random.h"
#include "platform/sdl/app_sdl.h"
#include "platform/stage.h"
#include "scenes/RevealBlocks.h"

namespace romp::web {

namespace {

std::string g_result;

struct Bench {
    std::shared_ptr<plat::Library> lib;
    plat::AppWindow& window;
    plat::AtlasRenderer* atlas;
    bool sync;
    std::shared_ptr<plat::Stage> stage = std::make_shared<plat::Stage>(1024, 768, 30);
    std::shared_ptr<plat::Clip> park;
    plat::DisplayObject* ball = nullptr;
    int frame = 0;     // stage frames since the timing's set-up
    int warm = 0;      // frames of the warm-up run in the loop
    double last = 0;   // when the previous callback began, ms
    std::vector<double> cpu, interval;
    int quads = 0, drawCalls = 0, skipped = 0, textures = 0;
};

// Up to this many frames in the loop let the pictures or pages come before the timing.
constexpr int kWarmMin = 30, kWarmMax = 600;
constexpr size_t kTimedFrames = 300;

double at(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

double mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / double(v.size());
}

void report(Bench& b) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"renderer\":\"%s\",\"sync\":%s,\"frames\":%zu,\"cpu_ms\":{\"median\":%.3f,\"p90\":%.3f,\"mean\":%.3f},"
                  "\"interval_ms\":{\"median\":%.3f,\"p90\":%.3f,\"mean\":%.3f},\"quads\":%d,\"draw_calls\":%d,"
                  "\"skipped\":%d,\"textures\":%d,\"warmup_frames\":%d}",
                  b.atlas ? "atlas" : "per-picture", b.sync ? "true" : "false", b.cpu.size(), at(b.cpu, 0.5),
                  at(b.cpu, 0.9), mean(b.cpu), at(b.interval, 0.5), at(b.interval, 0.9), mean(b.interval), b.quads,
                  b.drawCalls, b.skipped, b.textures, b.warm);
    g_result = buf;
    std::printf("romp bench: %s\n", buf);
}

// One browser frame: a stage frame, drawn and presented; timed once the pictures are all in.
void step(void* arg) {
    Bench& b = *static_cast<Bench*>(arg);
    double t0 = emscripten_get_now();
    // The ball is thrown up again every four seconds so that it keeps bouncing.
    if (b.frame++ % 120 == 0 && b.ball) b.ball->setY(200), b.ball->setX(500);
    b.stage->frame();
    plat::SdlRenderer& drawer = b.window.drawer();
    int skipped = 0;
    if (b.atlas) {
        b.atlas->render(*b.stage);
        skipped = b.atlas->stats().skipped;
        b.quads = b.atlas->stats().quads, b.drawCalls = b.atlas->stats().drawCalls, b.textures = b.atlas->stats().textures;
    } else {
        drawer.render(*b.stage);
        skipped = drawer.stats().skipped;
        b.quads = drawer.stats().quads, b.drawCalls = drawer.stats().drawCalls;
    }
    if (b.sync) {
        Uint32 px;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(drawer.sdl(), &one, SDL_PIXELFORMAT_ABGR8888, &px, 4);
    }
    SDL_RenderPresent(drawer.sdl());
    double t1 = emscripten_get_now();
    bool timing = b.warm >= kWarmMin && (skipped == 0 || b.warm >= kWarmMax);
    if (timing && !b.cpu.empty()) b.interval.push_back(t0 - b.last);
    if (timing) b.cpu.push_back(t1 - t0), b.skipped += skipped;
    if (!timing) {
        ++b.warm;
        // Pictures (or pages) not in yet come in between warm-up frames, as in play.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(8);
        if (b.atlas) b.atlas->idle(until);
        else drawer.uploadReady(*b.lib, until);
    }
    b.last = t0;
    if (b.cpu.size() >= kTimedFrames) {
        report(b);
        emscripten_cancel_main_loop();
    }
}

}  // namespace

std::string pageParameter(const char* name) {
    char script[256];
    std::snprintf(script, sizeof script, "new URLSearchParams(location.search).get('%s') || ''", name);
    const char* v = emscripten_run_script_string(script);
    return v ? v : "";
}

void runBusyParkBench(std::shared_ptr<plat::Library> lib, plat::AppWindow& window, plat::AtlasRenderer* atlas, bool sync) {
    auto* b = new Bench{std::move(lib), window, atlas, sync};
    // The stage and park of bench_toy's busyPark, set up as it sets them up.
    plat::Stage::setCurrent(b->stage.get());
    plat::rng().seed(3);
    b->park = b->lib->construct("ACT1", "ACT1");
    b->stage->addChild(b->park);
    b->park->runConstructionActions();
    plat::Clip& park = *b->park;
    plat::TouchEvent e;
    for (int i = park.numChildren() - 1; i >= 0; --i)
        if (auto* block = dynamic_cast<romp::RevealBlock*>(park.getChildAt(i))) block->Touch(e);
    for (auto [who, ride] : {std::pair{"Lapin", "Balancoire"}, {"Mirou", "TapeCul_A"}, {"Cochon", "TapeCul_B"},
                             {"Renard", "Wagon1"}, {"Ecureuil", "Tourniquet"}}) {
        auto* p = park.child<romp::Perso>(who);
        auto* r = park.child<romp::MecaDropable>(ride);
        if (!p || !r) continue;
        p->TestPerso(*r);
        if (r->isAnimated) r->gotoAndPlay("ON");
    }
    if (auto* a = park.clip("TapeCul_A")) a->play();
    if (auto* c = park.clip("TapeCul_B")) c->play();
    if (auto* loco = park.child<romp::MecaLoco>("Locomotive")) loco->MoveLocomotive(e);
    if (auto* car = park.child<romp::MecaDropable>("Car_A")) car->onTouch(e);
    b->ball = park.getChildByName("Balle");
    for (int i = 0; i < 60; ++i) b->stage->frame();
    if (atlas) atlas->prepareShown(*b->stage);
    else window.drawer().prepareShown(*b->stage);
    b->last = emscripten_get_now();
    // Every browser frame, not the stage's 30 a second: the interval shows what the page keeps up.
    emscripten_set_main_loop_arg(step, b, 0, 0);
}

}  // namespace romp::web

extern "C" {
// The benchmark's figures as JSON once measured, else "".
EMSCRIPTEN_KEEPALIVE const char* romp_bench() { return romp::web::g_result.c_str(); }
}
