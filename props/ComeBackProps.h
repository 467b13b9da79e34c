// Props used up by a touch that come back by themselves after a pause counted in seconds:
// the nail, the regrowing tree, the sand heap and the firework (the balloons live apart).
#pragma once
#include <memory>
#include <string_view>

#include "platform/display.h"
#include "platform/library.h"
#include "platform/timer.h"
#include "props/Effects.h"

namespace romp {

// The pause of a prop by its name in the pause table, in seconds.
int comeBackPause(std::string_view prop);

// The nail: driven in one step per touch, it springs back out 5 s after the third.
class Clou_1 : public plat::Clip {
public:
    Clou_1();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    int StartFrame = 1;
    std::shared_ptr<plat::Timer> myTimer;
    void Touch(plat::TouchEvent& e);
    void Timer_Complete();
    static plat::Contract contract() { return {{}, {"Clou"}, 0}; }
};

class Clou_1_Anim : public plat::Clip {
public:
    Clou_1_Anim();
    static plat::Contract contract();
};

// The tree that reacts to a touch and grows back 5 s after the last one.
class Tree_B : public plat::Clip {
public:
    Tree_B();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    std::shared_ptr<plat::Timer> myTimer;
    void Touch(plat::TouchEvent& e);
    void Timer_Complete();
    static plat::Contract contract() { return {{}, {"TheTree"}, 0}; }
};

class Tree_B_Anim : public plat::Clip {
public:
    Tree_B_Anim();
    static plat::Contract contract() { return {{{"Touch", 5}, {"Inflate", 27}}, {}, 28}; }
};

// The sand heap: blown away by a touch, back 10 s later.
class Sand_A : public plat::Clip {
public:
    Sand_A();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    std::shared_ptr<plat::Timer> myTimer;
    void OnTouch(plat::TouchEvent& e);
    void Timer_Complete();
    static plat::Contract contract() { return {{}, {"Sand"}, 0}; }
};

// The firework: its rocket launches on a touch, bursts, and a new one of a new colour is set up.
class FireWorks : public plat::Clip, public FireworkTint {
public:
    FireWorks();
    plat::ColorTransform FX_FireWorksColorTransform;
    void Touch(plat::TouchEvent& e);
    plat::ColorTransform fireworkTint() const override { return FX_FireWorksColorTransform; }
    static plat::Contract contract() { return {{}, {"Fire", "FX_FireWorks"}, 0}; }
};

class FireWorks_Anim : public plat::Clip {
public:
    FireWorks_Anim();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    std::shared_ptr<plat::Timer> myTimer;
    void Timer_Complete();
    static plat::Contract contract() { return {{{"OFF", 1}, {"ON", 5}, {"Reborn", 22}}, {}, 22}; }
};

// The rockets' colours, by the draw from 1 to 6.
extern const uint32_t kFireworkColours[6];

void registerComeBackProps(plat::ClassRegistry& r);

}  // namespace romp
