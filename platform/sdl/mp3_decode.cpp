#include "platform/sdl/mp3_decode.h"

#include <mpg123.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/files.h"

namespace plat {

namespace {

bool mpg123Ready() {
    // Older libmpg123 versions need one global init before any handle is made.
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

// The file's bytes and the read position, for mpg123's reader callbacks.
struct Memory {
    const std::string* bytes;
    std::size_t pos = 0;
};

mpg123_ssize_t readMemory(void* handle, void* buf, std::size_t n) {
    auto& m = *static_cast<Memory*>(handle);
    n = std::min(n, m.bytes->size() - m.pos);
    std::memcpy(buf, m.bytes->data() + m.pos, n);
    m.pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t seekMemory(void* handle, off_t offset, int whence) {
    auto& m = *static_cast<Memory*>(handle);
    const off_t size = off_t(m.bytes->size());
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(m.pos) : size;
    if (offset < -base || offset > size - base) return -1;
    m.pos = std::size_t(base + offset);
    return off_t(m.pos);
}

// MP3's lowest bitrate is 8 kbit/s: a file of B bytes holds at most B * rate / 1000 samples
// per channel. The header's own count is only believed up to that.
std::size_t mostSamples(std::size_t fileBytes, long rate) {
    return fileBytes * static_cast<std::size_t>(std::max(rate, 1L)) / 1000 + 1152;
}

}  // namespace

Mp3Decoder::Mp3Decoder(int channels) : channels_(channels) {
    if (!mpg123Ready()) return;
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
    // Files are read whole by readDataFile (regular files of a bounded size only) and decoded
    // from memory.
    mpg123_replace_reader_handle(mh_, &readMemory, &seekMemory, nullptr);
}

Mp3Decoder::~Mp3Decoder() {
    if (mh_) mpg123_delete(mh_);
}

bool Mp3Decoder::decode(const std::string& bytes, std::vector<std::uint8_t>& pcm, long& rate, double seconds,
                        bool& whole, const std::atomic<bool>* stop) {
    whole = false;
    Memory in{&bytes};
    if (!mh_ || mpg123_open_handle(mh_, &in) != MPG123_OK) return false;
    bool ok = read(pcm, rate, bytes.size(), seconds, whole, stop);
    mpg123_close(mh_);
    return ok;
}

bool Mp3Decoder::probe(const std::string& bytes) {
    Memory in{&bytes};
    if (!mh_ || mpg123_open_handle(mh_, &in) != MPG123_OK) return false;
    long rate = 0;
    int got = 0, encoding = 0;
    bool ok = mpg123_getformat(mh_, &rate, &got, &encoding) == MPG123_OK && got == channels_ &&
              encoding == MPG123_ENC_SIGNED_16;
    mpg123_close(mh_);
    return ok;
}

bool Mp3Decoder::read(std::vector<std::uint8_t>& pcm, long& rate, std::size_t fileBytes, double seconds, bool& whole,
                      const std::atomic<bool>* stop) {
    int got = 0, encoding = 0;
    if (mpg123_getformat(mh_, &rate, &got, &encoding) != MPG123_OK) return false;
    if (got != channels_ || encoding != MPG123_ENC_SIGNED_16) return false;

    const std::size_t kFrame = 2 * static_cast<std::size_t>(channels_);
    // No more than `seconds` of sound, nor than the file can hold.
    const std::size_t most = std::min(mostSamples(fileBytes, rate), std::size_t(std::max(0.0, seconds) * double(rate)));
    const std::size_t limit = most * kFrame;
    // With the encoder's info frame the length is exact, so one allocation usually suffices.
    off_t frames = mpg123_length(mh_);
    pcm.clear();
    pcm.resize(frames > 0 ? std::min(static_cast<std::size_t>(frames), most) * kFrame
                          : std::min(limit, std::size_t{1} << 16));
    std::size_t used = 0;
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        if (used >= limit) break;  // as long as a sound may be: the rest is dropped
        if (used == pcm.size()) pcm.resize(std::min(limit, std::max(pcm.size() * 2, kFrame)));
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
        whole = r == MPG123_DONE;
        break;  // MPG123_DONE, or damage after which nothing more can be read
    }
    used = std::min(used, limit);
    used -= used % kFrame;
    pcm.resize(used);
    if (pcm.capacity() > used + used / 4) pcm.shrink_to_fit();  // only when the guess was far off
    return used > 0;
}

int decoderChannels(const PcmFormat& format) { return format.channels == 1 ? 1 : 2; }

bool decodeWith(Mp3Decoder& dec, const std::string& bytes, const PcmFormat& format, std::vector<std::uint8_t>& out,
                double seconds, bool& whole, const std::atomic<bool>* stop) {
    out.clear();
    long rate = 0;
    std::vector<std::uint8_t> pcm;
    const int channels = dec.channels();
    if (!dec.decode(bytes, pcm, rate, seconds, whole, stop)) return false;
    if (rate == format.rate && format.channels == channels && format.format == AUDIO_S16SYS) {
        out = std::move(pcm);
        return true;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate),
                          format.format, static_cast<Uint8>(format.channels), format.rate) < 0)
        return false;
    // SDL converts in place in a buffer of len * len_mult bytes, both ints.
    if (cvt.len_mult <= 0 || pcm.size() > std::size_t(INT_MAX) / std::size_t(cvt.len_mult)) return false;
    cvt.len = static_cast<int>(pcm.size());
    pcm.resize(pcm.size() * static_cast<std::size_t>(cvt.len_mult));
    cvt.buf = pcm.data();
    if (SDL_ConvertAudio(&cvt) != 0) return false;
    pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
    pcm.shrink_to_fit();
    out = std::move(pcm);
    return !out.empty();
}

bool decodeMp3(const std::string& file, const PcmFormat& format, std::vector<std::uint8_t>& out) {
    out.clear();
    std::string bytes;
    if (!mpg123Ready() || !readDataFile(file, kSoundFileLimit, bytes)) return false;
    Mp3Decoder dec(decoderChannels(format));
    bool whole = false;
    return decodeWith(dec, bytes, format, out, kMaxSoundSeconds, whole);
}

}  // namespace plat
