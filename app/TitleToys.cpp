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

// Stops or restarts a looping ride; returns whether it moves now.
bool toggleRide(plat::Clip* ride, bool moving) {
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
    r.add<ACT0_Train>("ACT0_Train", ACT0_Train::contract());
    r.add<ACT0_Car>("ACT0_Car", ACT0_Car::contract());
    r.add<ACT0_Montgolfiere>("ACT0_Montgolfiere");
    r.add<ACT0_Bush_A>("ACT0_Bush_A", ACT0_Bush_A::contract());
    r.add<ACT0_Bush_A_Anim>("ACT0_Bush_A_Anim", ACT0_Bush_A_Anim::contract());
    r.addRows<Block_ACT0>(kBlocks);
}

const plat::PropertyTable& ACT0_Train::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"IsMoving", &ACT0_Train::IsMoving}
    });
    return table;
}

ACT0_Train::ACT0_Train() {
    addFrameScript(1, [this] {
        IsMoving = true;
        if (plat::Clip* loco = clip("Locomotive")) loco->gotoAndPlay(plat::randomInt(1, kRideFrames));
        addEventListener(plat::EventType::TouchBegin, this, &ACT0_Train::Touch);
    });
}

void ACT0_Train::Touch(plat::TouchEvent&) {
    IsMoving = toggleRide(clip("Locomotive"), IsMoving);
    if (IsMoving)
        P::PlayTrain_Choo();
    else
        P::PlayTrain_Stop();
}

const plat::PropertyTable& ACT0_Car::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"IsMoving", &ACT0_Car::IsMoving}
    });
    return table;
}

ACT0_Car::ACT0_Car() {
    addFrameScript(1, [this] {
        IsMoving = true;
        if (plat::Clip* car = clip("Car_0")) car->gotoAndPlay(plat::randomInt(1, kRideFrames));
        addEventListener(plat::EventType::TouchBegin, this, &ACT0_Car::Touch);
    });
}

void ACT0_Car::Touch(plat::TouchEvent&) {
    IsMoving = toggleRide(clip("Car_0"), IsMoving);
    if (IsMoving)
        P::PlayCar_klaxon_C();
    else
        P::PlayCar_Stop_B();
}

ACT0_Montgolfiere::ACT0_Montgolfiere() {
    addFrameScript(1, [this] { addEventListener(plat::EventType::TouchBegin, this, &ACT0_Montgolfiere::Touch); });
}

void ACT0_Montgolfiere::Touch(plat::TouchEvent&) { P::PlayBall_Catch_01(); }

ACT0_Bush_A::ACT0_Bush_A() {
    addFrameScript(1, [this] {
        if (plat::Clip* bush = clip("Bush")) bush->addEventListener(plat::EventType::TouchBegin, this, &ACT0_Bush_A::Touch);
    });
}

void ACT0_Bush_A::Touch(plat::TouchEvent&) {
    P::PlayBush();
    if (plat::Clip* bush = clip("Bush")) bush->gotoAndPlay("Touch");
}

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

void Block_ACT0::Touch(plat::TouchEvent&) {
    plat::DisplayObject* block = getChildByName("Block");
    if (!block) return;
    block->setVisible(false);
    sound_();
    block->removeEventListener(plat::EventType::TouchBegin, this, &Block_ACT0::Touch);
}

}  // namespace romp
