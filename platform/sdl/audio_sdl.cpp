#include "platform/sdl/audio_sdl.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "platform/sdl/sdl_libs.h"

namespace plat {

namespace {

bool mpg123Ready() {
    // Older libmpg123 versions need one global init before any handle is made.
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

}  // namespace

// One mpg123 handle, reused file after file: a handle's buffers are large enough that
// making one per sound would map and unmap memory two hundred times.
class Mp3Decoder {
public:
    // Signed 16-bit samples in `channels` (1, or 2 interleaved), at each file's own rate.
    explicit Mp3Decoder(int channels) : channels_(channels) {
        int err = MPG123_OK;
        mh_ = mpg123_new(nullptr, &err);
        if (!mh_) return;
        // ADD_FLAGS keeps the default gapless decoding, which trims the encoder's padding.
        mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Every standard rate is accepted as is, so mpg123 never needs its resampler.
        mpg123_format_none(mh_);
        const long* rates = nullptr;
        std::size_t nRates = 0;
        mpg123_rates(&rates, &nRates);
        const int layout = channels == 1 ? MPG123_MONO : MPG123_STEREO;
        for (std::size_t i = 0; i < nRates; ++i) mpg123_format(mh_, rates[i], layout, MPG123_ENC_SIGNED_16);
        // Files are read whole by readDataFile (regular files of a bounded size only) and
        // decoded from memory.
        mpg123_replace_reader_handle(mh_, &Mp3Decoder::readMemory, &Mp3Decoder::seekMemory, nullptr);
    }
    ~Mp3Decoder() {
        if (mh_) mpg123_delete(mh_);
    }
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;
    int channels() const { return channels_; }

    // Decodes a whole file's bytes.
    bool decode(const std::string& bytes, std::vector<std::uint8_t>& pcm, long& rate) {
        Memory in{&bytes};
        if (!mh_ || mpg123_open_handle(mh_, &in) != MPG123_OK) return false;
        bool ok = read(pcm, rate, bytes.size());
        mpg123_close(mh_);
        return ok;
    }

    // Whether the bytes start with an MP3 frame in a layout this decoder gives: what start-up
    // checks of a file, reading its first frame's header and nothing after.
    bool probe(const std::string& bytes) {
        Memory in{&bytes};
        if (!mh_ || mpg123_open_handle(mh_, &in) != MPG123_OK) return false;
        long rate = 0;
        int got = 0, encoding = 0;
        bool ok = mpg123_getformat(mh_, &rate, &got, &encoding) == MPG123_OK && got == channels_ &&
                  encoding == MPG123_ENC_SIGNED_16;
        mpg123_close(mh_);
        return ok;
    }

private:
    // The file's bytes and the read position, for mpg123's reader callbacks.
    struct Memory {
        const std::string* bytes;
        std::size_t pos = 0;
    };
    static mpg123_ssize_t readMemory(void* handle, void* buf, std::size_t n) {
        auto& m = *static_cast<Memory*>(handle);
        n = std::min(n, m.bytes->size() - m.pos);
        std::memcpy(buf, m.bytes->data() + m.pos, n);
        m.pos += n;
        return static_cast<mpg123_ssize_t>(n);
    }
    static off_t seekMemory(void* handle, off_t offset, int whence) {
        auto& m = *static_cast<Memory*>(handle);
        const off_t size = off_t(m.bytes->size());
        off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(m.pos) : size;
        if (offset < -base || offset > size - base) return -1;
        m.pos = std::size_t(base + offset);
        return off_t(m.pos);
    }

    // MP3's lowest bitrate is 8 kbit/s: a file of B bytes holds at most B * rate / 1000 samples
    // per channel. The header's own count is only believed up to that.
    static std::size_t mostSamples(std::size_t fileBytes, long rate) {
        return fileBytes * static_cast<std::size_t>(std::max(rate, 1L)) / 1000 + 1152;
    }

    bool read(std::vector<std::uint8_t>& pcm, long& rate, std::size_t fileBytes) {
        int got = 0, encoding = 0;
        if (mpg123_getformat(mh_, &rate, &got, &encoding) != MPG123_OK) return false;
        if (got != channels_ || encoding != MPG123_ENC_SIGNED_16) return false;

        const std::size_t kFrame = 2 * static_cast<std::size_t>(channels_);
        // With the encoder's info frame the length is exact, so one allocation usually suffices.
        off_t frames = mpg123_length(mh_);
        const std::size_t most = mostSamples(fileBytes, rate);
        pcm.clear();
        pcm.resize(frames > 0 ? std::min(static_cast<std::size_t>(frames), most) * kFrame : std::size_t{1} << 16);
        std::size_t used = 0;
        for (;;) {
            if (used == pcm.size()) pcm.resize(pcm.size() * 2);
            std::size_t done = 0;
            int r = mpg123_read(mh_, pcm.data() + used, pcm.size() - used, &done);
            used += done;
            if (r == MPG123_OK) continue;
            if (r == MPG123_NEW_FORMAT) {
                long r2 = 0;
                int c2 = 0, e2 = 0;
                mpg123_getformat(mh_, &r2, &c2, &e2);
                if (r2 != rate || c2 != channels_ || e2 != encoding) break;  // keep what came before
                continue;
            }
            break;  // MPG123_DONE, or damage after which nothing more can be read
        }
        used -= used % kFrame;
        pcm.resize(used);
        if (pcm.capacity() > used + used / 4) pcm.shrink_to_fit();  // only when the guess was far off
        return used > 0;
    }

    int channels_;
    mpg123_handle* mh_ = nullptr;
};

namespace {

// mpg123 mixes stereo down or copies mono up itself; SDL converts the rest.
int decoderChannels(const PcmFormat& format) { return format.channels == 1 ? 1 : 2; }

// Decodes a file's bytes into `out` in `format`.
bool decodeWith(Mp3Decoder& dec, const std::string& bytes, const PcmFormat& format,
                std::vector<std::uint8_t>& out) {
    out.clear();
    long rate = 0;
    std::vector<std::uint8_t> pcm;
    const int channels = dec.channels();
    if (!dec.decode(bytes, pcm, rate)) return false;
    if (rate == format.rate && format.channels == channels && format.format == AUDIO_S16SYS) {
        out = std::move(pcm);
        return true;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate),
                          format.format, static_cast<Uint8>(format.channels), format.rate) < 0)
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

}  // namespace

bool decodeMp3(const std::string& file, const PcmFormat& format, std::vector<std::uint8_t>& out) {
    out.clear();
    std::string bytes;
    if (!mpg123Ready() || !readDataFile(file, kSoundFileLimit, bytes)) return false;
    Mp3Decoder dec(decoderChannels(format));
    return decodeWith(dec, bytes, format, out);
}

SdlMixerAudio::SdlMixerAudio(std::string root, Device device) : root_(std::move(root)) {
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
    if (open_) {
        mixer_->Mix_HookMusic(nullptr, nullptr);
        mixer_->Mix_CloseAudio();
    }
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // mix_ and the samples are released after this body, once the device can no longer read them.
}

unsigned SdlMixerAudio::defaultDecodeThreads() {
    unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(hw, 1u, 12u);
}

std::vector<SoundId> SdlMixerAudio::openAll(const std::vector<std::string>& paths) {
    std::vector<SoundId> ids(paths.size(), -1);
    // A device that failed to open stays silent: nothing to read for.
    if ((triedDevice_ && !open_) || paths.empty()) return ids;
    mpg123Ready();  // before any worker starts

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
    unsigned n = threads_ ? threads_ : defaultDecodeThreads();
    n = static_cast<unsigned>(std::min<std::size_t>(n, paths.size()));
    if (n <= 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(n - 1);
        try {
            for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads than asked for: the ones that started, and this one, do the work.
        }
        work();
        for (auto& t : pool) t.join();
    }

    // With the device still to open, its library loads now, on this thread, instead of on the
    // one that opens the device (often busy with a window).
    if (!open_) mixerApi();

    // The mix's bookkeeping stays on the calling thread. Its ids are the indexes of sounds_.
    sounds_.reserve(sounds_.size() + paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (bytes[i].empty()) continue;
        ids[i] = mix_.addSound(nullptr, 0);
        sounds_.emplace_back().mp3 = std::move(bytes[i]);
    }
    return ids;
}

bool SdlMixerAudio::isDecoded(SoundId id) const {
    return id >= 0 && static_cast<std::size_t>(id) < sounds_.size() && !sounds_[id].pcm.empty();
}

bool SdlMixerAudio::decode(SoundId id) {
    Sound& s = sounds_[id];
    if (s.undecodable) return false;
    // A failure to allocate is not the file's fault: the next play tries again.
    try {
        if (!decoder_) decoder_ = std::make_unique<Mp3Decoder>(decoderChannels(format_));
        if (!decodeWith(*decoder_, s.mp3, format_, s.pcm) ||
            s.pcm.size() / sizeof(std::int16_t) > 0xFFFFFFFFu) {
            s.pcm = {};
            s.undecodable = true;
            return false;
        }
    } catch (const std::exception&) {
        s.pcm = {};
        return false;
    }
    // No voice plays a sound without samples, so attaching cannot be refused. The decoder's buffer
    // comes from operator new, aligned for 16-bit samples.
    mix_.setSamples(id, reinterpret_cast<const std::int16_t*>(s.pcm.data()),
                    s.pcm.size() / sizeof(std::int16_t));
    cachedBytes_ += s.pcm.capacity();
    ++decodes_;
    return true;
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
    Sound& s = sounds_[id];
    const bool decoded = s.pcm.empty() && decode(id);
    if (s.pcm.empty()) return -1;
    s.lastPlay = ++playClock_;
    const int channel = mix_.play(id, loops, AnswerScope::active());
    if (decoded) trim(id);
    return channel;
}

void SdlMixerAudio::stopAll() { mix_.stopAll(); }

void SdlMixerAudio::setGain(SoundId id, float alone, float answer) { mix_.setGain(id, alone, answer); }

int SdlMixerAudio::playingCount() const { return open_ ? mix_.playing() : 0; }

}  // namespace plat
