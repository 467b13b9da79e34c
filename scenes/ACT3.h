// The night town: its set-up, its tick (copies and lights kept on their vehicles, crossings
// and cars, the rocket on its base, a flame per tick), the rocket's drag and landing, and
// the railway switch that sends the train round the short or the long circuit.
#pragma once
#include <memory>
#include <vector>

#include "characters/MecaDropable.h"
#include "characters/MecaLoco.h"
#include "platform/display.h"
#include "platform/library.h"
#include "scenes/Crossings.h"
#include "scenes/DayNight.h"
#include "scenes/SceneClip.h"

namespace romp {

class ACT3 : public SceneClip, public DayNightScene {
public:
    ACT3();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    // The mini halo's colour, neutral until three lamps match.
    plat::ColorTransform FX_LightColorTransform;
    // The switch is set for the short circuit.
    bool Aiguillage_On = false;
    // The rides whose character copies the set-up hides, in the set-up's order.
    std::vector<std::weak_ptr<plat::Clip>> listeMeca;

    void ACT3_Update();
    void ACT3_Rocket_Drag(plat::TouchEvent& e);
    void ACT3_Rocket_Drop(plat::TouchEvent& e);

    static plat::Contract contract();

private:
    void setUp();
    void buildLists();
    Crossings rules_{"ACT3"};
};

// The railway switch: two rests (normal, thrown) and the two changes between them.
class Aiguillage : public plat::Clip {
public:
    Aiguillage();
    void gotoON(plat::TouchEvent& e);
    void gotoNormal(plat::TouchEvent& e);
    static plat::Contract contract() { return {{{"to_ON", 2}, {"to_Normal", 27}}, {}, 38}; }

private:
    void setFlag(bool on);
};

// Which route a train clip takes at the branch point (frame 400) and where it rejoins
// (frame 597): the locomotive and its light read the switch, the wagons the locomotive.
enum class RouteRule { Switch, Locomotive };
void addCircuitActions(plat::Clip& c, RouteRule rule);
inline constexpr int kBranchFrame = 400;
inline constexpr int kRejoinFrame = 597;

class ACT3_Loco0 : public MecaLoco {
public:
    ACT3_Loco0() { addCircuitActions(*this, RouteRule::Switch); }
};

class ACT3_Loco_Light : public plat::Clip {
public:
    ACT3_Loco_Light() { addCircuitActions(*this, RouteRule::Switch); }
};

class ACT3_Wagon0 : public MecaDropable {
public:
    ACT3_Wagon0() { addCircuitActions(*this, RouteRule::Locomotive); }
};

void registerTown(plat::ClassRegistry& r);

}  // namespace romp
