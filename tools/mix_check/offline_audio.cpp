/*
 * Plays sounds into a growing in-memory recording instead of a device. Opening registers existing
 * files with the mixer, and the ids it hands out index the parallel file and sample lists. The
 * first play fetches the samples from a process-wide cache, decoding if needed, and rendering
 * appends the mixer's output, so a play is heard from where the last render stopped.
 */
#include "tools/mix_check/offline_audio.h"

#include <filesystem>
#include <system_error>

#include "platform/sdl/audio_sdl.h"

namespace romp::mixcheck {

std::map<std::string, OfflineAudio::Samples>& OfflineAudio::decoded() {
    static std::map<std::string, Samples> cache;
    return cache;
}

std::vector<plat::SoundId> OfflineAudio::openAll(const std::vector<std::string>& paths) {
    std::vector<plat::SoundId> ids;
    ids.reserve(paths.size());
    for (const auto& p : paths) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(root_ + p, ec)) {
            // Keeps the result aligned with `paths`; play() turns this id down.
            ids.push_back(-1);
            continue;
        }
        ids.push_back(mix_.addSound(nullptr, 0));
        files_.push_back(root_ + p);
        pcm_.emplace_back();
    }
    return ids;
}

int OfflineAudio::play(plat::SoundId id, int loops) {
    if (id < 0 || static_cast<std::size_t>(id) >= pcm_.size()) return -1;
    if (!pcm_[id]) {
        Samples& s = decoded()[files_[id]];
        if (!s) {
            auto pcm = std::make_shared<std::vector<std::uint8_t>>();
            plat::decodeMp3(files_[id], plat::PcmFormat{kRate, AUDIO_S16SYS, 1}, *pcm);
            s = std::move(pcm);
        }
        pcm_[id] = s;
        // No voice plays a sound before its first play: attaching cannot be refused.
        mix_.setSamples(id, reinterpret_cast<const std::int16_t*>(s->data()), s->size() / 2);
    }
    return mix_.play(id, loops, plat::AnswerScope::active());
}

void OfflineAudio::renderTo(std::uint64_t frame) {
    if (frame <= out_.size()) return;
    const std::size_t from = out_.size();
    out_.resize(frame);
    // With 100 frames held, renderTo(150) makes 50 at offset 100.
    mix_.render(out_.data() + from, frame - from);
}

}  // namespace romp::mixcheck
