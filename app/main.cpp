// The application: the toy's library on an SDL window with SDL_mixer sound.
//
// Options (for checks, not for players): --frames N leaves after N presented frames,
// --shot FILE.png saves the window's last frame, --library FILE plays another library,
// --size WxH opens the window at that many points, --tour N[:F] goes N times from the title
// into every scene and back (staying F frames, 90 unless given), printing the process's
// resident memory (for tools/memory_bench), --gate-cycles N opens and closes the title's
// parental gate N times once the banner or the more-apps button is shown, printing the
// resident memory after the first and the last cycle and the longest frame meanwhile.
// ROMP_STARTUP_PROBE=1 prints to stderr the time from process start to the first presented
// frame, and to every picture being ready, then leaves; =2 also prints each start-up step
// (platform/startup_probe.h). ROMP_LAUNCH_NS (wall clock in ns) marks the start when a
// harness sets it. ROMP_ATLAS_DIR names the folder of the atlas pages ("" for none: every
// picture rasterised at run time), in place of the one beside the binary or the library.
#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/SceneTour.h"
#include "app/Startup.h"
#include "app/registry.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/jobs.h"
#include "platform/render/atlas_pages.h"
#include "platform/render/atlas_renderer.h"
#include "platform/runtime.h"
#include "platform/screen_pictures.h"
#include "platform/sdl/app_sdl.h"
#include "platform/sdl/audio_sdl.h"
#include "platform/sdl/driver_preload.h"
#include "platform/sdl/net_curl.h"
#include "platform/startup_probe.h"
#include "platform/sdl/system_sdl.h"
#include "sound/Playsound.h"

// Where `cmake --install` puts the application's files, from the binary's folder.
#ifndef ROMP_INSTALLED_ASSETS
#define ROMP_INSTALLED_ASSETS "../share/romp"
#endif

namespace {

struct Args {
    long frames = 0;
    int width = 0, height = 0;
    int tour = 0, stay = 90;
    int gateCycles = 0;
    std::string shot, library;
};

bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        if (i + 1 >= argc) return false;
        if (k == "--frames")
            a.frames = std::atol(argv[++i]);
        else if (k == "--shot")
            a.shot = argv[++i];
        else if (k == "--library")
            a.library = argv[++i];
        else if (k == "--size") {
            if (std::sscanf(argv[++i], "%dx%d", &a.width, &a.height) != 2 || a.width <= 0 || a.height <= 0)
                return false;
        } else if (k == "--gate-cycles") {
            a.gateCycles = std::atoi(argv[++i]);
            if (a.gateCycles <= 0) return false;
        } else if (k == "--tour") {
            // N, or N:F to stay F frames in each scene.
            if (std::sscanf(argv[++i], "%d:%d", &a.tour, &a.stay) < 1 || a.tour < 0 || a.stay < 1) return false;
        }
        else
            return false;
    }
    return true;
}

// The application's files: beside the binary in a build tree (the assets link), else where
// `cmake --install` put them, relative to the binary so that a moved prefix still works.
std::string assetsDir() {
    char* base = SDL_GetBasePath();
    if (!base) return "assets/";
    const std::string exe(base);
    SDL_free(base);
    for (const std::string& dir : {exe + "assets/", exe + ROMP_INSTALLED_ASSETS "/"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(dir + "library.json", ec)) return dir;
    }
    // Neither: the library's loading reports the first place looked in.
    return exe + "assets/";
}

// The folder of the pictures' atlas pages: where ROMP_ATLAS_DIR says (empty: none), else beside
// the binary in a build tree or beside the library once installed. `given` tells which.
std::string atlasRoot(const std::string& assets, bool& given) {
    given = false;
    if (const char* dir = std::getenv("ROMP_ATLAS_DIR")) {
        given = *dir != '\0';
        return given ? std::string(dir) + "/" : "";
    }
    std::string exe;
    if (char* base = SDL_GetBasePath()) exe = base, SDL_free(base);
    for (const std::string& dir : {exe + "atlas/", assets + "atlas/"}) {
        std::error_code ec;
        if (!exe.empty() && std::filesystem::is_directory(dir, ec)) return dir;
    }
    return "";
}

// Whether every picture of `lib` is there as its own file, to be rasterised at run time.
bool picturesAsFiles(const plat::Library& lib) {
    for (const auto& [id, a] : lib.pictures()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(a->file, ec)) return false;
    }
    return true;
}

// The pages at the scale nearest at or above `scale`, when they hold every picture of `lib`
// (a library of hand-made pictures has none): null otherwise. Unless asked for by name, pages
// are only used where the pictures' own files are not there: on this desktop, rasterising what
// each screen shows has measured lighter and quicker to the title than whole pages.
std::shared_ptr<plat::AtlasPages> atlasFor(const std::string& root, bool given, const plat::Library& lib, double scale) {
    if (root.empty() || (!given && picturesAsFiles(lib))) return nullptr;
    const std::string index = plat::atlasIndexFor(root, scale);
    if (index.empty()) return nullptr;
    const std::string& file = lib.file();
    auto pages = std::make_shared<plat::AtlasPages>(file.substr(0, file.find_last_of('/') + 1), index);
    return pages->holds(lib) ? pages : nullptr;
}

}  // namespace

// Bytes start-up's jobs may hold at once: four full-stage pictures at 2x as they are made.
constexpr size_t kStartUpBudget = size_t{100} << 20;

int main(int argc, char** argv) {
    plat::startup::mark("main");
#if defined(__GLIBC__)
    // Rasters and their transient surfaces (the large blocks) are short-lived, made on several
    // threads: served by their own mappings, they go back to the system when freed instead
    // of staying in the heaps (where glibc's growing threshold would otherwise keep them).
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    // Every thread that allocates would otherwise get a heap of its own (up to eight a core:
    // the workers, the GL driver's), each keeping what was freed in it: two hold 5 to 8 MB
    // less at the tour's peak, with no slower start-up measured.
    mallopt(M_ARENA_MAX, 2);
#endif
    plat::handleTermination();
    Args args;
    if (!parse(argc, argv, args)) {
        std::fprintf(stderr, "usage: romp [--frames N] [--shot FILE.png] [--library FILE] [--size WxH] [--tour N[:F]] [--gate-cycles N]\n");
        return 2;
    }
    const bool probe = plat::startup::probeLevel() > 0;

    const std::string dir = assetsDir();
    plat::setAppFilesDir(dir);
    auto system = std::make_shared<plat::SdlSystem>();
    plat::setSystem(system);
    plat::setNetwork(std::make_shared<plat::CurlNetwork>());
    romp::registerClasses(plat::classes());

    // Everything that does not need the window runs beside its opening: the GL driver loads
    // first (the renderer needs it soonest), the library loads and the first frame's pictures
    // rasterise (or their pages decode) on the job queue, the sounds are read there too. Its
    // workers run at a lower priority: the window's opening is the longest path, and on a busy core it would
    // otherwise wait for them.
    bool atlasGiven = false;
    const std::string atlasDir = atlasRoot(dir, atlasGiven);
    // The rasteriser's libraries load right after the driver's, while the library is parsed,
    // where the pictures will be rasterised (their own files there, no pages asked for).
    std::error_code noFolder;
    const bool rasterising = !atlasGiven && args.library.empty() && std::filesystem::is_directory(dir + "pictures", noFolder);
    plat::GraphicsDriverPreload driver(rasterising ? std::function<void()>([] {
        plat::PictureAsset::loadRasteriser();
        plat::startup::mark("rasteriser loaded");
    }) : std::function<void()>());
    plat::Jobs& jobs = plat::Jobs::shared();
    // Start-up's pictures are made before any screen holds textures: the jobs may hold more
    // at once then (full-stage pictures at 2x side by side), until they are all made.
    jobs.setBudget(kStartUpBudget);
    std::unique_ptr<plat::Runtime> rt;
    std::unique_ptr<plat::PictureLoader> pictures;  // without atlas pages only
    std::shared_ptr<plat::AtlasPages> atlasPages;
    std::string libraryError;
    std::vector<const plat::PictureAsset*> titlePictures;  // what the title screen shows as it opens
    // A desktop window shows the stage at 1x at first: the first frame's pictures are made at
    // 1x, and again at the window's own scale with the rest if that is larger.
    double firstScale = plat::isPhoneOrTablet() ? 2.0 : 1.0;
    if (args.width > 0) firstScale = plat::SdlRenderer::rasterScaleFor(std::min(args.width / 1024.0, args.height / 768.0));
    const void* const startUp = &rt;  // the owner of the two jobs below
    const void* const logoPages = &atlasPages;  // of the logo's pages' decodes
    const void* const titlePages = &titlePictures;  // of the title's
    jobs.post(startUp, plat::Job::Priority::Shown, 0, [&] {
        try {
            rt = args.library.empty() ? std::make_unique<plat::Runtime>(dir)
                                      : std::make_unique<plat::Runtime>(plat::Library::load(args.library));
        } catch (const std::exception& e) {
            // A missing or invalid library: the one fatal error, reported once the job is done.
            libraryError = e.what();
            return;
        }
        plat::startup::mark("library loaded");
        std::shared_ptr<const plat::Library> lib = rt->library();
        const plat::ScreenPictures screens(*lib);
        titlePictures = screens.shownAt(romp::titleFrame(*lib));
        if ((atlasPages = atlasFor(atlasDir, atlasGiven, *lib, firstScale))) {
            // What the title shows later (poses, frames of its clips) is on pages made when first
            // drawn: the title is ready without them.
            titlePictures = screens.comingInAt(romp::titleFrame(*lib));
            // Drawn from pages made at build time: nothing is rasterised, and the logo's pages
            // are decoded while the window opens, one a job (a page's PNG decodes on one core).
            // This job then goes through them too: a page decoded already is given back, one
            // being decoded is waited for, one not started yet is decoded here, so that it never
            // waits for a worker it may itself be holding.
            const std::vector<int> pages = atlasPages->pagesOf(plat::firstFramePictures(*lib, lib->rootSymbol()));
            for (size_t i = 1; i < pages.size(); ++i)
                jobs.post(logoPages, plat::Job::Priority::Shown, atlasPages->pixelBytes(pages[i]),
                          [p = atlasPages, page = pages[i]] { p->pixels(page, true); });
            for (int page : pages) atlasPages->pixels(page, true);
            jobs.cancel(logoPages);
            plat::startup::mark("first frame's pages decoded");
            return;
        }
        // Loaded already beside the parse, or else now, after it: either way after the driver's.
        plat::PictureAsset::loadRasteriser();
        int threads = std::max(2, plat::Jobs::usableCores());
        pictures = romp::startUpPictures(lib, firstScale, threads);
    });
    // The sounds are read now (each is decoded when first played) and the device opens after
    // the window: SDL's subsystems start one at a time on this thread, and the device's opening
    // never waits for the driver's loading.
    auto mixer = std::make_shared<plat::SdlMixerAudio>(dir, plat::SdlMixerAudio::Device::Later);
    mixer->setDecodeThreads(unsigned(std::max(2, plat::Jobs::usableCores() / 2)));
    plat::setAudio(mixer);
    jobs.post(startUp, plat::Job::Priority::Shown, 0, [] {
        Playsound::ids();
        plat::startup::mark("sounds read");
    });

    std::string error;
    plat::startup::mark("window opening");
    std::unique_ptr<plat::AppWindow> window = plat::AppWindow::open(&error, args.width, args.height);
    driver.wait();
    jobs.wait(startUp);
    if (!rt || (!pictures && !atlasPages)) {
        if (libraryError.empty()) libraryError = "the library's pictures could not be set up";
        window.reset();
        std::fprintf(stderr, "romp: %s\n", libraryError.c_str());
        return 1;
    }
    if (!window) {
        if (pictures) pictures->cancel();
        std::fprintf(stderr, "romp: %s\n", error.c_str());
        return 3;
    }
    mixer->openDevice();
    std::unique_ptr<plat::AtlasRenderer> atlas;
    if (atlasPages) {
        // The window's own scale may ask for other pages than the size given (a display of
        // more pixels than points).
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(window->drawer().sdl(), &ow, &oh);
        const plat::StageInfo& info = rt->library()->stageInfo();
        const double scale = plat::SdlRenderer::rasterScaleFor(std::min(double(ow) / info.width, double(oh) / info.height));
        if (plat::atlasIndexFor(atlasDir, scale) != plat::atlasIndexFor(atlasDir, firstScale))
            if (auto better = atlasFor(atlasDir, atlasGiven, *rt->library(), scale)) atlasPages = std::move(better);
        plat::PictureAsset::setSource([atlasPages](const plat::PictureAsset& a, plat::PictureAsset::Raster& r) {
            return atlasPages->cut(a, r);
        });
        atlas = std::make_unique<plat::AtlasRenderer>(window->drawer().sdl(), atlasPages);
    } else {
        pictures->waitFirst();
        plat::startup::mark("first frame's pictures ready");
    }
    rt->start();
    // The first frame waits for exactly what it shows (frame actions may have changed it).
    if (atlas) {
        // The pages hold every picture from the start: the screens are followed at once.
        romp::keepScreens(*atlas, *rt);
        atlas->prepareShown(rt->stage());
        // The logo's pages decoded beforehand are textures now.
        for (int page = 0; page < int(atlasPages->pages().size()); ++page) atlasPages->release(page);
    } else {
        window->drawer().prepareShown(rt->stage());
    }


    plat::AppOptions opt;
    opt.frames = args.frames;
    opt.shotFile = args.shot;
    opt.exitRequested = [system] { return system->exitRequested(); };
    long skipped = 0;
    // Once start-up's pictures are all made, the renderer keeps only what the screens shown
    // and announced need; the transition announces the screen it leads to.
    plat::StageRenderer& drawer = atlas ? static_cast<plat::StageRenderer&>(*atlas) : window->drawer();
    if (atlas) {
        opt.draw = [&](const plat::Stage& s) { atlas->render(s); };
        opt.idle = [&](std::chrono::steady_clock::time_point until) { atlas->idle(until); };
    }
    // The scale pictures are drawn at: their pages', or the rasters' (which follow the window).
    auto rasterScale = [&] { return atlas ? atlasPages->scale() : window->drawer().rasterScale(); };
    // Then a scene's pictures come in a burst when its sign is touched: half the cores make
    // them. The other workers end, and what each kept for rasterising (the rasteriser's
    // per-thread caches, a few MB in all) with them.
    auto afterStartUp = [&] {
        jobs.setBudget(plat::Jobs::kDefaultBudget);
        jobs.setWorkers(std::clamp(plat::Jobs::usableCores() / 2, 1, 6));
    };
    bool managed = atlas != nullptr;
    if (atlas) afterStartUp();
    auto manage = [&] {
        if (managed || !pictures->allDone()) return;
        managed = true;
        afterStartUp();
        romp::keepScreens(drawer, *rt);
    };
    // The title's pages are decoded in the logo's idle time on the job queue, and kept for the
    // renderer's decodes, which then find them done and have them uploaded one after another.
    bool titleDecoding = false;
    auto decodeTitlePages = [&] {
        for (int page : atlasPages->pagesOf(titlePictures))
            jobs.post(titlePages, plat::Job::Priority::Announced, atlasPages->pixelBytes(page),
                      [p = atlasPages, page] { p->pixels(page, true); });
        titleDecoding = true;
    };
    // Three seconds in each scene by default, as a child would at least stay.
    romp::SceneTour tour(args.tour, args.stay);
    double frameMs = 0;
    bool titleReady = false;
    // The gate's cycles: a touch on the way in opens it, one on its question closes it, a frame each.
    int cycles = 0;
    long shownAt = 0;
    double cycleRss = 0, longestMs = 0;
    auto gateCycle = [&](long n) {
        auto touch = [&](const char* path) {
            plat::DisplayObject* o = rt->stage().find(path);
            if (!o || !o->isShown()) return false;
            plat::Rect b = o->getBounds();
            rt->stage().touchBegin(0, b.x + b.w / 2, b.y + b.h / 2);
            rt->stage().touchEnd(0, b.x + b.w / 2, b.y + b.h / 2);
            return true;
        };
        if (shownAt) longestMs = std::max(longestMs, frameMs);
        if (!shownAt) {
            plat::DisplayObject* banner = rt->stage().find("root/imageLoader");
            plat::DisplayObject* button = rt->stage().find("root/moreApps");
            if ((banner && banner->isShown()) || (button && button->isShown())) {
                shownAt = n;
                std::fprintf(stderr, "gate: %s shown at frame %ld, rss %.1f MB\n", banner && banner->isShown() ? "banner" : "button",
                             n, romp::residentMB());
            }
            return n < 30 * 60;
        }
        if (n < shownAt + 30) return true;  // the picture's frames first
        if (rt->stage().find("root/Pcontrol/questionTxt")) {
            touch("root/Pcontrol/questionTxt");
            if (++cycles == 1) cycleRss = romp::residentMB();
            if (cycles == args.gateCycles) {
                std::fprintf(stderr, "gate: %d cycles, rss after the first %.1f MB, after the last %.1f MB, peak %.1f MB, longest frame %.1f ms\n",
                             cycles, cycleRss, romp::residentMB(), romp::peakResidentMB(), longestMs);
                return false;
            }
            return true;
        }
        return touch("root/imageLoader") || touch("root/moreApps");
    };
    opt.frameMs = &frameMs;
    opt.onPresent = [&, driver = window->driver()](long n) {
        // As presented, before any work this frame starts.
        if (probe && n == 1 && args.tour == 0 && args.gateCycles == 0)
            std::fprintf(stderr, "romp first frame: %.1f ms (%s)\n", plat::startup::msSinceLaunch(), driver.c_str());
        // The rest of start-up's pictures wait until the first frame is out, then fill the idle
        // time of the logo, which shows only what the first frame has.
        if (n == 1 && pictures) pictures->startRest(rasterScale());
        if (n == 1 && atlas) decodeTitlePages();
        if (titleDecoding && atlas->readyAt(titlePictures)) {
            // Textures now: the decoded copies kept for the renderer go (a decode that lost the
            // race to the renderer's has its copy released with the others).
            jobs.cancel(titlePages, true);
            titleDecoding = false;
            for (int page = 0; page < int(atlasPages->pages().size()); ++page) atlasPages->release(page);
        }
        manage();
        if (args.gateCycles > 0) return gateCycle(n);
        if (args.tour > 0) {
            const double scale = rasterScale();
            const double layer = rt->stage().stageWidth() * scale * rt->stage().stageHeight() * scale * 4;
            if (tour.step(*rt, {drawer.stats().skipped, frameMs, drawer.stats().textureBytes, layer,
                                 [&drawer] { return drawer.textureBreakdown(); }})) return true;
            std::fprintf(stderr, "tour: peak rss %.1f MB\n", romp::peakResidentMB());
            return false;
        }
        if (!probe) return true;
        skipped += drawer.stats().skipped;
        // When the last of them was made, not when a frame next notices it.
        auto readyAt = [&](const std::vector<const plat::PictureAsset*>& of) {
            return atlas ? atlas->readyAt(of) : pictures->doneWith(of);
        };
        if (auto made = titleReady ? std::nullopt : readyAt(titlePictures)) {
            titleReady = true;
            double ago = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *made).count();
            std::fprintf(stderr, "romp title's pictures ready: %.1f ms\n", plat::startup::msSinceLaunch() - ago);
        }
        // From pages, start-up's pictures are the pages the title makes as it comes.
        if (atlas ? !titleReady || !atlas->wantedReadyAt() : !pictures->allDone()) return true;
        // Proof that no picture was shown late: none was left out of a frame.
        std::fprintf(stderr, "romp all pictures ready: %.1f ms (after %ld frames, %ld pictures skipped)\n",
                     plat::startup::msSinceLaunch(), n, skipped);
        return false;
    };
    int status = plat::runApp(*rt, *window, opt);
    // A picture still being rasterised is not waited for (a damaged one can take minutes): with
    // one busy, the process ends here, once what it leaves outside itself is cleaned up.
    if (pictures) pictures->cancel();
    window->drawer().stopBackground();
    jobs.cancel(titlePages, true);
    atlas.reset();
    if (plat::PictureAsset::rastersBeingMade() > 0) {
        plat::setNetwork(nullptr);  // the banner's temporary folder goes with the network
        std::fflush(nullptr);
        std::_Exit(status);
    }
    window.reset();
    // Nothing of the queue runs on while the process's statics go.
    jobs.shutdown();
    return status;
}
