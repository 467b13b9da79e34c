// The park's colour bridges: three pairs of halves whose matching colours tint the smoke.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class MecaBridge : public plat::Clip {
public:
    MecaBridge();
    void OnTouch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.minFrames = 6}; }

private:
    // Pair number 1 to 3 and role, from the instance name "Bridge_N_Top" / "Bridge_N_Down".
    int pair() const;
    bool isTop() const;
    void OnLoad();
    bool loaded_ = false;
};

// The smoke colour of a bridge frame (1 to 6), or -1 for frames without one.
long bridgeColour(int frame);

}  // namespace romp
