/*
 * Gives the title's toys their answers to touch. Each clip installs its listeners from a script on
 * frame 1, and its Touch method then plays a sound, moves a child or both. The rides and the
 * blocks are table-driven, one class serving several symbols, while the sun and the bush run from
 * their "Touch" label.
 */
#include "app/TitleToys.h"

#include <array>

#include "platform/random.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

// The train's and the car's rides loop over this many frames.
constexpr int kRideFrames = 300;

// Block class, and the drum it plays.
constexpr std::array<TitleBlockRow, 6> kBlocks = {{
    {"Block_ACT0_1", &P::PlayBongos_1},
    {"Block_ACT0_2", &P::PlayBongos_2},
    {"Block_ACT0_3", &P::PlayBongos_3},
    {"Block_ACT0_4", &P::PlayBongos_4},
    {"Block_ACT0_5", &P::PlayBongos_5},
    {"Block_ACT0_6", &P::PlayBongos_6},
}};

// TitleLoop keeps a reference to its row, not a copy, so the rows must outlive the clips.
const std::vector<TitleLoopRow> kLoops = {
    {"ACT0_Train", "Locomotive", {"Locomotive", "Locomotive.Anim"}, &P::PlayTrain_Choo, &P::PlayTrain_Stop},
    {"ACT0_Car", "Car_0", {"Car_0"}, &P::PlayCar_klaxon_C, &P::PlayCar_Stop_B},
};

// Stops or restarts a looping ride; returns whether it moves now.
bool toggleRide(plat::Clip* ride, bool moving) {
    // Without a ride the state still flips, and the caller still plays the matching sound.
    if (ride) {
        if (moving)
            ride->stop();
        else
            ride->play();
    }
    return !moving;
}

}  // namespace

void registerTitleToys(plat::ClassRegistry& r) {
    r.addRows<TitleLoop>(kLoops);
    r.add<ACT0_Montgolfiere>("ACT0_Montgolfiere");
    r.add<ACT0_Sun>("ACT0_Sun");
    r.add<ACT0_Bush_A>("ACT0_Bush_A");
    r.add<ACT0_Bush_A_Anim>("ACT0_Bush_A_Anim");
    r.addRows<Block_ACT0>(kBlocks);
}

const plat::PropertyTable& TitleLoop::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {{"IsMoving", &TitleLoop::IsMoving}});
    return table;
}

// Each run of frame 1 marks the toy as moving and sends its ride to a random frame from 1 to 300.
TitleLoop::TitleLoop(const TitleLoopRow& row) : row_(row) {
    addFrameScript(1, [this] {
        IsMoving = true;
        if (plat::Clip* ride = clip(row_.ride)) ride->gotoAndPlay(plat::randomInt(1, kRideFrames));
        addEventListener(plat::EventType::TouchBegin, this, &TitleLoop::Touch);
    });
}

void TitleLoop::Touch(plat::TouchEvent&) {
    // The new state picks the sound: touching a moving train makes this false and plays
    // PlayTrain_Stop.
    IsMoving = toggleRide(clip(row_.ride), IsMoving);
    (IsMoving ? row_.startSound : row_.stopSound)();
}

ACT0_Montgolfiere::ACT0_Montgolfiere() {
    addFrameScript(1, [this] { addEventListener(plat::EventType::TouchBegin, this, &ACT0_Montgolfiere::Touch); });
}

void ACT0_Montgolfiere::Touch(plat::TouchEvent&) { P::PlayBall_Catch_01(); }

ACT0_Sun::ACT0_Sun() {
    addFrameScript(1, [this] {
        // Holds the sun at rest on frame 1, the frame Touch tests for.
        stop();
        addEventListener(plat::EventType::TouchBegin, this, &ACT0_Sun::Touch);
    });
}

// A wink already running plays on: only a sun at rest answers again.
void ACT0_Sun::Touch(plat::TouchEvent&) {
    if (currentFrame() != 1) return;
    gotoAndPlay("Touch");
    P::PlayStar_02();
}

ACT0_Bush_A::ACT0_Bush_A() {
    addFrameScript(1, [this] {
        // Listens on the child, so touches elsewhere in the clip do not count.
        if (plat::Clip* bush = clip("Bush")) bush->addEventListener(plat::EventType::TouchBegin, this, &ACT0_Bush_A::Touch);
    });
}

void ACT0_Bush_A::Touch(plat::TouchEvent&) {
    P::PlayBush();
    // Unlike the sun, a bush already shaking starts over.
    if (plat::Clip* bush = clip("Bush")) bush->gotoAndPlay("Touch");
}

// The first run stops at frame 5. "Touch" is frame 6, past that stop, so a shake starts with the
// drum and goes on round to frame 5 again.
ACT0_Bush_A_Anim::ACT0_Bush_A_Anim() {
    addFrameScript(5, [this] { stop(); });
    addFrameScript(6, [] { P::PlayBongos_4(); });
}

Block_ACT0::Block_ACT0(const TitleBlockRow& row) : sound_(row.sound) {
    addFrameScript(1, [this] {
        if (plat::DisplayObject* block = getChildByName("Block"))
            block->addEventListener(plat::EventType::TouchBegin, this, &Block_ACT0::Touch);
    });
}

// Hides the block, then drops the listener that frame 1 added, so a block drums once.
void Block_ACT0::Touch(plat::TouchEvent&) {
    plat::DisplayObject* block = getChildByName("Block");
    if (!block) return;
    block->setVisible(false);
    sound_();
    block->removeEventListener(plat::EventType::TouchBegin, this, &Block_ACT0::Touch);
}

}  // namespace romp
