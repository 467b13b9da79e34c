// A mix made without a device: the toy's own SoundMix over samples decoded when the bank opens,
// rendered only when asked, so that one script always gives the same recording.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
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

    // Files that exist get an id; each is decoded at its first play, once per process (every
    // screen's run shares the samples). One that cannot be decoded stays silent.
    std::vector<plat::SoundId> openAll(const std::vector<std::string>& paths) override;
    int play(plat::SoundId id, int loops = 0) override;
    void stopAll() override { mix_.stopAll(); }
    void setGain(plat::SoundId id, float alone, float answer) override { mix_.setGain(id, alone, answer); }

    // Renders the mix on until `frame` frames have been made (nothing if already there).
    void renderTo(std::uint64_t frame);
    std::uint64_t frames() const { return out_.size(); }
    const std::vector<std::int16_t>& samples() const { return out_; }

private:
    using Samples = std::shared_ptr<const std::vector<std::uint8_t>>;
    static std::map<std::string, Samples>& decoded();
    std::string root_;
    std::vector<std::string> files_;  // by id
    std::vector<Samples> pcm_;        // by id, once decoded; mix_ reads them
    plat::SoundMix mix_{kRate};
    std::vector<std::int16_t> out_;
};

}  // namespace romp::mixcheck
