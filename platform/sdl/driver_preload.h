// Loads the system's OpenGL driver libraries on a thread of their own, beside the window's
// opening. Relocating the driver (tens of milliseconds for a Mesa driver with its LLVM) is the
// largest single cost of a window's first frame; done here, the renderer finds it loaded.
#pragma once
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace plat {

// The libraries to load, in order: the GL dispatch library, its Mesa vendor library, and the
// Mesa driver file from LIBGL_DRIVERS_PATH (its first folder) or the system's driver folder.
// Empty where there is no such driver stack (not Linux).
std::vector<std::string> graphicsDriverFiles();

// Starts loading them when made, waits for the loading when destroyed. Files that are missing
// are skipped; the libraries stay loaded for the renderer, which opens them again. `then`, when
// given, runs on the same thread once they are loaded: other libraries loaded meanwhile would
// hold the dynamic loader's lock while the window waits for the driver.
class GraphicsDriverPreload {
public:
    explicit GraphicsDriverPreload(std::function<void()> then = {});
    ~GraphicsDriverPreload();
    GraphicsDriverPreload(const GraphicsDriverPreload&) = delete;
    GraphicsDriverPreload& operator=(const GraphicsDriverPreload&) = delete;
    void wait();

private:
    bool sdlEvents_ = false;
    std::thread thread_;
};

}  // namespace plat
