// The title screen's toys: a train and a car running in loops that a touch stops and starts,
// a hot-air balloon and a bush that answer with a sound, and six blocks that vanish.
#pragma once
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

// A toy running in a loop: its ride child starts on a random frame, and a touch stops or
// restarts it with the toy's sound. The train and the car are one row each.
struct TitleLoopRow {
    const char* symbol;
    const char* ride;                  // the looping child
    std::vector<std::string> needs;    // what the artwork must have: the ride and what it carries
    void (*startSound)();
    void (*stopSound)();
};

class TitleLoop : public plat::Clip {
public:
    explicit TitleLoop(const TitleLoopRow& row);
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    bool IsMoving = true;
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract(const TitleLoopRow& row) { return {.children = row.needs}; }

private:
    const TitleLoopRow& row_;
};

// The little train (its ride `Locomotive` carries the visible locomotive `Anim`), and the car
// going round the road (its ride is `Car_0`).
using ACT0_Train = TitleLoop;
using ACT0_Car = TitleLoop;

// The hot-air balloon: a touch only sounds.
class ACT0_Montgolfiere : public plat::Clip {
public:
    ACT0_Montgolfiere();
    void Touch(plat::TouchEvent& e);
};

// The sun: a touch makes it wink (its "Touch" run) with a twinkle; it rests on frame 1.
class ACT0_Sun : public plat::Clip {
public:
    ACT0_Sun();
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.labels = {{"Touch", 2}}, .minFrames = 8}; }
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
    static plat::Contract contract() { return {.labels = {{"Touch", 6}}, .minFrames = 6}; }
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
