#include "platform/sound_mix.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {
// Per-sample step of a one-pole glide with the given time constant.
float glide(double seconds, int rate) { return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate))); }
}  // namespace

SoundMix::SoundMix(int rate)
    : voices_(kStartVoices),
      release_(glide(kReleaseSeconds, rate)),
      frontFrames_(static_cast<std::uint64_t>(kFrontSeconds * rate)),
      duckAttack_(glide(kDuckAttackSeconds, rate)),
      duckRelease_(glide(kDuckReleaseSeconds, rate)) {
    std::fill(std::begin(envs_), std::end(envs_), 1.0f);
}

int SoundMix::addSound(const std::int16_t* samples, std::size_t frames) {
    std::lock_guard<std::mutex> g(lock_);
    sounds_.push_back({samples, samples ? frames : 0, 1.0f, 1.0f, 0});
    return static_cast<int>(sounds_.size()) - 1;
}

bool SoundMix::setSamples(int sound, const std::int16_t* samples, std::size_t frames) {
    std::lock_guard<std::mutex> g(lock_);
    if (sound < 0 || static_cast<std::size_t>(sound) >= sounds_.size() || sounds_[sound].voices > 0)
        return false;
    sounds_[sound].samples = samples;
    sounds_[sound].frames = samples ? frames : 0;
    return true;
}

void SoundMix::setGain(int sound, float alone, float answer) {
    std::lock_guard<std::mutex> g(lock_);
    if (sound < 0 || static_cast<std::size_t>(sound) >= sounds_.size()) return;
    sounds_[sound].gain = std::max(alone, 0.0f);
    sounds_[sound].answerGain = std::max(answer, 0.0f);
}

int SoundMix::play(int sound, int loops, bool answer) {
    std::lock_guard<std::mutex> g(lock_);
    if (sound < 0 || static_cast<std::size_t>(sound) >= sounds_.size() || sounds_[sound].frames == 0) return -1;
    auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sound < 0; });
    if (free == voices_.end()) {
        // Every voice busy: add more, so that a burst of plays never cuts one short.
        if (voices_.size() >= static_cast<std::size_t>(kMaxVoices)) return -1;
        const std::size_t used = voices_.size();
        voices_.resize(std::min<std::size_t>(used * 2, kMaxVoices));
        free = voices_.begin() + static_cast<std::ptrdiff_t>(used);
    }
    *free = Voice{sound, 0, std::max(loops, 0), answer ? sounds_[sound].answerGain : sounds_[sound].gain, answer,
                  rendered_};
    ++sounds_[sound].voices;
    ++playing_;
    return static_cast<int>(free - voices_.begin());
}

void SoundMix::stopAll() {
    std::lock_guard<std::mutex> g(lock_);
    for (Voice& v : voices_) v.sound = -1;
    for (Sound& s : sounds_) s.voices = 0;
    playing_ = 0;
}

void SoundMix::endVoice(Voice& v) {
    --sounds_[v.sound].voices;
    v.sound = -1;
    --playing_;
}

int SoundMix::playing() const {
    std::lock_guard<std::mutex> g(lock_);
    return playing_;
}

int SoundMix::voices() const {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(voices_.size());
}

std::uint64_t SoundMix::framesRendered() const {
    std::lock_guard<std::mutex> g(lock_);
    return rendered_;
}

float SoundMix::duckGain() const {
    std::lock_guard<std::mutex> g(lock_);
    return duck_;
}

void SoundMix::mixBlock(float* front, float* back, std::size_t n) {
    std::fill(front, front + n, 0.0f);
    std::fill(back, back + n, 0.0f);
    if (playing_ == 0) return;
    for (Voice& v : voices_) {
        if (v.sound < 0) continue;
        const Sound& s = sounds_[v.sound];
        float* acc = inFront(v) ? front : back;
        const float g = v.gain * (kMasterGain / 32768.0f);
        std::size_t i = 0;
        while (i < n) {
            const std::size_t take = std::min(n - i, s.frames - v.pos);
            const std::int16_t* src = s.samples + v.pos;
            for (std::size_t k = 0; k < take; ++k) acc[i + k] += g * src[k];
            i += take;
            v.pos += take;
            if (v.pos < s.frames) continue;
            v.pos = 0;
            if (v.loopsLeft-- > 0) continue;
            endVoice(v);
            break;
        }
    }
}

// Look-ahead limiter: every input asks for a gain of at most kLimit / |x|; the envelope takes the
// smallest ask over the look-ahead at once and recovers slowly, and its moving average over the
// look-ahead is applied to the input delayed by as much, so each sample meets its own ask.
float SoundMix::limited(float x) {
    const int h = head_;
    peaks_[h] = std::fabs(x);
    const float peak = *std::max_element(std::begin(peaks_), std::end(peaks_));
    const float ask = peak > kLimit ? kLimit / peak : 1.0f;
    env_ = ask < env_ ? ask : env_ + (ask - env_) * release_;
    envSum_ += static_cast<double>(env_) - envs_[h];
    envs_[h] = env_;
    delay_[h] = x;
    head_ = (h + 1) % kLookAhead;
    const float y = delay_[head_] * static_cast<float>(envSum_ / kLookAhead);
    // Rounding aside the limiter already holds this; the clamp keeps 16 bits from wrapping.
    return std::clamp(y, -kLimit, kLimit);
}

void SoundMix::render(std::int16_t* out, std::size_t frames) {
    std::lock_guard<std::mutex> g(lock_);
    float front[kBlock], back[kBlock];
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(kBlock, frames - done);
        // Whether an answer is in front is looked at once a block (6 ms at 44.1 kHz).
        bool answering = false;
        for (const Voice& v : voices_) answering = answering || (v.sound >= 0 && inFront(v));
        mixBlock(front, back, n);
        const float target = answering ? kDuckGain : 1.0f;
        const float step = target < duck_ ? duckAttack_ : duckRelease_;
        for (std::size_t i = 0; i < n; ++i) {
            duck_ += (target - duck_) * step;
            out[done + i] = static_cast<std::int16_t>(std::lrint(limited(front[i] + duck_ * back[i]) * 32768.0f));
        }
        done += n;
        rendered_ += n;
        // The running sum is re-added now and then so that float error cannot build up.
        envSum_ = 0;
        for (float e : envs_) envSum_ += e;
    }
}

}  // namespace plat
