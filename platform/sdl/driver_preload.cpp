#include "platform/sdl/driver_preload.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

#include "platform/startup_probe.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace plat {

std::vector<std::string> graphicsDriverFiles() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::vector<std::string> files{"libGL.so.1", "libGLX_mesa.so.0"};
    std::string dir;
    if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"); path && *path) {
        std::string_view p(path);
        dir = std::string(p.substr(0, p.find(':')));
    } else {
        // Where the distribution keeps them: the multiarch folder, then the older layouts.
        for (const char* d : {ROMP_MULTIARCH_LIB_DIR "/dri", "/usr/lib64/dri", "/usr/lib/dri"})
            if (access(d, R_OK) == 0) {
                dir = d;
                break;
            }
    }
    // Every Mesa build has the software driver; its hardware drivers are the same file under
    // other names, so this one file serves whichever the session picks.
    const char* name = std::getenv("MESA_LOADER_DRIVER_OVERRIDE");
    std::string driver = std::string(name && *name ? name : "swrast") + "_dri.so";
    if (!dir.empty() && driver.find('/') == std::string::npos) files.push_back(dir + "/" + driver);
    return files;
#else
    return {};
#endif
}

GraphicsDriverPreload::GraphicsDriverPreload(std::function<void()> then) {
    // SDL loads its D-Bus library when its first subsystem starts. That happens here, before
    // the thread below holds the dynamic loader's lock for the driver's whole loading, so that
    // the window's opening does not wait for it.
    sdlEvents_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    thread_ = std::thread([files = graphicsDriverFiles(), then = std::move(then)] {
#if defined(__linux__) && !defined(__ANDROID__)
        // Handles are kept open on purpose: the renderer's own opening then finds them loaded.
        for (const std::string& f : files) dlopen(f.c_str(), RTLD_NOW | RTLD_LOCAL);
        startup::mark("graphics driver loaded");
#else
        (void)files;
#endif
        if (then) then();
    });
}

void GraphicsDriverPreload::wait() {
    if (thread_.joinable()) thread_.join();
}

GraphicsDriverPreload::~GraphicsDriverPreload() {
    wait();
    if (sdlEvents_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace plat
