// Balloons that pop on a touch and inflate again after a pause of their colour.
#pragma once
#include <memory>

#include "platform/display.h"
#include "platform/library.h"
#include "platform/timer.h"

namespace romp {

// The balloon clip: afloat on "Normal", inflating on "Inflate", bursting on "Pop".
struct BalloonRow {
    const char* symbol;
    int pauseSeconds;  // before it inflates again
};

class BaloonAnim : public plat::Clip {
public:
    explicit BaloonAnim(const BalloonRow& row);
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    std::shared_ptr<plat::Timer> myTimer;
    void Timer_Complete();
    // Goes to a start frame, stopped, silently; a start beyond the last frame shows it afloat.
    void settleOn(int frame);
    static plat::Contract contract() { return {.labels = {{"Normal", 1}, {"Inflate", 10}, {"Pop", 26}}, .minFrames = 28}; }

private:
    int pause_;
    bool settling_ = false;
};

// The wrapper placed in the park: a touch on its balloon pops it while afloat.
class Baloon_Blue : public plat::Clip {
public:
    Baloon_Blue();
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"Baloon"}}; }
};

void registerBalloons(plat::ClassRegistry& r);

}  // namespace romp
