#include "app_sdl.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/runtime.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/startup_probe.h"
#include "platform/stage.h"

namespace plat {

bool isPhoneOrTablet() {
    const char* p = SDL_GetPlatform();
    return std::strcmp(p, "Android") == 0 || std::strcmp(p, "iOS") == 0;
}

std::unique_ptr<AppWindow> AppWindow::open(std::string* error, int askedW, int askedH) {
    auto fail = [&](const char* what) -> std::unique_ptr<AppWindow> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    // The device's Back key arrives as a key press instead of closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Touches are handled as touches and the mouse as touch point 0: no synthetic events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot open a video display");
    startup::mark("video started");
    // SDL falls back to drivers without a screen; only a deliberate choice of one counts.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool screenless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (screenless && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error) *error = std::string("cannot open a video display (only SDL's ") + driver + " driver)";
        return nullptr;
    }

    std::unique_ptr<AppWindow> w(new AppWindow);
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    // A page's renderer is always OpenGL ES: a window made for it is not made again by the
    // renderer (a page's canvas is slow to set up twice).
    flags |= SDL_WINDOW_OPENGL;
#endif
    int width = 1024, height = 768;
    if (isPhoneOrTablet()) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else if (askedW > 0 && askedH > 0) {
        flags |= SDL_WINDOW_RESIZABLE;
        width = askedW, height = askedH;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
        // The stage at 1x, or smaller on a small desktop, keeping its shape.
        SDL_DisplayMode dm;
        if (SDL_GetDesktopDisplayMode(0, &dm) == 0 && dm.w > 0 && dm.h > 0) {
            double s = std::min({1.0, dm.w * 0.9 / width, dm.h * 0.85 / height});
            width = int(width * s), height = int(height * s);
        }
    }
    w->window_ = SDL_CreateWindow("Romp", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) return fail("cannot open a window");
    startup::mark("window created");
    setRenderHints(isPhoneOrTablet());
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!w->renderer_) {
        // Not that one: whatever accelerated renderer SDL can give, still batched.
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
    }
    // SDL's software renderer is far too slow for play (it only serves screenshots).
    if (!w->renderer_) return fail("cannot create an accelerated renderer");
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w->renderer_, &info) == 0) w->driver_ = info.name;
    w->drawer_ = std::make_unique<SdlRenderer>(w->renderer_, SdlRenderer::kFollowOutput, SdlRenderer::Pending::Skip);
    startup::mark("renderer created");
    return w;
}

AppWindow::~AppWindow() {
    drawer_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void AppWindow::toggleFullscreen() {
    bool full = SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

Point AppWindow::windowToStage(const Stage& stage, double wx, double wy) const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // Window coordinates are points; the output may have more pixels (high density screens).
    double sx = ww > 0 ? double(ow) / ww : 1, sy = wh > 0 ? double(oh) / wh : 1;
    return drawer_->outputToStage(stage, wx * sx, wy * sy);
}

Point AppWindow::normalizedToStage(const Stage& stage, double nx, double ny) const {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    return drawer_->outputToStage(stage, nx * ow, ny * oh);
}

bool AppWindow::readPixelsToPng(const std::string& file) const {
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch) == 0 &&
              savePng(s, file);
    SDL_FreeSurface(s);
    return ok;
}

int FingerIds::begin(long long finger) {
    if (int id = find(finger); id >= 0) return id;
    int id = 1;
    std::vector<int> used;
    for (auto& [f, i] : ids_) used.push_back(i);
    std::sort(used.begin(), used.end());
    for (int u : used)
        if (u == id) ++id;
    ids_[finger] = id;
    return id;
}

int FingerIds::find(long long finger) const {
    auto it = ids_.find(finger);
    return it == ids_.end() ? -1 : it->second;
}

int FingerIds::end(long long finger) {
    auto it = ids_.find(finger);
    if (it == ids_.end()) return -1;
    int id = it->second;
    ids_.erase(it);
    return id;
}

namespace {

// Read by the signal handler: lock-free atomics only.
std::atomic<bool> g_inLoop{false};
std::atomic<bool> g_terminate{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onTermination(int sig) {
    if (g_inLoop.load() && !g_terminate.exchange(true)) {
        // The loop leaves at its next event or frame; if it is stuck, the alarm ends it.
        ::alarm(2);
        return;
    }
    ::_exit(128 + sig);
}

}  // namespace

void handleTermination() {
    // SDL's own handler only queues a quit event, which nobody reads during start-up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction sa {};
    sa.sa_handler = onTermination;
    sigemptyset(&sa.sa_mask);
    // A closed terminal (HUP), Ctrl-\ (QUIT) and USR1 would otherwise end the process at once,
    // leaving its temporary files behind: each is a request to leave like TERM.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1}) ::sigaction(sig, &sa, nullptr);
    // A peer that went away shows as a failed write, which each writer handles.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

namespace {

struct Loop {
    Runtime& rt;
    AppWindow& win;
    const AppOptions& opt;
    FingerIds fingers;
    bool mouseDown = false;
    bool quit = false;

    Stage& stage() { return rt.stage(); }
    bool leaving() {
        if (!quit && ((opt.exitRequested && opt.exitRequested()) || g_terminate.load())) quit = true;
        return quit;
    }

    void handle(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Pressed again without a release between (one lost): the stage ends the first press.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                mouseDown = true;
                touch(&Stage::touchBegin, 0, win.windowToStage(stage(), ev.button.x, ev.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
                touch(&Stage::touchMove, 0, win.windowToStage(stage(), ev.motion.x, ev.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
                mouseDown = false;
                touch(&Stage::touchEnd, 0, win.windowToStage(stage(), ev.button.x, ev.button.y));
                break;
            case SDL_FINGERDOWN:
                if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                touch(&Stage::touchBegin, fingers.begin(ev.tfinger.fingerId), fingerPoint(ev));
                break;
            case SDL_FINGERMOTION:
                if (int id = fingers.find(ev.tfinger.fingerId); id > 0)
                    touch(&Stage::touchMove, id, fingerPoint(ev));
                break;
            case SDL_FINGERUP:
                if (int id = fingers.end(ev.tfinger.fingerId); id > 0) touch(&Stage::touchEnd, id, fingerPoint(ev));
                break;
            case SDL_KEYDOWN:
                if (ev.key.repeat) break;
                if (ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE || ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK ||
                    ev.key.keysym.sym == SDLK_AC_BACK) {
                    // Back's default action is to leave; the toy cancels it while it wants to stay.
                    if (!stage().keyDown(KeyEvent::Back, ev.key.keysym.sym)) quit = true;
                } else if (ev.key.keysym.scancode == SDL_SCANCODE_F11) {
                    win.toggleFullscreen();
                }
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) deactivate();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                deactivate();
                break;
            default:
                break;
        }
    }

    // The stage ends every touch still down; what those fingers and the mouse do later is
    // not a touch of theirs any more.
    void deactivate() {
        fingers.clear();
        mouseDown = false;
        stage().deactivate();
    }
    Point fingerPoint(const SDL_Event& ev) { return win.normalizedToStage(stage(), ev.tfinger.x, ev.tfinger.y); }
    void touch(void (Stage::*fn)(int, double, double), int id, Point p) { (stage().*fn)(id, p.x, p.y); }
};

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {
double g_frameWorkMs = 0;
}  // namespace

double lastFrameWorkMs() { return g_frameWorkMs; }

// The browser owns the loop: it calls back once per display refresh, and a stage frame runs when
// its time has come. The state lives on the heap, since the caller's stack is gone by then.
int runApp(Runtime& rt, AppWindow& win, const AppOptions& opt) {
    struct Web {
        Loop loop;
        double period, next;
        long presented = 0;
    };
    Stage& stage = rt.stage();
    auto* w = new Web{Loop{rt, win, opt, {}, false, false}, 1000.0 / (stage.frameRate() > 0 ? stage.frameRate() : 30),
                      emscripten_get_now()};
    g_inLoop = true;
    emscripten_set_main_loop_arg(
        [](void* arg) {
            Web& w = *static_cast<Web*>(arg);
            Loop& loop = w.loop;
            SDL_Event ev;
            while (!loop.leaving() && SDL_PollEvent(&ev)) loop.handle(ev);
            double now = emscripten_get_now();
            if (loop.leaving() || (w.presented > 0 && now < w.next)) return;
            Stage& stage = loop.stage();
            if (w.presented > 0) stage.frame();
            SdlRenderer& drawer = loop.win.drawer();
            if (loop.opt.draw) loop.opt.draw(stage); else drawer.render(stage);
            if (w.presented == 0) startup::mark("first frame drawn");
            SDL_RenderPresent(drawer.sdl());
            g_frameWorkMs = emscripten_get_now() - now;
            ++w.presented;
            if (loop.opt.onPresent && !loop.opt.onPresent(w.presented)) loop.quit = true;
            w.next += w.period;
            if (now > w.next + w.period) w.next = now;
            auto left = std::chrono::milliseconds(std::max(0, int(w.next - emscripten_get_now()) - 2));
            if (loop.opt.idle) loop.opt.idle(std::chrono::steady_clock::now() + left);
            else if (loop.rt.library()) drawer.uploadReady(*loop.rt.library(), std::chrono::steady_clock::now() + left);
        },
        w, 0, 1);
    return 0;  // not reached: the browser's loop never returns here
}
#else
int runApp(Runtime& rt, AppWindow& win, const AppOptions& opt) {
    using clock = std::chrono::steady_clock;
    Loop loop{rt, win, opt, {}, false, false};
    Stage& stage = rt.stage();
    SdlRenderer& drawer = win.drawer();
    const auto period = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(1.0 / (stage.frameRate() > 0 ? stage.frameRate() : 30)));
    int status = 0;
    long presented = 0;
    auto next = clock::now();
    g_inLoop = true;
    struct LeftLoop {
        ~LeftLoop() {
            g_inLoop = false;
            // Asked to leave: the loop's alarm gives way to a longer one for the teardown (on a
            // busy machine it may take more than the loop's two seconds, and it ends by itself).
            if (g_terminate) ::alarm(10);
        }
    } leftLoop;

    for (;;) {
        // The first present shows frame 1 as start-up left it; each later one follows a frame.
        auto began = std::min(next, clock::now());
        if (presented > 0) {
            stage.frame();
            if (loop.leaving()) break;
        }
        if (opt.draw) opt.draw(stage); else drawer.render(stage);
        if (presented == 0) startup::mark("first frame drawn");
        bool last = opt.frames > 0 && presented + 1 >= opt.frames;
        if (last && !opt.shotFile.empty() && !win.readPixelsToPng(opt.shotFile)) status = 1;
        SDL_RenderPresent(drawer.sdl());
        if (opt.frameMs) *opt.frameMs = std::chrono::duration<double, std::milli>(clock::now() - began).count();
        ++presented;
        if (opt.onPresent && !opt.onPresent(presented)) break;
        if (last) break;

        next += period;
        auto now = clock::now();
        // After a long stall (a debugger, a slow machine) resume from now instead of racing.
        if (now > next + period) next = now;
        // Idle time goes to uploading the pictures that are not on the screen yet.
        if (opt.idle) opt.idle(next - std::chrono::milliseconds(2));
        else if (rt.library()) drawer.uploadReady(*rt.library(), next - std::chrono::milliseconds(2));

        SDL_Event ev;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - clock::now()).count();
            // Events are handled as they come while waiting for the next frame's time.
            if (left > 0 ? SDL_WaitEventTimeout(&ev, int(left)) : SDL_PollEvent(&ev)) {
                loop.handle(ev);
                if (loop.leaving()) break;
                continue;
            }
            if (left <= 0) break;
        }
        if (loop.leaving()) break;
    }
    return status;
}

#endif

}  // namespace plat
