// The application's window and its loop: input to the stage, one stage frame per tick of the
// stage's frame rate, drawing and presenting.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/geom.h"
#include "renderer_sdl.h"

namespace plat {

class Runtime;
class Stage;

// Phones and tablets run full screen; desktops in a window of the stage's size.
bool isPhoneOrTablet();

class AppWindow {
public:
    // Starts SDL's video, opens the window titled "Romp" (full screen on phones and tablets,
    // resizable on the desktop) and its accelerated renderer. Null, with `error` set, when
    // there is no video display to open or no accelerated renderer for it. A desktop window
    // of `width` x `height` points when both are given.
    static std::unique_ptr<AppWindow> open(std::string* error, int width = 0, int height = 0);
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    SDL_Window* window() const { return window_; }
    SdlRenderer& drawer() { return *drawer_; }
    // The render driver in use ("opengl", "opengles2", ...).
    const std::string& driver() const { return driver_; }
    void toggleFullscreen();
    // A point in window coordinates (mouse events) as a stage point.
    Point windowToStage(const Stage& stage, double wx, double wy) const;
    // A normalised touch position (finger events) as a stage point.
    Point normalizedToStage(const Stage& stage, double nx, double ny) const;
    // Saves what the renderer has drawn (before presenting) as PNG.
    bool readPixelsToPng(const std::string& file) const;

private:
    AppWindow() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> drawer_;
    std::string driver_;
};

struct AppOptions {
    // Leave after this many presented frames (0: run until asked to leave).
    long frames = 0;
    // With `frames`: save the window's content of the last frame to this PNG.
    std::string shotFile;
    // Called after each present with the number of frames presented so far; false ends the loop.
    std::function<bool(long presented)> onPresent;
    // Set, when given, before each onPresent call: how long the frame just presented took of its
    // time slot, in ms, from when it was due (or began, if earlier) to the end of its present.
    // Over the period, the frame came late; the gap between two presents also holds the wait.
    double* frameMs = nullptr;
    // Polled after every event and frame: true ends the loop (the system's exit flag).
    std::function<bool()> exitRequested;
    // Draws the stage in place of the window's drawer when set (the page's atlases), and is
    // given the time between frames in place of the drawer's uploads.
    std::function<void(const Stage&)> draw;
    std::function<void(std::chrono::steady_clock::time_point until)> idle;
};

// Maps SDL finger ids to the stage's small touch point ids, 1 upwards (0 is the mouse).
class FingerIds {
public:
    int begin(long long finger);
    // The id of a finger that is down, or -1.
    int find(long long finger) const;
    // Frees the finger's id for reuse; returns it, or -1.
    int end(long long finger);
    // Forgets every finger that is down.
    void clear() { ids_.clear(); }

private:
    std::map<long long, int> ids_;
};

// Makes a termination request (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1) always end the process
// promptly, and SIGPIPE harmless. Before the window loop (start-up waits on workers) and after
// it, the process ends at once with status 128 + the signal; in the loop, the request ends the
// loop like closing the window (the process then leaves as usual, removing its temporary
// files), and the process ends at once if it has not left within two seconds. Call before SDL
// starts, which then leaves the signals alone.
void handleTermination();

#ifdef __EMSCRIPTEN__
// In the browser: the time the last stage frame took, from its events to its present (ms).
double lastFrameWorkMs();
#endif

// Runs the window loop until the application leaves; returns the exit status (0, or 1 when
// the requested screenshot could not be saved).
int runApp(Runtime& rt, AppWindow& window, const AppOptions& options = {});

}  // namespace plat
