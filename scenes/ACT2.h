// The beach: its set-up, its tick (copies in step, the train's drawing, smoke, the crossing
// and the car, the plane on its propeller clip), the plane's drag and the touches on the sea.
// SceneClip removes the tick when the scene is left.
#pragma once
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/library.h"
#include "scenes/Crossings.h"
#include "scenes/SceneClip.h"

namespace romp {

class ACT2 : public SceneClip {
public:
    ACT2();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    // The rides whose character copies the set-up hides, in the set-up's order.
    std::vector<std::weak_ptr<plat::Clip>> listeMeca;
    // Touches of the sea towards the next fish: 0, 1 or 2 between touches.
    int TouchSeaNumber = 0;

    void ACT2_Update();
    void ACT2_Plane_Drag(plat::TouchEvent& e);
    void ACT2_Plane_Drop(plat::TouchEvent& e);
    void OnTouchSea(plat::TouchEvent& e);

    static plat::Contract contract();

private:
    void setUp();
    Crossings rules_{"ACT2"};
};

}  // namespace romp
