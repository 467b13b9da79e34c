// A mix made without a device: the toy's own SoundMix over samples decoded when the bank opens,
// rendered only when asked, so that one script always gives the same recording.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/sound_mix.h"

namespace romp::mixcheck {

class OfflineAudio : public plat::Audio {
public:
    static constexpr int kRate = 44100;
    // `root`: the folder of the application's files, ending in '/'.
    explicit OfflineAudio(std::string root) : root_(std::move(root)) {}

    // Decodes every file now; a missing or undecodable one stays silent (-1).
    std::vector<plat::SoundId> openAll(const std::vector<std::string>& paths) override;
    int play(plat::SoundId id, int loops = 0) override;
    void stopAll() override { mix_.stopAll(); }
    void setGain(plat::SoundId id, float alone, float answer) override { mix_.setGain(id, alone, answer); }

    // Renders the mix on until `frame` frames have been made (nothing if already there).
    void renderTo(std::uint64_t frame);
    std::uint64_t frames() const { return out_.size(); }
    const std::vector<std::int16_t>& samples() const { return out_; }

private:
    std::string root_;
    std::vector<std::vector<std::uint8_t>> pcm_;  // one per opened sound, read by mix_
    plat::SoundMix mix_{kRate};
    std::vector<std::int16_t> out_;
};

}  // namespace romp::mixcheck
