/*
 * Gives scene props their touch behaviour while their state lives in their timelines: a touch
 * reads the current label and jumps to another, and stop scripts hold the look that the jump leads
 * to. Switches and the windmill listen on a wrapper and move the clips inside it. The water balls
 * form a cycle: the manager raises one ball, a touch sinks it, and the end of its sinking sends
 * the manager to "Choice". Bricks react to one touch and then stop listening.
 */
#include "props/SwitchProps.h"

#include <string>

#include "platform/random.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

// OnLabels stops on the labelled frames themselves, so Tresor_Top rests on 1 and 10; AtRunEnds
// takes the labels as starts of runs and stops where each run ends.
const std::vector<RestingRow> kResting = {
    // parasol and fence: "toON" plays into "ON", "toOFF" into "OFF"
    {"SwitchAnim", RestingRow::OnLabels, {"OFF", "ON"}},
    // the chest's lid: "Opening" plays into "Open", "Closing" into "Closed"
    {"Tresor_Top", RestingRow::OnLabels, {"Closed", "Open"}, 0, {{"Closed", 1}, {"Opening", 2}, {"Open", 10}, {"Closing", 11}}},
    // looks that are only ever stepped: the chest's fill, the lighthouse's lantern room
    {"SteppedLook", RestingRow::EveryFrame, {}},
    // dance floor tiles and their glows, bumpers: each run ends in its resting look
    {"Dancefloor_Anim", RestingRow::AtRunEnds, {"OFF", "ON"}},
    {"Bumber_Anim", RestingRow::AtRunEnds, {"OFF", "ON"}},
    // a cloud's body: its reactions end in the light look and in the dark one
    {"Cloud_Anim", RestingRow::AtRunEnds, {"Touch", "Touch_Dark"}},
    // the night town's sky, background and moon glow rest after each change; its lights
    // switched on and off rest at the end of each; the tree's and rainbow's lights are stepped
    {"Sky_Anim", RestingRow::AtRunEnds, {"Day", "toON", "toOFF"}},
    {"Fond_Anim", RestingRow::AtRunEnds, {"Day", "toNight", "toDay"}},
    {"Lune_Glow", RestingRow::AtRunEnds, {"Night", "toDay", "Day", "toNight"}},
    {"Light_Anim", RestingRow::AtRunEnds, {"OFF", "ON"}},
    {"Stepped_Anim", RestingRow::EveryFrame, {}},
};

// The first clip in each list decides the state for all of them. Parasol_A alone accepts a touch
// while moving; the dance floor tiles have one sound for every touch in place of the on and off
// sounds.
const std::vector<TwoStateRow> kTwoState = {
    {"Parasol_A", {"Parasol"}, "", "toON", "toOFF", &P::PlayParasol_Open, &P::PlayParasol_Close, true},
    {"Fence", {"Anim"}, "Anim", "toON", "toOFF", &P::PlayRope_1, &P::PlayRope_2, false},
    {"Dancefloor_Blanc", {"Dalle", "Light"}, "", "ON", "OFF", nullptr, nullptr, false, &P::PlayBongos_4},
    {"Dancefloor_Bleu", {"Dalle", "Light"}, "", "ON", "OFF", nullptr, nullptr, false, &P::PlayBongos_3},
    {"Dancefloor_Jaune", {"Dalle", "Light"}, "", "ON", "OFF", nullptr, nullptr, false, &P::PlayBongos_2},
    {"Dancefloor_Rouge", {"Dalle", "Light"}, "", "ON", "OFF", nullptr, nullptr, false, &P::PlayBongos_1},
};

const BrickRow kBricks[] = {
    {"Brick_Big_Anim", &P::PlayBongos_3},
    {"Brick_Small_Anim", &P::PlayBongos_4},
    {"Brick_Tiny_Anim", &P::PlayBongos_5},
};

constexpr const char* kBumpers[] = {"Red", "Blue", "Green"};
constexpr const char* kBalls[] = {"Ball1", "Ball2", "Ball3", "Ball4", "Ball5"};

}  // namespace


RestingClip::RestingClip(const RestingRow& row) {
    const plat::SymbolDef* def = symbol();
    if (!def) return;
    auto rest = [this](int f) { addFrameScript(f, [this] { stop(); }); };
    switch (row.rule) {
        case RestingRow::OnLabels:
            for (auto l : row.labels)
                if (int f = frameOfLabel(l)) rest(f);
            break;
        case RestingRow::EveryFrame:
            for (int f = 1; f <= totalFrames(); ++f) rest(f);
            break;
        case RestingRow::AtRunEnds:
            // a run ends on the frame before the next label, or on the last frame
            for (auto l : row.labels) {
                int from = frameOfLabel(l);
                if (!from) continue;
                // With OFF on 1 and ON on 10 of 20 frames, OFF rests on 9 and ON on 20. All labels
                // of the clip can end a run, not only those in the row, and their order does not
                // matter because the smallest end wins.
                int end = totalFrames();
                for (auto& [f, name] : def->labelsByFrame)
                    if (f > from && f - 1 < end) end = f - 1;
                rest(end);
            }
            break;
    }
}

TwoStateSwitch::TwoStateSwitch(const TwoStateRow& row) : row_(row) {
    addFrameScript(1, [this] {
        plat::DisplayObject* on = row_.touchedOn.empty() ? this : getChildByName(row_.touchedOn);
        if (on) on->addEventListener(plat::EventType::TouchBegin, this, &TwoStateSwitch::Touch);
    });
}

void TwoStateSwitch::Touch(plat::TouchEvent&) {
    if (row_.everyTouch) row_.everyTouch();
    plat::Clip* first = clip(row_.switched.front());
    if (!first) return;
    const std::string state = first->currentLabel();
    const bool turnOff = state == "ON";
    // A touch in mid-change is dropped unless the row allows it; then it goes to toOn, so a
    // closing parasol opens again and an opening one starts over.
    if (!turnOff && state != "OFF" && !row_.opensWhileMoving) return;
    for (auto n : row_.switched)
        if (plat::Clip* c = clip(n)) c->gotoAndPlay(turnOff ? row_.toOff : row_.toOn);
    if (void (*sound)() = turnOff ? row_.offSound : row_.onSound) sound();
}

Moulin::Moulin() {
    addFrameScript(1, [this] { addEventListener(plat::EventType::TouchBegin, this, &Moulin::Touch); });
}

void Moulin::Touch(plat::TouchEvent&) {
    P::PlayHouse_A();
    plat::Clip* sails = clip("Moulin");
    plat::Clip* leaves = clip("FX");
    if (!sails) return;
    const std::string state = sails->currentLabel();
    // Sails that are starting or stopping match neither label, so such a touch gives only the
    // house sound. The leaves are switched together with the sails.
    if (state == "OFF") {
        sails->gotoAndPlay("Start");
        if (leaves) leaves->gotoAndPlay("ON");
    } else if (state == "Loop") {
        sails->gotoAndPlay("Stop");
        if (leaves) leaves->gotoAndPlay("OFF");
    }
}

Moulin_Anim::Moulin_Anim() {
    addFrameScript(4, [this] { stop(); });
    addFrameScript(5, [] { P::PlayWindMill_On(); });
    // Jumping back here keeps the turning sails from playing on into frame 30, which sounds the
    // stop.
    addFrameScript(29, [this] { gotoAndPlay("Loop"); });
    addFrameScript(30, [] { P::PlayWindMill_Off(); });
}

Bumbers::Bumbers() {
    addFrameScript(1, [this] {
        // One bumper starts down: a draw of 2 puts Blue on OFF and the others on ON. OnTouch keeps
        // this rule by putting down the touched one and raising the rest.
        const int down = plat::randomInt(1, 3);
        for (int i = 0; i < 3; ++i) {
            plat::Clip* b = clip(kBumpers[i]);
            if (!b) continue;
            b->gotoAndStop(i + 1 == down ? "OFF" : "ON");
            b->addEventListener(plat::EventType::TouchBegin, this, &Bumbers::OnTouch);
        }
    });
}

void Bumbers::OnTouch(plat::TouchEvent& e) {
    auto* touched = dynamic_cast<plat::Clip*>(e.currentTarget);
    if (!touched || touched->parent() != this) return;
    if (touched->currentLabel() != "ON") {
        P::PlayHouse_B();
        return;
    }
    P::PlayHouse_A();
    for (const char* n : kBumpers)
        if (plat::Clip* b = clip(n)) b->gotoAndPlay(b == touched ? "OFF" : "ON");
}

WaterBall_Manager::WaterBall_Manager() {
    addFrameScript(1, [this] { choose(); });
    addFrameScript(6, [this] { stop(); });
}

void WaterBall_Manager::choose() {
    for (const char* n : kBalls)
        if (plat::Clip* b = clip(n)) b->gotoAndStop("OFF");
    if (plat::Clip* up = clip(kBalls[plat::randomInt(1, 5) - 1])) {
        up->gotoAndPlay("toON");
        up->addEventListener(plat::EventType::TouchBegin, this, &WaterBall_Manager::Touch);
    }
    // Parks the manager until a ball's last frame sends it to "Choice".
    gotoAndStop("Wait");
}

void WaterBall_Manager::Touch(plat::TouchEvent& e) {
    P::PlayOneOf({&P::PlayBall_Bounce01, &P::PlayBall_Bounce02, &P::PlayBall_Bounce03});
    auto* ball = dynamic_cast<plat::Clip*>(e.currentTarget);
    // A ball still rising answers with a bounce sound but does not sink; its listener stays for
    // the next touch.
    if (!ball || ball->currentLabel() != "ON") return;
    ball->gotoAndPlay("toOFF");
    // Taken off here because choose() adds it again each time this ball is picked.
    ball->removeEventListener(plat::EventType::TouchBegin, this, &WaterBall_Manager::Touch);
}

WaterBall_Anim::WaterBall_Anim() {
    addFrameScript(5, [this] { stop(); });
    addFrameScript(47, [this] { gotoAndPlay("ON"); });
    addFrameScript(48, [] { P::PlayWater_Splash_3(); });
    addFrameScript(79, [this] {
        if (plat::Clip* manager = parent()) manager->gotoAndPlay("Choice");
    });
}

Brick::Brick(const BrickRow& row) : sound_(row.sound) {
    // The brick starts to listen on frame 4 and holds there until touched; Touch then sends it to
    // OFF, and frame 9 holds it again.
    addFrameScript(4, [this] {
        if (plat::DisplayObject* block = getChildByName("Block"))
            block->addEventListener(plat::EventType::TouchBegin, this, &Brick::Touch);
        stop();
    });
    addFrameScript(9, [this] { stop(); });
}

void Brick::Touch(plat::TouchEvent&) {
    // Removed first, so a second touch during the OFF run has no effect.
    if (plat::DisplayObject* block = getChildByName("Block"))
        block->removeEventListener(plat::EventType::TouchBegin, this, &Brick::Touch);
    gotoAndPlay("OFF");
    if (sound_) sound_();
}

void registerSwitchProps(plat::ClassRegistry& r) {
    r.addRows<RestingClip>(kResting);
    r.addRows<TwoStateSwitch>(kTwoState);
    r.add<Moulin>("Moulin", Moulin::contract());
    r.add<Moulin_Anim>("Moulin_Anim", Moulin_Anim::contract());
    r.add<Bumbers>("Bumbers", Bumbers::contract());
    r.add<WaterBall_Manager>("WaterBall_Manager", WaterBall_Manager::contract());
    r.add<WaterBall_Anim>("WaterBall_Anim", WaterBall_Anim::contract());
    r.addRows<Brick>(kBricks);
}

}  // namespace romp
