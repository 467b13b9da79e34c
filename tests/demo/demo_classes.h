// Classes of the demo library (tests/demo/library.json): small behaviours that exercise
// frame actions, jumps, sounds and touch handlers the way the toy's classes do.
#pragma once
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/display.h"
#include "platform/library.h"

namespace demo {

// The demo's main timeline: stands on "Title" until code sends it to "Park".
class DemoRoot : public plat::Clip {
public:
    DemoRoot();
};

// A ball that rests on "Rest", bounces from "Bounce" when tapped (playing a sound there),
// and jumps back to "Rest" from its last frame, counting the bounces.
class DemoBall : public plat::Clip {
public:
    static constexpr const char* kBoingSound = "son/demo/Boing.mp3";
    DemoBall();
    int bounces = 0;
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }

private:
    void OnTap(plat::TouchEvent& e);
    plat::SoundId boing_ = -1;
};

// A wooden block that hides the sibling it covers (`covers`, an instance name) in its set-up,
// and on a touch vanishes and shows it again.
class DemoBlock : public plat::Clip {
public:
    static constexpr const char* kKnockSound = "son/demo/Knock.mp3";
    DemoBlock();
    std::string covers = "Ball";
    bool isOpen = false;
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }

private:
    void Setup();
    void Touch(plat::TouchEvent& e);
    std::weak_ptr<plat::DisplayObject> covered_;
    plat::SoundId knock_ = -1;
};

// Registers the demo classes with what each relies on in its symbol.
void registerDemoClasses(plat::ClassRegistry& registry);

}  // namespace demo
