/*
 * Expands one list, sounds.def, into an enum, a table and the play functions, so that an index
 * means the same sound in each. A PlayX call goes through play() to ids(), which opens the whole
 * bank the first time, and the channel it gets back lands in StopX.
 */
#include "sound/Playsound.h"

#include "platform/random.h"

#include <cmath>
#include <iterator>
#include <optional>

namespace {

enum Index : int {
#define ROMP_SOUND(folder, Name, Tier) k##Name,
#include "sound/sounds.def"
#undef ROMP_SOUND
    // Follows the last sound, so its value is their number.
    kCount
};

// Each tier's level in dB, by the tier's name.
namespace tier {
#define ROMP_TIER(Tier, dB) constexpr float Tier = dB;
#define ROMP_SOUND(folder, Name, Tier)
#include "sound/sounds.def"
#undef ROMP_SOUND
#undef ROMP_TIER
}  // namespace tier

constexpr SoundEntry kTable[] = {
#define ROMP_SOUND(folder, Name, Tier) {#folder, #Name, tier::Tier},
#include "sound/sounds.def"
#undef ROMP_SOUND
};
static_assert(std::size(kTable) == kCount);

// Empty means not opened yet; a bank whose files all failed is still set, so later plays don't
// open it again.
std::optional<std::vector<plat::SoundId>>& registry() {
    static std::optional<std::vector<plat::SoundId>> ids;
    return ids;
}

}  // namespace

std::span<const SoundEntry> Playsound::table() { return kTable; }

std::string Playsound::path(std::size_t i) {
    if (i >= std::size(kTable)) return {};
    return std::string("son/") + kTable[i].folder + "/" + kTable[i].name + ".mp3";
}

int Playsound::find(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kTable); ++i)
        if (name == kTable[i].name) return static_cast<int>(i);
    return -1;
}

const std::vector<plat::SoundId>& Playsound::ids() {
    auto& reg = registry();
    if (!reg) {
        std::vector<std::string> paths;
        paths.reserve(kCount);
        for (std::size_t i = 0; i < kCount; ++i) paths.push_back(path(i));
        reg = plat::audio().openAll(paths);
        reg->resize(kCount, -1);  // a backend that answers short leaves the rest silent
        for (std::size_t i = 0; i < kCount; ++i)
            if ((*reg)[i] >= 0) {
                // Decibels to linear amplitude: 0 dB gives 1, -20 dB gives 0.1.
                auto gain = [](float dB) { return std::pow(10.0f, dB / 20.0f); };
                plat::audio().setGain((*reg)[i], gain(kTable[i].levelDb), gain(tier::Answer));
            }
    }
    return *reg;
}

void Playsound::resetForTests() {
    // Destroys the vector, so a reference kept from ids() dangles after this.
    registry().reset();
#define ROMP_SOUND(folder, Name, Tier) Stop##Name = -1;
#include "sound/sounds.def"
#undef ROMP_SOUND
}

int Playsound::play(int index, int loops) { return plat::audio().play(ids()[index], loops); }

#define ROMP_SOUND(folder, Name, Tier) \
    void Playsound::Play##Name() { Stop##Name = play(k##Name, k##Name == kMain_Title ? kTitleLoops : 0); }
#include "sound/sounds.def"
#undef ROMP_SOUND

void Playsound::PlayOneOf(std::initializer_list<void (*)()> sounds) {
    // An empty list returns before the draw and so takes nothing from the random sequence.
    if (sounds.size() == 0) return;
    int pick = plat::randomInt(1, int(sounds.size()));
    (*(sounds.begin() + (pick - 1)))();
}
