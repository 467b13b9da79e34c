#include "app/Transition.h"

#include <string_view>
#include <vector>

#include "app/MainTimeline.h"
#include "characters/Perso.h"
#include "platform/stage.h"

namespace romp {

namespace {

// One step of a scene's tear-down; paths name children of the scene clip.
struct TearDownStep {
    enum Kind { Call, Stop, ToFrame1, OffAndPlay, Common } kind;
    std::string_view path;       // "A/B/C", empty for the scene itself
    std::string_view operation;  // for Call
};

struct TearDown {
    std::string_view label;
    std::vector<TearDownStep> steps;
};

using S = TearDownStep;
const std::vector<TearDown> kTearDowns = {
    {"ACT1",
     {{S::Call, "", "ACT1_Remove"}, {S::Call, "Balle", "DestroyMecaBalle"},
      {S::Stop, "Locomotive", {}}, {S::Stop, "Car_A", {}}, {S::Stop, "Balancoire", {}},
      {S::Stop, "Toboggan", {}}, {S::Stop, "TapeCul_A", {}}, {S::Stop, "Cheval", {}},
      {S::Stop, "Tourniquet", {}}, {S::Stop, "Train_Station", {}},
      {S::Stop, "Baloon1/Baloon", {}}, {S::Stop, "Baloon2/Baloon", {}}, {S::Stop, "Baloon3/Baloon", {}},
      {S::Stop, "Baloon4/Baloon", {}}, {S::ToFrame1, "Bush_1", {}}, {S::ToFrame1, "Bush_2", {}},
      {S::Common, "", {}}}},
    {"ACT2",
     {{S::Call, "", "ACT2_Remove"}, {S::ToFrame1, "Liane_1", {}}, {S::ToFrame1, "Bush_1", {}},
      {S::ToFrame1, "Bush_2", {}}, {S::Common, "", {}}}},
    {"ACT3", {{S::Call, "", "ACT3_Remove"}, {S::Common, "", {}}}},
    {"ACT4",
     {{S::Call, "", "ACT4_Remove"}, {S::OffAndPlay, "WindMill/FX", {}}, {S::OffAndPlay, "Factory/Chimney1", {}},
      {S::OffAndPlay, "Factory/Chimney2", {}}, {S::OffAndPlay, "Cloud1/Cloud/Drop", {}},
      {S::OffAndPlay, "Cloud2/Cloud/Drop", {}}, {S::OffAndPlay, "Cloud3/Cloud/Drop", {}},
      {S::OffAndPlay, "Cloud1/Cloud/Anim/Bolt", {}}, {S::OffAndPlay, "Cloud2/Cloud/Anim/Bolt", {}},
      {S::OffAndPlay, "Cloud3/Cloud/Anim/Bolt", {}}, {S::Common, "", {}}}},
};

}  // namespace

Transition::Transition() {
    // The wipe takes, and ignores, the touches on its opaque pixels, so that nothing it hides
    // can be touched; where it is clear, touches reach what can be seen.
    // Frame 1 is the resting state; the run wraps back to it.
    addFrameScript(1, [this] { stop(); });
    addFrameScript(2, [this] { announceNext(); });
    addFrameScript(kCoveringFrame, [this] { cover(); });
}

void Transition::announceNext() {
    MainTimeline* main = mainTimeline(*this);
    if (!main || !main->stage()) return;
    if (int f = main->frameOfLabel(main->SelectedLevel)) main->stage()->announceRootFrame(f);
}

void Transition::cover() {
    MainTimeline* main = mainTimeline(*this);
    if (!main) return;
    std::string label = main->currentLabel();
    for (auto& td : kTearDowns) {
        if (td.label != label) continue;
        plat::Clip* scene = main->clip(label);
        if (!scene) break;
        auto keep = scene->shared_from_this();
        for (auto& step : td.steps) {
            // A child that is not there (yet) is skipped.
            auto* c = dynamic_cast<plat::Clip*>(scene->find(step.path));
            if (!c) continue;
            switch (step.kind) {
                case S::Call: c->invoke(step.operation); break;
                case S::Stop: c->stop(); break;
                case S::ToFrame1: c->gotoAndStop(1); break;
                case S::OffAndPlay: c->gotoAndPlay("OFF"); break;
                case S::Common: CommonAction(*scene); break;
            }
        }
    }
    main->gotoAndStop(main->SelectedLevel);
    holdUntilReady();
}

void Transition::holdUntilReady() {
    MainTimeline* main = mainTimeline(*this);
    plat::Stage* stage = main ? main->stage() : nullptr;
    if (!stage || stage->rootFrameReady(main->currentFrame())) return;
    stop();
    heldFrame_ = main->currentFrame();
    heldSinceUs_ = stage->timers().nowUs();
    heldOn_ = stage;
    stage->addTick(this, &Transition::checkHold);
}

void Transition::checkHold() {
    plat::Stage* stage = heldOn_;  // the tick runs on it: it is there
    // Sent elsewhere meanwhile (played again, rewound) or taken off the stage: that ends the hold.
    bool held = !isPlaying() && currentFrame() == kCoveringFrame && this->stage() == stage;
    if (held && !stage->rootFrameReady(heldFrame_) && stage->timers().nowUs() - heldSinceUs_ < kHoldLimitUs) return;
    stage->removeTick(this, &Transition::checkHold);
    if (held) play();
}

void Transition::CommonAction(plat::Clip& scene) {
    for (const char* n : kCharacterNames)
        if (plat::Clip* c = scene.clip(n)) c->gotoAndStop("NoVisible");
}

}  // namespace romp
