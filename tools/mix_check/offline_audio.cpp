#include "tools/mix_check/offline_audio.h"

#include "platform/sdl/audio_sdl.h"

namespace romp::mixcheck {

std::vector<plat::SoundId> OfflineAudio::openAll(const std::vector<std::string>& paths) {
    std::vector<plat::SoundId> ids;
    ids.reserve(paths.size());
    // Sized once: the mix keeps pointers into every element's samples.
    pcm_.reserve(pcm_.size() + paths.size());
    for (const auto& p : paths) {
        std::vector<std::uint8_t> pcm;
        if (!plat::decodeMp3(root_ + p, plat::PcmFormat{kRate, AUDIO_S16SYS, 1}, pcm)) {
            ids.push_back(-1);
            continue;
        }
        pcm_.push_back(std::move(pcm));
        const auto& s = pcm_.back();
        ids.push_back(mix_.addSound(reinterpret_cast<const std::int16_t*>(s.data()), s.size() / 2));
    }
    return ids;
}

int OfflineAudio::play(plat::SoundId id, int loops) { return mix_.play(id, loops, plat::AnswerScope::active()); }

void OfflineAudio::renderTo(std::uint64_t frame) {
    if (frame <= out_.size()) return;
    const std::size_t from = out_.size();
    out_.resize(frame);
    mix_.render(out_.data() + from, frame - from);
}

}  // namespace romp::mixcheck
