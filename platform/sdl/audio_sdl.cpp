#include "platform/sdl/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace plat {

namespace {

constexpr int kStartChannels = 64;
// Growth stops here so that a runaway caller cannot allocate without bound.
constexpr int kMaxChannels = 1024;

bool mpg123Ready() {
    // Older libmpg123 versions need one global init before any handle is made.
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

struct HandleCloser {
    mpg123_handle* h;
    ~HandleCloser() {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

// Interleaved signed 16-bit stereo at the file's own rate.
bool decodeNative(const std::string& file, std::vector<std::uint8_t>& pcm, long& rate) {
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return false;
    HandleCloser closer{mh};
    // ADD_FLAGS keeps the default gapless decoding, which trims the encoder's padding.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Every standard rate is accepted as is, so mpg123 never needs its resampler.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    std::size_t nRates = 0;
    mpg123_rates(&rates, &nRates);
    for (std::size_t i = 0; i < nRates; ++i) mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);

    if (mpg123_open(mh, file.c_str()) != MPG123_OK) return false;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) return false;
    if (channels != 2 || encoding != MPG123_ENC_SIGNED_16) return false;

    constexpr std::size_t kFrame = 4;
    // With the encoder's info frame the length is exact, so one allocation usually suffices.
    off_t frames = mpg123_length(mh);
    pcm.clear();
    pcm.resize(frames > 0 ? static_cast<std::size_t>(frames) * kFrame : std::size_t{1} << 16);
    std::size_t used = 0;
    for (;;) {
        if (used == pcm.size()) pcm.resize(pcm.size() * 2);
        std::size_t done = 0;
        int r = mpg123_read(mh, pcm.data() + used, pcm.size() - used, &done);
        used += done;
        if (r == MPG123_OK) continue;
        if (r == MPG123_NEW_FORMAT) {
            long r2 = 0;
            int c2 = 0, e2 = 0;
            mpg123_getformat(mh, &r2, &c2, &e2);
            if (r2 != rate || c2 != channels || e2 != encoding) break;  // keep what came before
            continue;
        }
        break;  // MPG123_DONE, or damage after which nothing more can be read
    }
    used -= used % kFrame;
    pcm.resize(used);
    if (pcm.capacity() > used + used / 4) pcm.shrink_to_fit();  // only when the guess was far off
    return used > 0;
}

}  // namespace

bool decodeMp3(const std::string& file, const PcmFormat& format, std::vector<std::uint8_t>& out) {
    out.clear();
    if (!mpg123Ready()) return false;
    long rate = 0;
    std::vector<std::uint8_t> pcm;
    if (!decodeNative(file, pcm, rate)) return false;
    if (rate == format.rate && format.channels == 2 && format.format == AUDIO_S16SYS) {
        out = std::move(pcm);
        return true;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 2, static_cast<int>(rate), format.format,
                          static_cast<Uint8>(format.channels), format.rate) < 0)
        return false;
    cvt.len = static_cast<int>(pcm.size());
    pcm.resize(pcm.size() * static_cast<std::size_t>(cvt.len_mult));
    cvt.buf = pcm.data();
    if (SDL_ConvertAudio(&cvt) != 0) return false;
    pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
    pcm.shrink_to_fit();
    out = std::move(pcm);
    return !out.empty();
}

SdlMixerAudio::SdlMixerAudio(std::string root) : root_(std::move(root)) {
    if (!root_.empty() && root_.back() != '/') root_ += '/';
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    sdlStarted_ = true;
    // No allowed changes: SDL converts to whatever the device takes, so samples are
    // decoded once in this fixed layout.
    if (Mix_OpenAudioDevice(44100, MIX_DEFAULT_FORMAT, 2, 1024, nullptr, 0) != 0) return;
    int freq = 0, channels = 0;
    Uint16 fmt = 0;
    if (Mix_QuerySpec(&freq, &fmt, &channels) == 0) {
        Mix_CloseAudio();
        return;
    }
    format_ = PcmFormat{freq, fmt, channels};
    channels_ = Mix_AllocateChannels(kStartChannels);
    open_ = true;
}

SdlMixerAudio::~SdlMixerAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (Mix_Chunk* c : chunks_)
            if (c) Mix_FreeChunk(c);
        Mix_CloseAudio();
    }
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // samples_ is released after this body, once the mixer can no longer read it.
}

unsigned SdlMixerAudio::defaultDecodeThreads() {
    unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(hw, 1u, 12u);
}

std::vector<SoundId> SdlMixerAudio::openAll(const std::vector<std::string>& paths) {
    std::vector<SoundId> ids(paths.size(), -1);
    if (!open_ || paths.empty()) return ids;
    mpg123Ready();  // before any worker starts

    std::vector<std::vector<std::uint8_t>> decoded(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();)
            decodeMp3(root_ + paths[i], format_, decoded[i]);
    };
    unsigned n = threads_ ? threads_ : defaultDecodeThreads();
    n = static_cast<unsigned>(std::min<std::size_t>(n, paths.size()));
    if (n <= 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(n - 1);
        for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
    }

    // The mixer's bookkeeping stays on the calling thread.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto& pcm = decoded[i];
        if (pcm.empty() || pcm.size() > 0xFFFFFFFFu) continue;
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(pcm.data(), static_cast<Uint32>(pcm.size()));
        if (!chunk) continue;
        ids[i] = static_cast<SoundId>(chunks_.size());
        chunks_.push_back(chunk);
        samples_.push_back(std::move(pcm));  // moving a vector keeps its buffer in place
    }
    return ids;
}

int SdlMixerAudio::play(SoundId id, int loops) {
    if (!open_ || id < 0 || static_cast<std::size_t>(id) >= chunks_.size()) return -1;
    int ch = Mix_PlayChannel(-1, chunks_[id], loops);
    // Every channel busy: add more, so that a burst of plays never cuts one short.
    while (ch < 0 && channels_ < kMaxChannels && Mix_Playing(-1) >= channels_) {
        int grown = Mix_AllocateChannels(std::min(channels_ * 2, kMaxChannels));
        if (grown <= channels_) break;
        channels_ = grown;
        ch = Mix_PlayChannel(-1, chunks_[id], loops);
    }
    return ch;
}

void SdlMixerAudio::stopAll() {
    if (open_) Mix_HaltChannel(-1);
}

int SdlMixerAudio::playingCount() const { return open_ ? Mix_Playing(-1) : 0; }

}  // namespace plat
