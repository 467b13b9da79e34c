// The yardstick for start-up: a bare SDL window with the same renderer set-up as the app,
// cleared and presented once. Prints the time from process start to that present.
// For memory, `--size WxH` opens it at that size and `--seconds S` keeps presenting frames
// for that long (tools/memory_bench). With `--layers N` each of those frames also blends N
// textures as large as the window over it, and the frame times are printed: the floor of a
// frame that fills the window N times on this machine (the toy's frames cover it 2 to 3 times).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <vector>

int main(int argc, char** argv) {
    int width = 1024, height = 768;
    double seconds = 0;
    int layers = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0)
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--layers") == 0)
            layers = std::atoi(argv[i + 1]);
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
    // A translucent picture as large as the window's pixels, blended as the toy's are.
    SDL_Texture* layer = nullptr;
    if (layers > 0) {
        int ow = width, oh = height;
        SDL_GetRendererOutputSize(r, &ow, &oh);
        std::vector<Uint32> px(size_t(ow) * size_t(oh));
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) px[size_t(y) * ow + x] = (Uint32(128 + (x + y) % 128) << 24) | Uint32(x * 255 / ow) << 16 | 0x80A0;
        layer = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, ow, oh);
        if (layer) SDL_UpdateTexture(layer, nullptr, px.data(), ow * 4), SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
    }
    std::vector<double> frames;
    for (Uint32 end = SDL_GetTicks() + Uint32(seconds * 1000); SDL_GetTicks() < end;) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
        }
        const Uint64 t0 = SDL_GetPerformanceCounter();
        SDL_RenderClear(r);
        for (int i = 0; i < layers && layer; ++i) SDL_RenderCopy(r, layer, nullptr, nullptr);
        SDL_RenderPresent(r);
        frames.push_back(double(SDL_GetPerformanceCounter() - t0) * 1000.0 / double(SDL_GetPerformanceFrequency()));
        SDL_Delay(33);
    }
    if (layers > 0 && frames.size() > 2) {
        frames.erase(frames.begin());  // the first frame uploads the texture
        std::sort(frames.begin(), frames.end());
        std::printf("bare window %dx%d, %d layers: frame median %.1f ms, longest %.1f ms over %zu frames\n", width, height,
                    layers, frames[frames.size() / 2], frames.back(), frames.size());
    }
    if (layer) SDL_DestroyTexture(layer);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
