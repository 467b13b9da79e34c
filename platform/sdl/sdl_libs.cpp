#include "platform/sdl/sdl_libs.h"

#include "platform/dynlib.h"

namespace plat {

#define ROMP_LOOKUP(name) a.ok = lib.bind(a.name, #name) && a.ok;

const MixerApi& mixerApi() {
    static const MixerApi api = [] {
        MixerApi a;
        const RuntimeLibrary lib("libSDL2_mixer-2.0.so.0");
        a.ok = lib.loaded();
        ROMP_MIXER_FUNCTIONS(ROMP_LOOKUP)
        if (!a.ok) SDL_Log("cannot load SDL_mixer: sound stays silent");
        return a;
    }();
    return api;
}

const ImageApi& imageApi() {
    static const ImageApi api = [] {
        ImageApi a;
        const RuntimeLibrary lib("libSDL2_image-2.0.so.0");
        a.ok = lib.loaded();
        ROMP_IMAGE_FUNCTIONS(ROMP_LOOKUP)
        if (!a.ok) SDL_Log("cannot load SDL_image: no PNG files are written");
        return a;
    }();
    return api;
}

#undef ROMP_LOOKUP

bool savePng(SDL_Surface* surface, const std::string& file) {
    const ImageApi& img = imageApi();
    return img.ok && surface && img.IMG_SavePNG(surface, file.c_str()) == 0;
}

}  // namespace plat
