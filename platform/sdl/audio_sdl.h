// The application's audio backend: SDL_mixer opens the device, SoundMix mixes, libmpg123 decodes.
#pragma once
#include <SDL_audio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/sound_mix.h"

namespace plat {
struct MixerApi;
}

namespace plat {

// Sample layout the decoder produces: interleaved frames in an SDL audio format.
struct PcmFormat {
    int rate = 44100;
    SDL_AudioFormat format = AUDIO_S16SYS;
    int channels = 2;
};

// Decodes a whole MP3 file into `out` in the given layout. Returns false, with `out`
// empty, when the file is missing or holds no decodable audio. Safe on any thread.
bool decodeMp3(const std::string& file, const PcmFormat& format, std::vector<std::uint8_t>& out);

// Only one instance may exist at a time: SDL_mixer's device is process-wide.
class SdlMixerAudio : public Audio {
public:
    enum class Device { OpenNow, Later };
    // `root` is the directory of the application's files, ending in '/'. With Device::Later
    // sounds can be decoded before the device opens (openDevice), e.g. while a window opens;
    // they play once it is open.
    explicit SdlMixerAudio(std::string root, Device device = Device::OpenNow);
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    // Opens the output device once; false when it cannot be opened. Not while openAll runs.
    bool openDevice();
    std::vector<SoundId> openAll(const std::vector<std::string>& paths) override;
    int play(SoundId id, int loops = 0) override;
    void stopAll() override;
    void setGain(SoundId id, float gain) override;

    // False when the audio device could not be opened: every call is then silent.
    bool isOpen() const { return open_; }
    // Number of channels currently sounding, and channels allocated.
    int playingCount() const;
    int channelCount() const { return mix_.voices(); }
    // Frames of the mix the device has taken so far: the output's own clock.
    std::uint64_t framesPlayed() const { return mix_.framesRendered(); }
    // Decoder threads for openAll; 0 restores the default.
    void setDecodeThreads(unsigned n) { threads_ = n; }
    static unsigned defaultDecodeThreads();
    const PcmFormat& format() const { return format_; }

private:
    // SDL_mixer's music hook, on the audio thread: the whole output is the mix.
    static void fill(void* self, Uint8* stream, int len);

    std::string root_;
    bool sdlStarted_ = false;
    bool triedDevice_ = false;
    bool open_ = false;
    // Fixed: the device is opened allowing no changes, and SDL converts for the hardware. Mono:
    // the toy's sounds are, and they take half the memory of stereo.
    PcmFormat format_{44100, AUDIO_S16SYS, 1};
    // SDL_mixer's functions, set when the device is open.
    const MixerApi* mixer_ = nullptr;
    unsigned threads_ = 0;
    // One per sound id, read by mix_, which does not own them: declared first, released last.
    std::vector<std::vector<std::uint8_t>> samples_;
    SoundMix mix_{format_.rate};
};

}  // namespace plat
