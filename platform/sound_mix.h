// The toy's own mix of its sounds. SDL_mixer adds its channels with a clamp at full scale, so five
// loud sounds at once crackle; here the voices are summed in float, each with its sound's gain, and
// a master gain and a look-ahead peak limiter bring every sum under full scale before it is 16-bit.
// A play that answers a touch stands in front for its first kFrontSeconds: while one does, every
// other voice is ducked by kDuckGain, so that a child hears what their touch did over what runs
// by itself (sleepers, rain, rides, the train).
// Thread-safe: the audio thread renders while the toy's thread plays and stops. The audio thread
// never allocates nor frees: samples are attached and detached by the toy's thread, and only
// while no voice plays them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace plat {

class SoundMix {
public:
    // -4 dB: two loud sounds meeting pass untouched; more than that are held by the limiter.
    static constexpr float kMasterGain = 0.63f;
    // The limiter holds every peak at -1 dBFS.
    static constexpr float kLimit = 0.89f;
    // Look-ahead of the limiter (1.5 ms at 44.1 kHz): its gain glides down before a peak comes out
    // instead of stepping, and back up over kReleaseSeconds.
    static constexpr int kLookAhead = 64;
    static constexpr double kReleaseSeconds = 0.06;
    // A play that answers a touch is in front for this long; while one is, the others are ducked,
    // gliding down over kDuckAttackSeconds and back up over kDuckReleaseSeconds (time constants).
    static constexpr double kFrontSeconds = 0.6;
    static constexpr float kDuckGain = 0.35f;  // -9 dB
    static constexpr double kDuckAttackSeconds = 0.01;
    static constexpr double kDuckReleaseSeconds = 0.15;
    static constexpr int kStartVoices = 64;
    // Growth stops here so that a runaway caller cannot allocate without bound.
    static constexpr int kMaxVoices = 1024;

    explicit SoundMix(int rate = 44100);
    SoundMix(const SoundMix&) = delete;
    SoundMix& operator=(const SoundMix&) = delete;

    // Mono 16-bit samples the mix reads but does not own: they must stay until replaced, or
    // outlive the mix. No samples (nullptr, 0) make a silent sound to attach them to later.
    // Returns the id.
    int addSound(const std::int16_t* samples, std::size_t frames);
    // Replaces a sound's samples (nullptr, 0 detaches them), only while no voice plays it: false,
    // changing nothing, when one does or the id is unknown. Once it returns true the mix no
    // longer reads the old samples, and they can be freed.
    bool setSamples(int sound, const std::int16_t* samples, std::size_t frames);
    // Levels of a sound as factors of its samples (1 = as recorded), for later plays that run by
    // themselves and for those that answer a touch.
    void setGain(int sound, float alone, float answer);
    // Starts a new play on a free voice, playing it 1 + loops times; the voice, or -1. `answer`:
    // the play answers a touch.
    int play(int sound, int loops, bool answer = false);
    void stopAll();
    int playing() const;
    int voices() const;
    // Frames rendered since the mix was made.
    std::uint64_t framesRendered() const;

    // Fills `out` with the next frames of the mix (the audio thread).
    void render(std::int16_t* out, std::size_t frames);
    // The gain now applied to voices that are not in front (1 when nothing answers a touch).
    float duckGain() const;

private:
    struct Sound {
        const std::int16_t* samples;
        std::size_t frames;
        float gain;        // playing by itself
        float answerGain;  // answering a touch
        int voices;  // playing it now: its samples stay attached while this is above 0
    };
    struct Voice {
        int sound = -1;  // -1: free
        std::size_t pos = 0;
        int loopsLeft = 0;
        float gain = 1;
        bool answer = false;        // started in a touch's dispatch
        std::uint64_t started = 0;  // rendered_ when it was started
    };
    static constexpr std::size_t kBlock = 256;
    bool inFront(const Voice& v) const { return v.answer && rendered_ - v.started < frontFrames_; }
    // Mixes the next n frames: the voices in front into `front`, the others into `back`.
    void mixBlock(float* front, float* back, std::size_t n);
    void endVoice(Voice& v);
    float limited(float x);

    mutable std::mutex lock_;
    std::vector<Sound> sounds_;
    std::vector<Voice> voices_;
    int playing_ = 0;
    std::uint64_t rendered_ = 0;
    // Limiter state, rings over the look-ahead: the delayed input, its peaks, and the gain
    // envelope whose moving average is applied.
    float delay_[kLookAhead] = {};
    float peaks_[kLookAhead] = {};
    float envs_[kLookAhead];
    double envSum_ = kLookAhead;
    float env_ = 1;
    int head_ = 0;
    float release_;
    // Ducking: how long a touch's answer is in front, in frames, and the envelope applied to the rest.
    std::uint64_t frontFrames_;
    float duck_ = 1;
    float duckAttack_, duckRelease_;
};

}  // namespace plat
