// A ride: anything a character can be dropped onto and that then shows it aboard.
// One class behind all rides; what it does on a touch is chosen by its instance name.
#pragma once
#include <string_view>

#include "platform/display.h"
#include "platform/events.h"

namespace romp {

// What a ride of a given instance name does besides taking and handing back passengers.
struct RideBehaviour {
    enum Rule { None, Vehicle, Step, StepAndColourMatch, Seesaw, Wagon, TouchWhenEmpty };
    // How the touch sound is chosen: one sound; by moving-or-blocked; by moving alone.
    enum SoundChoice { One, MovingOrBlocked, MovingOnly };
    std::string_view name;
    std::string_view scene;  // scene label, "" where no scene has it
    Rule rule;
    SoundChoice choice;
    void (*sound)();       // the sound, or the one while moving (or blocked); null for none
    void (*stillSound)();  // the sound while standing, for vehicles
    void (*boardingSound)();
    bool isAnimated() const { return rule == TouchWhenEmpty; }
};

// The row of an instance name, or null for a name the rides do not react to.
const RideBehaviour* rideBehaviour(std::string_view name);

class MecaDropable : public plat::Clip {
public:
    MecaDropable();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }

    bool IsEmpty = true;
    bool MirouInside = false;
    bool LapinInside = false;
    bool CochonInside = false;
    bool RenardInside = false;
    bool EcureuilInside = false;
    bool isAnimated = false;
    bool isMoving = true;
    bool isClickable = true;
    bool isBlocked = false;
    int Frame01 = 1;
    int Frame02 = 2;

    void onTouch(plat::TouchEvent& e);
    // The touch sound, by instance name and the current flags.
    void PlaySound();
    // The flag of a character by its instance name, or null for any other name.
    bool* insideFlag(std::string_view character);

protected:
    // Sets isAnimated by instance name; run by the constructor before anything else.
    void OnLoad();

private:
    void handBack(plat::TouchEvent& e);
};

}  // namespace romp
