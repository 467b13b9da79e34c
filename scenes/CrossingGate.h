// A level crossing's gate: it rests open, comes down and rests closed, goes up and rests open.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class CrossingGate : public plat::Clip {
public:
    CrossingGate();
    static plat::Contract contract() { return {.labels = {{"Open", 1}, {"Closing", 0}, {"Closed", 0}, {"Opening", 0}}, .minFrames = 4}; }
};

}  // namespace romp
