// The rides that move by themselves: one mechanism configured by a table of frame
// actions per ride class (swing, spring horse, carousel, vine, bushes, slide, station,
// towel and the two seesaw halves).
#pragma once
#include <string_view>
#include <vector>

#include "characters/MecaDropable.h"
#include "platform/library.h"

namespace romp {

struct RideFrameAction {
    enum Kind {
        Stop,          // stop here
        Sound,         // play a sound
        Check,         // if empty go to label a and play, otherwise to label b and play (b may be empty: nothing)
        GotoStop,      // go to label a and stop there
        GotoPlay,      // go to label a and play
        StopOrRest,    // if empty go to label a and stop there, otherwise stop on this frame
        SoundThenPlay, // play a sound, then go to label a and play
        RandomLook,    // go to a frame drawn from first to last and stop there
    };
    int frame;
    Kind kind;
    void (*sound)() = nullptr;
    std::string_view a = {}, b = {};
    int first = 0, last = 0;
};

struct RideClass {
    std::string_view symbol;
    std::vector<RideFrameAction> actions;
    bool holdsCopiesIn3D = false;  // the copies are held at the ride's origin through the projection
    int minFrames = 1;
    std::vector<std::pair<std::string, int>> labels;
};

class AnimatedRide : public MecaDropable {
public:
    explicit AnimatedRide(const RideClass& rc);
    static plat::Contract contract(const RideClass& rc);
};

void registerRides(plat::ClassRegistry& r);

}  // namespace romp
