// The countryside: its set-up, its tick (the train's drawing, copies in step, the table, smoke,
// crossings and the truck); SceneClip removes the tick when the scene is left.
#pragma once
#include <memory>
#include <vector>

#include "scenes/Crossings.h"
#include "scenes/SceneClip.h"

namespace romp {

class ACT4 : public SceneClip {
public:
    ACT4();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    // The rides whose character copies the set-up hides, in the set-up's order.
    std::vector<std::weak_ptr<plat::Clip>> listeMeca;

    void ACT4_Update();
    static plat::Contract contract();

private:
    void setUp();
    Crossings rules_{"ACT4"};
};

}  // namespace romp
