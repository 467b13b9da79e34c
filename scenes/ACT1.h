// The park: its set-up, its tick (followers kept in step with their leaders, crossings,
// smoke, the station's train call, the balloon's basket) and the hot-air balloon's drag.
#pragma once
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/library.h"
#include "scenes/Crossings.h"
#include "scenes/SceneClip.h"

namespace romp {

class ACT1 : public SceneClip {
public:
    ACT1();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    // The rides whose character copies the set-up hides, in the set-up's order.
    std::vector<std::weak_ptr<plat::Clip>> listeMeca;

    void ACT1_Update();
    void ACT1_Montgolfiere_Drag(plat::TouchEvent& e);
    void ACT1_Montgolfiere_Drop(plat::TouchEvent& e);

    static plat::Contract contract();

private:
    void setUp();
    Crossings rules_{"ACT1"};
    bool stationCalled_ = false;  // the station called the locomotive that is inside it now
};

}  // namespace romp
