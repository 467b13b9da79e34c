// The application in the browser: the same toy and platform as the desktop's main.cpp, with the
// browser's loop. The artwork and sounds are preloaded by the page into /assets (pictures
// already rasterised to PNG); the gate's requests go through the page's fetch. Everything main
// makes lives on the heap: the browser's loop outlives this function's stack.
#include <SDL.h>
#include <emscripten.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <utility>
#include <variant>

#include "app/Startup.h"
#include "app/registry.h"
#include "app/web/BenchMode.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/jobs.h"
#include "platform/render/atlas_pages.h"
#include "platform/render/atlas_renderer.h"
#include "platform/runtime.h"
#include "platform/screen_pictures.h"
#include "platform/sdl/app_sdl.h"
#include "platform/sdl/audio_sdl.h"
#include "platform/startup_probe.h"
#include "platform/sdl/system_sdl.h"
#include "platform/web/net_fetch.h"
#include "sound/Playsound.h"

namespace {

// Plays through the mixer and keeps the names of the sounds played, as the runner prints them,
// for the page's tests. The page fetches the sounds after the toy starts: a sound whose file has
// not come yet is silent, and is opened on its first play once it has.
class PageAudio : public plat::Audio {
public:
    explicit PageAudio(std::shared_ptr<plat::Audio> out, std::string root) : out_(std::move(out)), root_(std::move(root)) {}
    // Nothing is read yet: each sound is opened on its first play (the page fetches the sounds
    // after the toy starts, and the start is not held up by looking for them).
    std::vector<plat::SoundId> openAll(const std::vector<std::string>& paths) override {
        std::vector<plat::SoundId> ids;
        for (const std::string& p : paths) {
            ids.push_back(plat::SoundId(sounds_.size()));
            sounds_.push_back({p, nameOf(p), -1, false});
        }
        return ids;
    }
    int play(plat::SoundId id, int loops) override {
        Sound* s = find(id);
        if (!s) return -1;
        played_ += (played_.empty() ? "" : " ") + s->name;
        return s->id >= 0 ? out_->play(s->id, loops) : -1;
    }
    void stopAll() override {
        played_ += played_.empty() ? "STOPALL" : " STOPALL";
        out_->stopAll();
    }
    // Kept for a sound not opened yet, and given to the mixer when it is.
    void setGain(plat::SoundId id, float alone, float answer) override {
        if (id < 0 || size_t(id) >= sounds_.size()) return;
        Sound& s = sounds_[size_t(id)];
        s.gain = {alone, answer};
        if (s.id >= 0) out_->setGain(s.id, alone, answer);
    }
    // The sounds played since the last call, space-separated.
    std::string take() { return std::exchange(played_, {}); }

private:
    struct Sound {
        std::string path, name;
        plat::SoundId id;  // the mixer's, or -1
        bool tried;        // opened, or found unreadable: not looked for again
        std::optional<std::pair<float, float>> gain = {};  // alone, answering a touch
    };
    bool present(const std::string& path) const { return plat::isDataFile(root_ + path, kSoundFileLimit); }
    // The sound, opened now if its file has come since.
    Sound* find(plat::SoundId id) {
        if (id < 0 || size_t(id) >= sounds_.size()) return nullptr;
        Sound& s = sounds_[size_t(id)];
        if (!s.tried && present(s.path)) {
            s.tried = true;
            if (std::vector<plat::SoundId> one = out_->openAll({s.path}); !one.empty()) s.id = one[0];
            if (s.id >= 0 && s.gain) out_->setGain(s.id, s.gain->first, s.gain->second);
        }
        return &s;
    }
    static std::string nameOf(const std::string& path) {
        std::string n = path.substr(path.find_last_of('/') + 1);
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".mp3") == 0) n.resize(n.size() - 4);
        return n;
    }
    // Larger than any sound the mixer takes: the mixer itself refuses what it will not play.
    static constexpr std::size_t kSoundFileLimit = std::size_t(64) << 20;
    std::shared_ptr<plat::Audio> out_;
    std::string root_;
    std::vector<Sound> sounds_;
    std::string played_;
};

struct App {
    std::unique_ptr<plat::Runtime> rt;
    std::unique_ptr<plat::AppWindow> window;
    std::unique_ptr<plat::PictureLoader> pictures;  // without the atlases only
    std::unique_ptr<plat::AtlasRenderer> atlas;
    std::shared_ptr<PageAudio> audio;
    std::shared_ptr<plat::SdlMixerAudio> mixer;  // its device opened after the first frame
    plat::AppOptions opt;
    bool managed = false;
    long presented = 0;
};
App* g_app = nullptr;

std::string printed(const plat::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.10g", *d);
        return buf;
    }
    if (auto* t = std::get_if<std::string>(&v)) return t->empty() ? "null" : *t;
    if (auto* r = std::get_if<plat::ObjectRef>(&v)) {
        auto o = r->object.lock();
        return o ? plat::pathOf(*o) : "null";
    }
    return "null";
}

std::string g_answer;

// The page's query parameter `key` (such as "?probe=/here") as an absolute address, into `out`;
// "" when absent or when it names another origin than the page's own: a link to the page
// cannot send the gate's requests, or the catalogue a parent opens, anywhere else.
EM_JS(void, romp_page_address, (const char* key, char* out, int size), {
    let v = "";
    try {
        const given = new URLSearchParams(location.search).get(UTF8ToString(key));
        if (given) {
            const u = new URL(given, location.href);
            if ((u.protocol === "http:" || u.protocol === "https:") && u.origin === location.origin) v = u.href;
        }
    } catch (e) {
        v = "";
    }
    stringToUTF8(v, out, size);
});

// The gate's settings from the page's address, where given: its tests serve the probe and the
// site beside the page. Read by the settings from the environment, as on the desktop.
void settingsFromPage() {
    for (auto [key, variable] : {std::pair{"probe", "ROMP_PROBE_URL"}, std::pair{"site", "ROMP_SITE_HOST"}}) {
        char value[2048] = {};
        romp_page_address(key, value, int(sizeof value));
        if (*value) ::setenv(variable, value, 1);
    }
}

// The root will show the screen of `label` soon: the page fetches its files first.
EM_JS(void, romp_page_want, (const char* label), {
    if (window.romp && romp.want) romp.want(UTF8ToString(label));
});

// The label of the root's frame `frame` ("" when none is on it).
std::string labelAt(const plat::Library& lib, int frame) {
    if (const plat::SymbolDef* root = lib.symbol(lib.rootSymbol()))
        for (const auto& [label, f] : root->labels)
            if (f == frame) return label;
    return {};
}

// The index of the atlas pages at the scale the page chose for its screen, into `out`.
EM_JS(void, romp_page_atlas, (char* out, int size), {
    stringToUTF8((window.romp && romp.assets && romp.assets.atlas) || "atlas/index.json", out, size);
});

// The toy has left (the quit dialog's yes, or Back again): the page goes back to where it came
// from, past its own entry and the one it keeps for Back.
EM_JS(void, romp_page_leave, (), {
    if (window.romp && romp.leave) romp.leave();
});

// The desktop's system, whose leaving also tells the page, once.
class PageSystem : public plat::SdlSystem {
public:
    void exitApplication() override {
        if (!exitRequested()) romp_page_leave();
        plat::SdlSystem::exitApplication();
    }
};

}  // namespace

// The page's hooks, for the loading display, the browser tests and the frame benchmark: frames
// presented so far; the
// value of PATH.PROP written as the runner prints it ("" for an unknown path or property); the
// point to touch on PATH, in fractions of the canvas ("" when it is hidden or covered); the sounds
// played since the last call.
extern "C" {
EMSCRIPTEN_KEEPALIVE long romp_presented() { return g_app ? g_app->presented : 0; }

// The last stage frame's work in ms (advance, ticks, drawing, present), for the frame benchmark.
EMSCRIPTEN_KEEPALIVE double romp_frame_ms() { return plat::lastFrameWorkMs(); }

EMSCRIPTEN_KEEPALIVE const char* romp_read(const char* pathProp) {
    g_answer.clear();
    std::string s = pathProp ? pathProp : "";
    size_t dot = s.rfind('.');
    if (!g_app || dot == std::string::npos) return g_answer.c_str();
    plat::DisplayObject* o = g_app->rt->stage().find(s.substr(0, dot));
    if (!o) return g_answer.c_str();
    if (auto v = o->property(s.substr(dot + 1))) g_answer = printed(*v);
    return g_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* romp_where(const char* path) {
    g_answer.clear();
    if (!g_app || !path) return g_answer.c_str();
    plat::Stage& stage = g_app->rt->stage();
    plat::DisplayObject* o = stage.find(path);
    if (!o || !o->isShown()) return g_answer.c_str();
    plat::Rect b = o->getBounds(nullptr);
    double l = std::max(b.x, 0.0), r = std::min(b.right(), double(stage.stageWidth()));
    double t = std::max(b.y, 0.0), btm = std::min(b.bottom(), double(stage.stageHeight()));
    if (l > r || t > btm) return g_answer.c_str();
    // Where a finger lands well inside it: of the points of a grid over it that a touch there
    // reaches, the one farthest from any that does not (a finger is no point: a touch at a
    // shape's very edge may land beside it), the nearest to its centre among equals.
    auto reaches = [&](plat::Point p) {
        plat::DisplayObject* hit = stage.hitTestBelowDrags(p);
        auto* c = dynamic_cast<plat::Clip*>(o);
        return hit && (hit == o || (c && c->contains(hit)));
    };
    constexpr double kStep = 4;
    const int cols = std::max(1, int((r - l) / kStep)), rows = std::max(1, int((btm - t) / kStep));
    std::vector<char> in(size_t(cols) * size_t(rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) in[size_t(y) * cols + x] = reaches({l + (x + 0.5) * kStep, t + (y + 0.5) * kStep});
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < cols && y < rows && in[size_t(y) * cols + x]; };
    int best = -1;
    double bestDist = 0;
    plat::Point at{};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            if (!inside(x, y)) continue;
            // Clearance: the smallest ring (up to 6 cells, 24 px) that leaves the shape.
            int clear = 0;
            for (int k = 1; k <= 6 && clear == k - 1; ++k) {
                bool all = true;
                for (int dy = -1; dy <= 1 && all; ++dy)
                    for (int dx = -1; dx <= 1 && all; ++dx) all = inside(x + dx * k, y + dy * k);
                if (all) clear = k;
            }
            double dist = std::hypot(x - cols / 2.0, y - rows / 2.0);
            if (clear > best || (clear == best && dist < bestDist))
                best = clear, bestDist = dist, at = {l + (x + 0.5) * kStep, t + (y + 0.5) * kStep};
        }
    if (best < 0) return g_answer.c_str();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(g_app->window->drawer().sdl(), &ow, &oh);
    plat::Point p = g_app->window->drawer().viewport(stage).toOutput(at);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f %.6f", p.x / std::max(1, ow), p.y / std::max(1, oh));
    g_answer = buf;
    return g_answer.c_str();
}

// Pictures the latest frame left out because their page was not ready yet (the page's checks
// wait for a screen's to be 0).
// The latest atlas render's counts: "quads draw-calls skipped textures texture-bytes".
EMSCRIPTEN_KEEPALIVE const char* romp_atlas_stats() {
    const plat::StageRenderer::Stats s = g_app && g_app->atlas ? g_app->atlas->stats() : plat::StageRenderer::Stats{};
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d %d %d %d %zu", s.quads, s.drawCalls, s.skipped, s.textures, s.textureBytes);
    g_answer = buf;
    return g_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE int romp_skipped() { return g_app && g_app->atlas ? g_app->atlas->stats().skipped : 0; }

// The page was hidden: the toy is deactivated at once, between frames, since the browser runs no
// frame (where the window's loss of focus would be seen) while the page stays hidden.
EMSCRIPTEN_KEEPALIVE void romp_deactivate() {
    if (g_app) g_app->rt->stage().deactivate();
}

EMSCRIPTEN_KEEPALIVE const char* romp_sounds() {
    g_answer = g_app ? g_app->audio->take() : "";
    return g_answer.c_str();
}
}

int main() {
    plat::startup::mark("main");
    settingsFromPage();
    plat::setNetwork(std::make_shared<plat::FetchNetwork>());
    const std::string dir = "/assets/";
    plat::setAppFilesDir(dir);
    auto system = std::make_shared<PageSystem>();
    plat::setSystem(system);
    romp::registerClasses(plat::classes());
    // Each thread is a web worker of the pool made before main (its size in CMakeLists.txt):
    // while the parse and the start's decode below have two, the job queue has one.
    plat::Jobs::shared().setWorkers(1);

    // The library's parse is the longest step before the first frame: it runs on a worker while
    // this thread opens the window (and another worker decodes the start's pages). Its text is
    // read here, since a worker's file reads wait for this thread.
    const std::string libraryFile = dir + "library.json";
    std::string libraryText, libraryError;
    if (!plat::readDataFile(libraryFile, plat::kLibraryFileLimit, libraryText, &libraryError)) {
        std::fprintf(stderr, "romp: %s: %s\n", libraryFile.c_str(), libraryError.c_str());
        return 1;
    }
    plat::startup::mark("library read");
    std::shared_ptr<plat::Library> parsed;
    std::promise<void> parsing;
    std::thread parse([&] {
        try {
            parsed = plat::Library::parse(libraryText, dir, libraryFile);
        } catch (const std::exception& e) {
            libraryError = e.what();
        }
        parsing.set_value();
    });
    // The pictures come packed in atlas pages, drawn as parts of one texture per page; with
    // "?atlas=0" each is cut out of its page and drawn from a texture of its own (the frame
    // benchmark's comparison).
    char atlasIndex[256] = {};
    romp_page_atlas(atlasIndex, int(sizeof atlasIndex));
    auto atlasPages = std::make_shared<plat::AtlasPages>(dir, plat::insideFolder(dir, atlasIndex).value_or(""));
    const bool useAtlas = atlasPages->loaded() && romp::web::pageParameter("atlas") != "0";
    if (atlasPages->loaded()) {
        // With one texture per picture the last pages cut stay decoded for their next pictures.
        atlasPages->setKeep(useAtlas ? 0 : 3);
        plat::PictureAsset::setSource([atlasPages](const plat::PictureAsset& a, plat::PictureAsset::Raster& r) {
            return atlasPages->cut(a, r);
        });
    }

    plat::startup::mark("atlas index read");
    auto mixer = std::make_shared<plat::SdlMixerAudio>(dir, plat::SdlMixerAudio::Device::Later);
    mixer->setDecodeThreads(1);
    auto audio = std::make_shared<PageAudio>(mixer, dir);
    plat::setAudio(audio);
    Playsound::ids();

    // The pages here now are the start's (the page fetches no others before the first frame):
    // read here, decoded on a worker while the window opens, kept for the first frame, which
    // uploads them.
    plat::startup::mark("sounds named");
    std::vector<std::pair<int, std::string>> startPages;
    if (useAtlas)
        for (int i = 0; i < int(atlasPages->pages().size()); ++i)
            if (std::string png; atlasPages->read(i, png)) startPages.emplace_back(i, std::move(png));
    std::vector<int> firstPages;
    std::thread decode([&, libraryDone = parsing.get_future()] {
        for (auto& [i, png] : startPages)
            if (auto px = atlasPages->decode(i, png)) atlasPages->hold(i, std::move(px)), firstPages.push_back(i);
        // Then the hit masks of their pictures, once the library is there: cut while the pages
        // are held, here rather than in the first frame.
        libraryDone.wait();
        if (!useAtlas || !parsed) return;
        for (auto& [id, a] : parsed->pictures())
            if (const plat::AtlasPages::Place* pl = atlasPages->find(*a); pl && pl->page >= 0 &&
                std::find(firstPages.begin(), firstPages.end(), pl->page) != firstPages.end())
                a->opaqueAt(0, 0);
    });

    std::string error;
    std::unique_ptr<plat::AppWindow> window = plat::AppWindow::open(&error, 1024, 768);
    plat::startup::mark("window opened");
    decode.join();
    startPages = {};
    plat::startup::mark("first pages decoded");
    parse.join();
    libraryText = {};
    plat::startup::mark("library parsed");
    if (!window) {
        std::fprintf(stderr, "romp: %s\n", error.c_str());
        return 3;
    }
    std::unique_ptr<plat::Runtime> rt;
    try {
        if (!parsed) throw std::runtime_error(libraryError);
        rt = std::make_unique<plat::Runtime>(parsed);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "romp: %s\n", e.what());
        return 1;
    }
    plat::startup::mark("runtime built");
    std::shared_ptr<const plat::Library> lib = rt->library();
    // A few workers only: each is a web worker with its own copy of the module, all of the pool
    // for the job queue (pages' decodes, pictures cut from them, sounds) once the start's are done.
    const int threads = 3;
    plat::Jobs::shared().setWorkers(threads);
    // The PNGs have one size each: the scale asked for only names the raster.
    constexpr double kScale = 1.0;
    std::unique_ptr<plat::PictureLoader> pictures;
    if (!useAtlas) pictures = romp::startUpPictures(lib, kScale, threads);

    std::unique_ptr<plat::AtlasRenderer> atlas;
    if (useAtlas) atlas = std::make_unique<plat::AtlasRenderer>(window->drawer().sdl(), atlasPages);
    if (std::string bench = romp::web::pageParameter("bench"); bench == "busypark") {
        romp::web::runBusyParkBench(rt->library(), *window, atlas.get(), romp::web::pageParameter("sync") == "1");
        (void)rt.release(), (void)window.release(), (void)atlas.release();  // the page's loop uses them
        return 0;
    }
    if (pictures) pictures->waitFirst();
    plat::startup::mark("renderer ready");
    rt->start();
    plat::startup::mark("stage started");
    if (atlas) {
        // The atlas pages hold every picture from the start: the screens are followed at once.
        // The transition's announcement also has the page fetch the screen's files first.
        romp::keepScreens(*atlas, *rt, [lib = rt->library()](int f) { romp_page_want(labelAt(*lib, f).c_str()); });
        atlas->prepareShown(rt->stage());
        for (int i : firstPages) atlasPages->release(i);
    } else {
        window->drawer().prepareShown(rt->stage());
    }

    // What the loop's callbacks use, kept for the page's lifetime.
    auto* app = g_app = new App{std::move(rt), std::move(window), std::move(pictures), std::move(atlas), audio, mixer, {}, false, 0};
    if (app->atlas) {
        app->opt.draw = [app](const plat::Stage& s) { app->atlas->render(s); };
        app->opt.idle = [app](std::chrono::steady_clock::time_point until) { app->atlas->idle(until); };
    }
    app->opt.exitRequested = [system] { return system->exitRequested(); };
    app->opt.onPresent = [app](long n) {
        app->presented = n;
        plat::SdlRenderer& drawer = app->window->drawer();
        if (n == 1) {
            // The browser keeps the sound suspended until a first touch anyway: its device is
            // opened once the first frame is out (opening it took a phone a sixth of a second),
            // long before the logo's first sound.
            app->mixer->openDevice();
            if (app->pictures) app->pictures->startRest(drawer.rasterScale());
            std::printf("romp first frame: %.1f ms after the page began\n", emscripten_get_now());
        }
        // Without the atlases the renderer keeps only the screens' pictures once start-up's
        // are all made, as on the desktop.
        if (!app->atlas && !app->managed && app->pictures->allDone()) {
            app->managed = true;
            romp::keepScreens(drawer, *app->rt);
        }
        return true;
    };
    return plat::runApp(*app->rt, *app->window, app->opt);
}
