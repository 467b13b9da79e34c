/*
 * Runs one clip class for three balloon colours, and the wrapper that takes the touch. A touch
 * while the clip is on Normal sends it to Pop; frame 28 starts a timer with the row's pause, whose
 * end plays Inflate, and frame 25 returns it to Normal. The wrapper listens on its child, not on
 * itself.
 */
#include "props/Balloons.h"

#include <algorithm>
#include <array>

#include "platform/random.h"
#include "sound/Playsound.h"

namespace romp {

namespace {
// Balloon class, and its pause in seconds before it inflates again.
constexpr std::array<BalloonRow, 3> kBalloons = {{
    {"Baloon_Blue_Anim", 4},
    {"Baloon_Red_Anim", 3},
    {"Baloon_Yellow_Anim", 5},
}};
}  // namespace

const plat::PropertyTable& BaloonAnim::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"myTimer", &BaloonAnim::myTimer}
    });
    return table;
}

BaloonAnim::BaloonAnim(const BalloonRow& row) : pause_(row.pauseSeconds) {
    addFrameScript(9, [this] { gotoAndPlay("Normal"); });
    // A balloon still hidden behind its block inflates unheard.
    addFrameScript(10, [this] {
        if (isShown() && !settling_) Playsound::PlayBaloon_A_inflate();
    });
    addFrameScript(25, [this] { gotoAndStop("Normal"); });
    addFrameScript(28, [this] {
        myTimer = plat::Timer::create(1000, pause_);
        myTimer->start();
        myTimer->onComplete(this, &BaloonAnim::Timer_Complete);
        stop();
    });
}

void BaloonAnim::settleOn(int frame) {
    // The flag is up only during the jump, so a start on frame 10 stays silent while later
    // inflations are heard.
    settling_ = true;
    if (frame > totalFrames())
        gotoAndStop("Normal");
    else
        gotoAndStop(frame);
    settling_ = false;
}

void BaloonAnim::Timer_Complete() {
    myTimer->reset();
    gotoAndPlay("Inflate");
    // Each pop makes a new timer and listens to it at frame 28, so the listener comes off with the
    // timer it was added to.
    myTimer->removeOnComplete(this, &BaloonAnim::Timer_Complete);
}

Baloon_Blue::Baloon_Blue() {
    addFrameScript(1, [this] {
        if (plat::Clip* b = clip("Baloon")) {
            // Set up before its block hides it, the balloon takes its start frame silently.
            int start = plat::randomInt(1, 100);
            if (auto* anim = dynamic_cast<BaloonAnim*>(b))
                anim->settleOn(start);
            else
                b->gotoAndStop(std::min(start, b->totalFrames()));
            b->addEventListener(plat::EventType::TouchBegin, this, &Baloon_Blue::Touch);
        }
    });
}

void Baloon_Blue::Touch(plat::TouchEvent&) {
    plat::Clip* b = clip("Baloon");
    // A balloon that is bursting, waiting or inflating ignores touches, so a running pause is not
    // cut short.
    if (!b || b->currentLabel() != "Normal") return;
    Playsound::PlayBaloon_A_pop();
    b->gotoAndPlay("Pop");
}

void registerBalloons(plat::ClassRegistry& r) {
    r.addRows<BaloonAnim>(kBalloons);
    r.add<Baloon_Blue>("Baloon_Blue");
}

}  // namespace romp
