// The yardstick for start-up: a bare SDL window with the same renderer set-up as the app,
// cleared and presented once. Prints the time from process start to that present.
// For memory, `--size WxH` opens it at that size and `--seconds S` keeps presenting frames
// for that long (tools/memory_bench).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    int width = 1024, height = 768;
    double seconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0)
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: cannot open a video display: %s\n", SDL_GetError());
        return 3;
    }
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(r, 0x8F, 0xD3, 0xF4, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    // Same clock as the app's probe: the harness's launch mark, in wall-clock nanoseconds.
    if (const char* mark = std::getenv("ROMP_LAUNCH_NS")) {
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        long long now = t.tv_sec * 1'000'000'000LL + t.tv_nsec;
        std::fprintf(stderr, "bare first frame: %.1f ms\n", double(now - std::atoll(mark)) / 1e6);
    }
    for (Uint32 end = SDL_GetTicks() + Uint32(seconds * 1000); SDL_GetTicks() < end;) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
        }
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        SDL_Delay(33);
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
