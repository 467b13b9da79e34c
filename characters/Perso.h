// The five draggable characters: dragging, drop resolution, boarding, and the
// timeline runs with their idle timer. The five classes differ only in a few numbers.
#pragma once
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/library.h"
#include "platform/timer.h"

namespace romp {

class MecaDropable;

// The five characters' instance names: their identity in every scene and aboard every ride.
inline constexpr const char* kCharacterNames[] = {"Mirou", "Cochon", "Lapin", "Ecureuil", "Renard"};

// What differs between the five characters.
struct PersoTraits {
    const char* symbol;      // class name, e.g. "PersoCochon"
    int idleRepeats;         // seconds at rest before a fidget
    void (*splash)();        // played on frame 99 of each swim pass
    void (*sleep)();         // played on frame 153 of each sleep pass
    int sleepingEndFrame;    // last frame of the sleeping run
    bool stopsTimerOnSwim;   // one character also stops listening at frame 96
};

class Perso : public plat::Clip {
public:
    explicit Perso(const PersoTraits& traits);
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }

    void PersoDrag(plat::TouchEvent& e);
    void PersoDrop(plat::TouchEvent& e);
    void TestPerso(MecaDropable& ride);
    void PlaySound(const plat::Clip& ride);
    void Timer_Complete();

    std::shared_ptr<plat::Timer> myTimer;

    // Labels and frames the code relies on, for the library check.
    static plat::Contract contract(const PersoTraits& t);

private:
    void startIdleTimer();
    void stopListening();
    const PersoTraits& traits_;
};

// The five classes: one traits row each.
void registerPersos(plat::ClassRegistry& r);

}  // namespace romp
