// The application's audio backend: SDL_mixer opens the device, SoundMix mixes, libmpg123 decodes.
// Each sound's MP3 bytes are read at start-up and decoded when the sound is first played, into a
// cache of decoded samples with a byte budget: the least recently played sounds that no voice is
// playing make room for the others, and are decoded again when played again.
// A first play decodes on the calling thread as long as the sound is short enough for a frame's
// budget; a longer one is decoded on the platform's job queue and starts when it is ready.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/jobs.h"
#include "platform/sdl/mp3_decode.h"
#include "platform/sound_mix.h"

namespace plat {
struct MixerApi;
}  // namespace plat

namespace plat {

// Only one instance may exist at a time: SDL_mixer's device is process-wide. openAll, play,
// stopAll and setGain come from one thread at a time (the toy's); the device's thread only mixes.
class SdlMixerAudio : public Audio {
public:
    // Decoded samples kept for replays, in bytes (mono 16-bit at 44.1 kHz: 88 kB a second; the
    // whole bank is 21.5 MB). Every sound a scene played in an hour of random touches comes to
    // 3.0 to 4.4 MB; with 3 MB, about one play in ten decodes (0.03 to 0.7 ms each).
    static constexpr std::size_t kDefaultCacheBytes = std::size_t{3} << 20;

    enum class Device { OpenNow, Later };
    // `root` is the directory of the application's files, ending in '/'. With Device::Later
    // the files can be read before the device opens (openDevice), e.g. while a window opens;
    // they play once it is open.
    explicit SdlMixerAudio(std::string root, Device device = Device::OpenNow, Jobs& jobs = Jobs::shared());
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    // Opens the output device once; false when it cannot be opened. Not while openAll runs.
    bool openDevice();
    // Reads every file and checks that it starts like an MP3 the decoder takes; decoding waits
    // for the sound's first play. A file that decodes to nothing then stays silent.
    std::vector<SoundId> openAll(const std::vector<std::string>& paths) override;
    // Decodes the sound first if it is not in the cache: on this thread, before it returns, up
    // to kFrameDecodeSeconds of it (the play starts with the device's next buffer). A sound
    // longer than that is decoded in the background and its play starts when that is
    // done: -1 is returned then, as no channel plays it yet.
    int play(SoundId id, int loops = 0) override;
    void stopAll() override;
    void setGain(SoundId id, float alone, float answer) override;

    // False when the audio device could not be opened: every call is then silent.
    bool isOpen() const { return open_; }
    // Number of channels currently sounding, and channels allocated.
    int playingCount() const;
    int channelCount() const { return mix_.voices(); }
    // Frames of the mix the device has taken so far: the output's own clock.
    std::uint64_t framesPlayed() const { return mix_.framesRendered(); }
    // How many at once read and check the files in openAll (this thread and jobs of the
    // queue); 0 restores the default.
    void setDecodeThreads(unsigned n) { threads_ = n; }
    static unsigned defaultDecodeThreads();
    const PcmFormat& format() const { return format_; }
    // Frames the device takes at each fill.
    static constexpr int kDeviceBufferFrames = 1024;
    // Seconds of sound a play decodes on the calling thread: 6 ms at the most costly rate
    // (320 kbit/s stereo at 48 kHz), within a frame's budget. Every sound of the toy but the
    // title's music (14.5 s) is shorter (at most 2.8 s, about 1 ms); a longer one is decoded in
    // the background.
    static constexpr double kFrameDecodeSeconds = 4;
    // Waits until no sound is being decoded in the background, or `limit` has passed.
    bool waitBackgroundDecodes(std::chrono::milliseconds limit);

    // Budget of the decoded samples' cache, in bytes; it is held from the next decode on.
    // Sounds that are playing are never evicted, so the cache can be over it while they play.
    void setCacheBudget(std::size_t bytes) { budget_ = bytes; }
    // Bytes of decoded samples held now, and how many sounds have been decoded so far (a sound
    // evicted and played again counts again).
    std::size_t cachedBytes() const;
    std::size_t decodes() const;
    // Whether a sound's decoded samples are in the cache.
    bool isDecoded(SoundId id) const;

private:
    struct Sound {
        std::string mp3;                // the file's bytes, kept for the life of the backend
        std::vector<std::uint8_t> pcm;  // decoded samples, empty while not in the cache
        std::uint64_t lastPlay = 0;     // playClock_ at the sound's latest play
        bool undecodable = false;       // decoded once to nothing: stays silent, not tried again
        bool background = false;        // queued for, or in, the background decode
        std::vector<int> waiting;       // loops of the plays asked for while it is
    };
    // SDL_mixer's music hook, on the audio thread: the whole output is the mix.
    static void fill(void* self, Uint8* stream, int len);
    // Decodes on this thread; false with `s.background` set when the sound is too long for it.
    bool decode(SoundId id);
    // Attaches freshly decoded samples to the mix and counts them (under lock_).
    void attach(SoundId id);
    // The background's job: decodes a sound whole and starts the plays that wait for it.
    void decodeWhole(SoundId id);
    // Counts a background decode out (under lock_).
    void backgroundEnded();
    // Evicts the least recently played sounds that no voice plays, but `keep`, until the cache
    // is within its budget or nothing more can go.
    void trim(SoundId keep);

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
    // One per sound id; mix_ reads their samples without owning them. The device is closed in
    // the destructor's body, before either is released.
    std::vector<Sound> sounds_;
    // The decoder of first plays, made on the first one and reused.
    std::unique_ptr<Mp3Decoder> decoder_;
    // Guards sounds_' samples and flags and the cache's figures between the toy's thread and
    // the background decodes, which run without it and take it only to attach what they made.
    mutable std::mutex lock_;
    Jobs& jobs_;
    std::condition_variable backgroundCv_;
    int backgroundDecodes_ = 0;  // queued or running
    std::atomic<bool> stopping_{false};
    std::size_t budget_ = kDefaultCacheBytes;
    std::size_t cachedBytes_ = 0;
    std::size_t decodes_ = 0;
    std::uint64_t playClock_ = 0;
    SoundMix mix_{format_.rate};
};

}  // namespace plat
