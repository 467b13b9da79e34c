#include "app/MainTimeline.h"

#include "platform/audio.h"
#include "platform/stage.h"

namespace romp {

namespace {
constexpr double kFieldOfView = 88.207905;  // degrees
}

MainTimeline* mainTimeline(const plat::DisplayObject& o) { return dynamic_cast<MainTimeline*>(o.root()); }

plat::Contract MainTimeline::contract() {
    plat::Contract c;
    c.labels = {{"Opening", 0}, {"Title", 20}, {"ACT1", 0}, {"ACT2", 0}, {"ACT3", 0}, {"ACT4", 0}};
    c.children = {"logoClip", "ACT0", "ACT1", "ACT2", "ACT3", "ACT4", "Transition", "Musique"};
    c.minFrames = 60;
    return c;
}

MainTimeline::MainTimeline() {
    expose("SelectedLevel", &SelectedLevel);
    expose("quitClick", &quitClick);
    addFrameScript(1, [this] { startUp(); });
    // The logo screen holds while the logo clip plays.
    addFrameScript(10, [this] { stop(); });
    addFrameScript(20, [this] { stop(); });
    for (const char* scene : {"ACT1", "ACT2", "ACT3", "ACT4"})
        if (int f = frameOfLabel(scene)) addFrameScript(f, [this] { stop(); });
}

void MainTimeline::startUp() {
    plat::Stage* s = stage();
    if (!s) return;
    // Every 3D placement is projected with this, and it never changes afterwards.
    s->perspective.fieldOfView = kFieldOfView;
    s->perspective.centre = {512, 384};
    // Input is always in touch-point mode on this platform: single points, no gestures.
    s->addDeactivateListener(this, &MainTimeline::handleDeactivate);
    quitClick = false;
    s->addKeyListener(this, &MainTimeline::handleKeys);
    SelectedLevel = "Logo";
}

void MainTimeline::handleDeactivate() { plat::audio().stopAll(); }

void MainTimeline::handleKeys(plat::KeyEvent&) {}

}  // namespace romp
