#include "platform/sdl/audio_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

#include "platform/files.h"
#include "platform/sdl/sdl_libs.h"

namespace plat {

SdlMixerAudio::SdlMixerAudio(std::string root, Device device, Jobs& jobs) : root_(std::move(root)), jobs_(jobs) {
    if (!root_.empty() && root_.back() != '/') root_ += '/';
    if (device == Device::OpenNow) openDevice();
}

bool SdlMixerAudio::openDevice() {
    if (triedDevice_) return open_;
    triedDevice_ = true;
    const MixerApi& mix = mixerApi();
    if (!mix.ok) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdlStarted_ = true;
    // No allowed changes: SDL converts to whatever the device takes, so samples are
    // decoded once in this fixed layout.
    if (mix.Mix_OpenAudioDevice(format_.rate, format_.format, format_.channels, kDeviceBufferFrames, nullptr, 0) != 0)
        return false;
    int freq = 0, channels = 0;
    Uint16 fmt = 0;
    if (mix.Mix_QuerySpec(&freq, &fmt, &channels) == 0 || freq != format_.rate || fmt != format_.format ||
        channels != format_.channels) {
        mix.Mix_CloseAudio();
        return false;
    }
    // SDL_mixer's channels stay unused: its music hook is the whole mix, SoundMix's.
    mix.Mix_AllocateChannels(0);
    mix.Mix_HookMusic(&SdlMixerAudio::fill, this);
    mixer_ = &mix;
    open_ = true;
    return true;
}

void SdlMixerAudio::fill(void* self, Uint8* stream, int len) {
    // The device's layout is fixed to format_: mono signed 16-bit.
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    static_cast<SdlMixerAudio*>(self)->mix_.render(out, static_cast<std::size_t>(len) / sizeof(std::int16_t));
}

SdlMixerAudio::~SdlMixerAudio() {
    // The background decode stops at its next buffer; it plays nothing once stopping.
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    // Its jobs hold this backend: the ones running are finished first.
    jobs_.cancel(this, true);
    if (open_) {
        mixer_->Mix_HookMusic(nullptr, nullptr);
        mixer_->Mix_CloseAudio();
    }
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // mix_ and the samples are released after this body, once the device can no longer read them.
}

unsigned SdlMixerAudio::defaultDecodeThreads() {
    return unsigned(std::clamp(Jobs::usableCores(), 1, 12));
}

std::vector<SoundId> SdlMixerAudio::openAll(const std::vector<std::string>& paths) {
    std::vector<SoundId> ids(paths.size(), -1);
    // A device that failed to open stays silent: nothing to read for.
    if ((triedDevice_ && !open_) || paths.empty()) return ids;
    std::vector<std::string> bytes(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        Mp3Decoder dec(decoderChannels(format_));
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            // Nothing may leave a worker thread (the process would end): a sound that cannot
            // be read, for memory or any other reason, is silent and the others play.
            try {
                if (!readDataFile(root_ + paths[i], kSoundFileLimit, bytes[i]) || !dec.probe(bytes[i]))
                    bytes[i] = {};
            } catch (...) {
                bytes[i] = {};
            }
        }
    };
    const unsigned n = static_cast<unsigned>(std::min<std::size_t>(threads_ ? threads_ : defaultDecodeThreads(), paths.size()));
    // This thread and the workers free meanwhile read them, each part until none is left.
    jobs_.parallel(int(n), [&](int) { work(); });

    // With the device still to open, its library loads now, on this thread, instead of on the
    // one that opens the device (often busy with a window).
    if (!open_) mixerApi();

    // The mix's bookkeeping stays on the calling thread. Its ids are the indexes of sounds_.
    std::lock_guard lock(lock_);
    sounds_.reserve(sounds_.size() + paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (bytes[i].empty()) continue;
        ids[i] = mix_.addSound(nullptr, 0);
        sounds_.emplace_back().mp3 = std::move(bytes[i]);
    }
    return ids;
}

bool SdlMixerAudio::isDecoded(SoundId id) const {
    std::lock_guard lock(lock_);
    return id >= 0 && static_cast<std::size_t>(id) < sounds_.size() && !sounds_[id].pcm.empty();
}

std::size_t SdlMixerAudio::cachedBytes() const {
    std::lock_guard lock(lock_);
    return cachedBytes_;
}

std::size_t SdlMixerAudio::decodes() const {
    std::lock_guard lock(lock_);
    return decodes_;
}

bool SdlMixerAudio::decode(SoundId id) {
    Sound& s = sounds_[id];
    if (s.undecodable || s.background) return false;
    // A failure to allocate is not the file's fault: the next play tries again.
    try {
        if (!decoder_) decoder_ = std::make_unique<Mp3Decoder>(decoderChannels(format_));
        bool whole = false;
        if (!decodeWith(*decoder_, s.mp3, format_, s.pcm, kFrameDecodeSeconds, whole)) {
            s.pcm = {};
            s.undecodable = true;
            return false;
        }
        if (!whole) {
            // Too long to decode within a frame: decoded again, whole, off this thread.
            s.pcm = {};
            s.background = true;
            ++backgroundDecodes_;
            // A play waits for it. What it holds at most: the longest sound kept.
            const std::size_t bytes = std::size_t(kMaxSoundSeconds * format_.rate) * format_.channels * sizeof(std::int16_t);
            jobs_.post(Job{this, Job::Priority::Announced, bytes, [this, id] { decodeWhole(id); }, [this, id] {
                               std::lock_guard lock(lock_);
                               sounds_[id].background = false;
                               sounds_[id].waiting.clear();
                               backgroundEnded();
                           }});
            return false;
        }
    } catch (const std::exception&) {
        s.pcm = {};
        s.background = false;
        return false;
    }
    attach(id);
    return true;
}

void SdlMixerAudio::attach(SoundId id) {
    Sound& s = sounds_[id];
    // No voice plays a sound without samples, so attaching cannot be refused. The decoder's buffer
    // comes from operator new, aligned for 16-bit samples.
    mix_.setSamples(id, reinterpret_cast<const std::int16_t*>(s.pcm.data()), s.pcm.size() / sizeof(std::int16_t));
    cachedBytes_ += s.pcm.capacity();
    ++decodes_;
}

void SdlMixerAudio::backgroundEnded() {
    --backgroundDecodes_;
    backgroundCv_.notify_all();
}

void SdlMixerAudio::decodeWhole(SoundId id) {
    std::unique_lock lock(lock_);
    if (stopping_) {
        backgroundEnded();
        return;
    }
    // A copy: the bank's vector may grow meanwhile. Only this job writes the sound's samples
    // while it is queued.
    const std::string mp3 = sounds_[id].mp3;
    lock.unlock();
    std::vector<std::uint8_t> pcm;
    bool whole = false, ok = false;
    // A sound there is no memory for stays silent.
    try {
        Mp3Decoder dec(decoderChannels(format_));
        ok = decodeWith(dec, mp3, format_, pcm, kMaxSoundSeconds, whole, &stopping_);
    } catch (const std::exception&) {
        pcm = {};
    }
    lock.lock();
    backgroundEnded();
    if (stopping_) return;
    Sound& s = sounds_[id];
    s.background = false;
    std::vector<int> waiting = std::move(s.waiting);
    s.waiting.clear();
    if (!ok) {
        s.undecodable = true;
        return;
    }
    s.pcm = std::move(pcm);
    attach(id);
    for (int loops : waiting) {
        s.lastPlay = ++playClock_;
        mix_.play(id, loops);
    }
    trim(id);
}

bool SdlMixerAudio::waitBackgroundDecodes(std::chrono::milliseconds limit) {
    std::unique_lock lock(lock_);
    return backgroundCv_.wait_for(lock, limit, [this] { return backgroundDecodes_ == 0; });
}

void SdlMixerAudio::trim(SoundId keep) {
    // Oldest first, by a look over the bank per eviction: this runs only after a decode took the
    // cache over its budget. Every decoded sound has been played, and each play has its own
    // clock value, so `after` steps past a sound that a voice keeps.
    std::uint64_t after = 0;
    while (cachedBytes_ > budget_) {
        SoundId oldest = -1;
        for (std::size_t i = 0; i < sounds_.size(); ++i) {
            const Sound& s = sounds_[i];
            if (static_cast<SoundId>(i) == keep || s.pcm.empty() || s.lastPlay <= after) continue;
            if (oldest < 0 || s.lastPlay < sounds_[oldest].lastPlay) oldest = static_cast<SoundId>(i);
        }
        if (oldest < 0) return;
        Sound& s = sounds_[oldest];
        after = s.lastPlay;
        if (!mix_.setSamples(oldest, nullptr, 0)) continue;  // a voice plays it
        cachedBytes_ -= s.pcm.capacity();
        std::vector<std::uint8_t>().swap(s.pcm);
    }
}

int SdlMixerAudio::play(SoundId id, int loops) {
    if (!open_ || id < 0 || static_cast<std::size_t>(id) >= sounds_.size()) return -1;
    std::lock_guard lock(lock_);
    Sound& s = sounds_[id];
    const bool decoded = s.pcm.empty() && decode(id);
    if (s.background) {
        // Started with the others once its samples are there.
        if (s.waiting.size() < std::size_t(SoundMix::kMaxVoices)) s.waiting.push_back(loops);
        return -1;
    }
    if (s.pcm.empty()) return -1;
    s.lastPlay = ++playClock_;
    const int channel = mix_.play(id, loops, AnswerScope::active());
    if (decoded) trim(id);
    return channel;
}

void SdlMixerAudio::stopAll() {
    std::lock_guard lock(lock_);
    // Plays still waiting for their samples are stopped too.
    for (Sound& s : sounds_) s.waiting.clear();
    mix_.stopAll();
}

void SdlMixerAudio::setGain(SoundId id, float alone, float answer) { mix_.setGain(id, alone, answer); }

int SdlMixerAudio::playingCount() const { return open_ ? mix_.playing() : 0; }

}  // namespace plat
