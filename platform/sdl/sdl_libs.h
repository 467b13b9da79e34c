// SDL_mixer and SDL_image, loaded at run time instead of linked. Linked, their thirty-odd
// libraries (decoders of every music and image format) would load and relocate before main,
// and every library loaded after them (the GL driver, while the window opens) would search
// their symbols too. Each table loads once, on whichever thread asks first, and never closes.
#pragma once
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <string>

namespace plat {

#define ROMP_MIXER_FUNCTIONS(X) \
    X(Mix_OpenAudioDevice) X(Mix_QuerySpec) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_HookMusic)

#define ROMP_IMAGE_FUNCTIONS(X) X(IMG_SavePNG_RW) X(IMG_LoadPNG_RW)

#define ROMP_POINTER(name) decltype(&::name) name = nullptr;
// Every pointer is set when `ok`; without the library nothing is, and sound stays silent.
struct MixerApi {
    ROMP_MIXER_FUNCTIONS(ROMP_POINTER)
    bool ok = false;
};
struct ImageApi {
    ROMP_IMAGE_FUNCTIONS(ROMP_POINTER)
    bool ok = false;
};
#undef ROMP_POINTER

const MixerApi& mixerApi();
const ImageApi& imageApi();

// Writes a surface as a PNG file; false when it cannot (SDL_image missing, or any part of the
// write failed: a full disk or a device that takes nothing included).
bool savePng(SDL_Surface* surface, const std::string& file);

}  // namespace plat
