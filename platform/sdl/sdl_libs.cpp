#include "platform/sdl/sdl_libs.h"

#include <dlfcn.h>

namespace plat {

namespace {

// Kept out of the global scope, so that later libraries never search it.
template <class Api>
Api load(const char* file, void (*lookup)(void*, Api&)) {
    Api a;
    void* lib = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        SDL_Log("cannot load %s: %s", file, dlerror());
        return a;
    }
    a.ok = true;
    lookup(lib, a);
    return a;
}

#define ROMP_LOOKUP(name)                                            \
    a.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)); \
    a.ok = a.ok && a.name;

}  // namespace

const MixerApi& mixerApi() {
    static const MixerApi api = load<MixerApi>(
        "libSDL2_mixer-2.0.so.0", [](void* lib, MixerApi& a) { ROMP_MIXER_FUNCTIONS(ROMP_LOOKUP) });
    return api;
}

const ImageApi& imageApi() {
    static const ImageApi api = load<ImageApi>(
        "libSDL2_image-2.0.so.0", [](void* lib, ImageApi& a) { ROMP_IMAGE_FUNCTIONS(ROMP_LOOKUP) });
    return api;
}

#undef ROMP_LOOKUP

bool savePng(SDL_Surface* surface, const std::string& file) {
    const ImageApi& img = imageApi();
    return img.ok && surface && img.IMG_SavePNG(surface, file.c_str()) == 0;
}

}  // namespace plat
