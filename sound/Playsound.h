// The toy's sound bank: one play operation per sound, every file opened at once on first use.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

struct SoundEntry {
    const char* folder;
    const char* name;
    float levelDb;  // its tier's level in the mix
};

class Playsound {
public:
    Playsound() = delete;  // a static registry only

    static constexpr int kTitleLoops = 9999;

    // The sounds in bank order, as listed in sounds.def.
    static std::span<const SoundEntry> table();
    // "son/<folder>/<name>.mp3" for entry i, relative to the application's files; "" if out of range.
    static std::string path(std::size_t i);
    // Bank index of a sound name, or -1.
    static int find(std::string_view name);
    // Opens the bank on first call through plat::audio(), each sound at its tier's level;
    // ids()[i] belongs to table()[i] and is -1 for a sound whose file could not be opened (it
    // stays silent).
    static const std::vector<plat::SoundId>& ids();
    // Forgets the opened sounds and the channel fields; the next use opens the files again on
    // whatever backend plat::audio() then returns. Call it after replacing the backend.
    static void resetForTests();

    // PlayX starts a new play of X (Main_Title loops kTitleLoops times, the rest play once);
    // StopX holds the channel of X's latest play, -1 before any play or when silent.
#define ROMP_SOUND(folder, Name, Tier) \
    static void Play##Name();    \
    static inline int Stop##Name = -1;
#include "sound/sounds.def"
#undef ROMP_SOUND

    // Plays one of the given sounds, chosen uniformly by one draw from 1 to their number.
    static void PlayOneOf(std::initializer_list<void (*)()> sounds);

    // Store flags carried by the bank; nothing reads them here.
    static inline bool isIOS = false;
    static inline bool isANDROID = true;
    static inline bool isAMAZON = false;
    static inline bool isSAMSUNG = false;
    static inline bool isTSTORE = false;
    static inline bool isMEEP = false;
    static inline bool isKURIO = false;

private:
    static int play(int index, int loops);
};
