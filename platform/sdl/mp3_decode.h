// Decoding MP3 bytes with libmpg123 into 16-bit samples, and SDL's conversion to another
// layout. A sound is never longer than kMaxSoundSeconds once decoded, whatever its file holds:
// the lowest bitrates fit hours into the file size limit.
#pragma once
#include <SDL_audio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace plat {

// Sample layout the decoder produces: interleaved frames in an SDL audio format.
struct PcmFormat {
    int rate = 44100;
    SDL_AudioFormat format = AUDIO_S16SYS;
    int channels = 2;
};

// The longest sound kept, in seconds of its own rate; the rest of a longer file is dropped.
// (The toy's longest sound is 16 s.)
constexpr double kMaxSoundSeconds = 60;

// One mpg123 handle, reused file after file: a handle's buffers are large enough that making
// one per sound would map and unmap memory two hundred times.
class Mp3Decoder {
public:
    // Signed 16-bit samples in `channels` (1, or 2 interleaved), at each file's own rate.
    explicit Mp3Decoder(int channels);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;
    int channels() const { return channels_; }

    // Decodes a file's bytes, at most `seconds` of them; `whole` tells whether the end was
    // reached. `stop`, when set by another thread, ends the decoding early (false).
    bool decode(const std::string& bytes, std::vector<std::uint8_t>& pcm, long& rate, double seconds, bool& whole,
                const std::atomic<bool>* stop = nullptr);
    // Whether the bytes start with an MP3 frame in a layout this decoder gives: what start-up
    // checks of a file, reading its first frame's header and nothing after.
    bool probe(const std::string& bytes);

private:
    bool read(std::vector<std::uint8_t>& pcm, long& rate, std::size_t fileBytes, double seconds, bool& whole,
              const std::atomic<bool>* stop);
    int channels_;
    mpg123_handle_struct* mh_ = nullptr;
};

// The decoder's channels for a layout: mpg123 mixes stereo down or copies mono up itself.
int decoderChannels(const PcmFormat& format);

// Decodes a file's bytes into `out` in `format`, at most `seconds` of sound (`whole` as for
// Mp3Decoder::decode). False, with `out` empty, when they hold no decodable audio or the
// conversion cannot be made.
bool decodeWith(Mp3Decoder& dec, const std::string& bytes, const PcmFormat& format, std::vector<std::uint8_t>& out,
                double seconds, bool& whole, const std::atomic<bool>* stop = nullptr);

// Decodes a whole MP3 file (up to kMaxSoundSeconds) into `out` in the given layout. Returns
// false, with `out` empty, when the file is missing or holds no decodable audio. Safe on any
// thread.
bool decodeMp3(const std::string& file, const PcmFormat& format, std::vector<std::uint8_t>& out);

}  // namespace plat
