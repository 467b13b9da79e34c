// The title screen's toys: a train and a car running in loops that a touch stops and starts,
// a hot-air balloon and a bush that answer with a sound, and six blocks that vanish.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

// The little train; its ride `Locomotive` carries the visible locomotive `Anim`.
class ACT0_Train : public plat::Clip {
public:
    ACT0_Train();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    bool IsMoving = true;
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"Locomotive", "Locomotive.Anim"}}; }
};

// The car going round the road; its ride is `Car_0`.
class ACT0_Car : public plat::Clip {
public:
    ACT0_Car();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    bool IsMoving = true;
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"Car_0"}}; }
};

// The hot-air balloon: a touch only sounds.
class ACT0_Montgolfiere : public plat::Clip {
public:
    ACT0_Montgolfiere();
    void Touch(plat::TouchEvent& e);
};

// The bush: a touch on its `Bush` rustles it and shakes it.
class ACT0_Bush_A : public plat::Clip {
public:
    ACT0_Bush_A();
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"Bush"}}; }
};

// The bush's shake: rests on frame 5, drums on frame 6, which the "Touch" run passes.
class ACT0_Bush_A_Anim : public plat::Clip {
public:
    ACT0_Bush_A_Anim();
    static plat::Contract contract() { return {.labels = {{"Touch", 0}}, .minFrames = 6}; }
};

// A title block: the first touch on its `Block` hides it with its drum, once per visit.
struct TitleBlockRow {
    const char* symbol;
    void (*sound)();  // the drum it plays
};

class Block_ACT0 : public plat::Clip {
public:
    explicit Block_ACT0(const TitleBlockRow& row);
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"Block"}}; }

private:
    void (*sound_)();
};

void registerTitleToys(plat::ClassRegistry& r);

}  // namespace romp
