// The application: the toy's library on an SDL window with SDL_mixer sound.
//
// Options (for checks, not for players): --frames N leaves after N presented frames,
// --shot FILE.png saves the window's last frame, --library FILE plays another library.
// ROMP_STARTUP_PROBE=1 prints to stderr the time from process start to the first presented
// frame, and to every picture being ready, then leaves; ROMP_LAUNCH_NS (wall clock in ns)
// marks the start when a harness sets it.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <exception>
#include <string>
#include <thread>

#include "app/registry.h"
#include "platform/audio.h"
#include "platform/runtime.h"
#include "platform/sdl/app_sdl.h"
#include "platform/sdl/audio_sdl.h"
#include "platform/sdl/net_curl.h"
#include "platform/sdl/system_sdl.h"
#include "sound/Playsound.h"

namespace {

long long wallNs() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

// Milliseconds since the process started: from the harness's mark when there is one, else
// from the kernel's start time (10 ms steps).
double msSinceStart() {
    if (const char* mark = std::getenv("ROMP_LAUNCH_NS")) return double(wallNs() - std::atoll(mark)) / 1e6;
    std::ifstream stat("/proc/self/stat");
    std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    // starttime is field 22; fields after the command name start at 3.
    const char* p = s.c_str() + close + 2;
    for (int field = 3; field < 22 && *p; ++field) p = std::strchr(p, ' ') ? std::strchr(p, ' ') + 1 : "";
    double startS = double(std::atoll(p)) / double(sysconf(_SC_CLK_TCK));
    timespec t;
    clock_gettime(CLOCK_BOOTTIME, &t);
    return (double(t.tv_sec) + t.tv_nsec / 1e9 - startS) * 1000.0;
}

struct Args {
    long frames = 0;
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
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parse(argc, argv, args)) {
        std::fprintf(stderr, "usage: romp [--frames N] [--shot FILE.png] [--library FILE]\n");
        return 2;
    }
    const bool probe = std::getenv("ROMP_STARTUP_PROBE") && std::strcmp(std::getenv("ROMP_STARTUP_PROBE"), "1") == 0;

    std::string dir = "assets/";
    if (char* base = SDL_GetBasePath()) {
        dir = std::string(base) + "assets/";
        SDL_free(base);
    }
    plat::setAppFilesDir(dir);
    auto system = std::make_shared<plat::SdlSystem>();
    plat::setSystem(system);
    plat::setNetwork(std::make_shared<plat::CurlNetwork>());
    romp::registerClasses(plat::classes());

    // Everything that does not need the window runs beside its opening: the library loads and
    // the first frame's pictures rasterise on worker threads, the sounds decode on another.
    std::unique_ptr<plat::Runtime> rt;
    std::unique_ptr<plat::PictureLoader> pictures;
    std::string libraryError;
    std::thread library([&] {
        // The rasteriser's libraries load before the parse, ahead of the GL driver's, which
        // would otherwise wait for them while the first pictures start.
        plat::PictureAsset::loadRasteriser();
        try {
            rt = args.library.empty() ? std::make_unique<plat::Runtime>(dir)
                                      : std::make_unique<plat::Runtime>(plat::Library::load(args.library));
        } catch (const std::exception& e) {
            // A missing or invalid library: the one fatal error, reported once the thread is joined.
            libraryError = e.what();
            return;
        }
        std::shared_ptr<const plat::Library> lib = rt->library();
        int threads = int(std::max(2u, std::thread::hardware_concurrency()));
        // A desktop window shows the stage at 1x at first: the first frame's pictures are made
        // at 1x (four times less work), and at 2x with the rest, for a larger window later.
        double firstScale = plat::isPhoneOrTablet() ? 2.0 : 1.0;
        pictures = std::make_unique<plat::PictureLoader>(
            lib, 2.0, threads, plat::firstFramePictures(*lib, lib->rootSymbol()), firstScale,
            plat::firstScreenPictures(*lib, lib->rootSymbol()));
    });
    // The mixer opens its device before the video starts, so that SDL's subsystems are started
    // one at a time on this thread.
    auto mixer = std::make_shared<plat::SdlMixerAudio>(dir);
    // A quarter of the cores decode: the sounds are still done before the window, whose
    // opening slows down with every busy core.
    mixer->setDecodeThreads(std::max(2u, std::thread::hardware_concurrency() / 4));
    plat::setAudio(mixer);
    std::thread sounds([] {
        Playsound::ids(); });

    std::string error;
    std::unique_ptr<plat::AppWindow> window = plat::AppWindow::open(&error);
    sounds.join();
    library.join();
    if (!rt) {
        window.reset();
        std::fprintf(stderr, "romp: %s\n", libraryError.c_str());
        return 1;
    }
    if (!window) {
        pictures->cancel();
        std::fprintf(stderr, "romp: %s\n", error.c_str());
        return 3;
    }
    pictures->waitFirst();
    rt->start();
    // The first frame waits for exactly what it shows (frame actions may have changed it).
    window->drawer().prepareShown(rt->stage());

    plat::AppOptions opt;
    opt.frames = args.frames;
    opt.shotFile = args.shot;
    opt.exitRequested = [system] { return system->exitRequested(); };
    long skipped = 0;
    opt.onPresent = [&, driver = window->driver()](long n) {
        // The rest of the pictures wait until the first frame is out, then fill the idle time
        // of the logo, which shows only what the first frame has.
        if (n == 1) pictures->startRest();
        if (!probe) return true;
        if (n == 1) std::fprintf(stderr, "romp first frame: %.1f ms (%s)\n", msSinceStart(), driver.c_str());
        skipped += window->drawer().stats().skipped;
        if (!pictures->allDone()) return true;
        // Proof that no picture was shown late: none was left out of a frame.
        std::fprintf(stderr, "romp all pictures ready: %.1f ms (after %ld frames, %ld pictures skipped)\n",
                     msSinceStart(), n, skipped);
        return false;
    };
    int status = plat::runApp(*rt, *window, opt);
    window.reset();
    return status;
}
