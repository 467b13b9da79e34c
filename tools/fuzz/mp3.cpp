// Fuzzing the MP3 decode of a sound's first play: the start-up check, then the decode and the
// conversion to the device's layout, as the toy makes them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/mp3_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::Mp3Decoder decoder(1);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!decoder.probe(bytes)) return 0;
    std::vector<std::uint8_t> pcm;
    bool whole = false;
    // Mono 16-bit at 44.1 kHz, the toy's layout; a short cap keeps each run quick.
    if (plat::decodeWith(decoder, bytes, plat::PcmFormat{44100, AUDIO_S16SYS, 1}, pcm, 2, whole) &&
        pcm.size() > std::size_t(2 * 44100 * 2 + 4096))
        std::abort();  // longer than the cap
    return 0;
}
