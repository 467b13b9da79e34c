// The countryside's weather: clouds that rain on a touch and storm when all three rain, the
// raindrop's landing, flowers that open in the rain and fruits that are eaten and grow back.
#pragma once
#include <memory>
#include <string_view>

#include "platform/display.h"
#include "platform/library.h"
#include "platform/timer.h"
#include "props/Effects.h"

namespace romp {

// The countryside scene, reached from any clip inside the toy's tree; null elsewhere.
plat::Clip* countryside(const plat::Clip& from);

// A cloud: a touch on its body starts or stops its rain.
class Cloud : public plat::Clip {
public:
    Cloud();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    bool CloudIsRaining = false;
    void OnTouch(plat::TouchEvent& e);
    static plat::Contract contract() { return {{}, {"Cloud", "Cloud.Anim", "Cloud.Drop", "Cloud.Anim.Bolt"}, 0}; }

private:
    plat::Clip* part(std::string_view name) const;
};

// The cloud's lightning: waits in a loop during a storm and strikes now and then.
class Cloud_Bolt : public plat::Clip {
public:
    Cloud_Bolt();
    static plat::Contract contract() { return {{{"OFF", 1}, {"ON", 5}}, {}, 32}; }
};

// A raindrop; where it lands it opens flowers, grows fruits and wets idle characters.
class Cloud_Drop_FX : public SelfRemovingEffect {
public:
    Cloud_Drop_FX();
    static constexpr int kLanding = 25;
    void land();
    static plat::Contract contract();
};

class Flower_A : public plat::Clip {
public:
    Flower_A();
    void OnTouch(plat::TouchEvent& e);
    static plat::Contract contract() { return {{}, {"Flower"}, 0}; }
};

// Closed on "OFF", opening on "Grow", open on "ON", closing on "Shrink".
class Flower_A_Anim : public plat::Clip {
public:
    Flower_A_Anim();
    static plat::Contract contract() { return {{{"OFF", 1}, {"Grow", 10}, {"ON", 44}, {"Shrink", 45}}, {}, 46}; }
};

class Fruit_A : public plat::Clip {
public:
    Fruit_A();
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {{}, {"Fruit"}, 0}; }
};

// The fruit: whole, bitten once and twice, eaten; it grows back at half size on its wrapper,
// the countryside's fruit of the name it was made for.
struct FruitRow {
    const char* symbol;
    const char* wrapper;  // the countryside's fruit it grows back on
};

class FruitAnim : public plat::Clip {
public:
    explicit FruitAnim(const FruitRow& row);
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    std::shared_ptr<plat::Timer> myTimer;
    void Timer_Complete();
    static constexpr int kEaten = 7, kRegrowth = 8;
    static plat::Contract contract() { return {{{"ON", 1}}, {}, kRegrowth + 1}; }

private:
    std::string_view wrapper_;
};

void registerRainClouds(plat::ClassRegistry& r);

}  // namespace romp
