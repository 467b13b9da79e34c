#include "app/Panneau_ACT.h"

#include <array>

#include "app/MainTimeline.h"
#include "sound/Playsound.h"

namespace romp {

namespace {
// Sign class, and the label of the scene it opens.
constexpr std::array<PanneauRow, 4> kSigns = {{
    {"Panneau_ACT1", "ACT1"},
    {"Panneau_ACT2", "ACT2"},
    {"Panneau_ACT3", "ACT3"},
    {"Panneau_ACT4", "ACT4"},
}};
}  // namespace

void registerPanneaux(plat::ClassRegistry& r) { r.addRows<Panneau_ACT>(kSigns); }

Panneau_ACT::Panneau_ACT(const PanneauRow& row) : scene_(row.scene) {
    // The board rests on its first frame and its wobble ends on its last.
    if (plat::Clip* board = clip("Panneau")) {
        int last = board->totalFrames();
        board->addFrameScript(1, [board] { board->stop(); });
        if (last > 1) board->addFrameScript(last, [board] { board->stop(); });
    }
    addFrameScript(1, [this] { addEventListener(plat::EventType::TouchBegin, this, &Panneau_ACT::Touch); });
}

void Panneau_ACT::Touch(plat::TouchEvent&) {
    Playsound::PlayPanneau_A();
    if (plat::Clip* board = clip("Panneau")) board->gotoAndPlay("Touch");
    MainTimeline* main = mainTimeline(*this);
    if (!main) return;
    main->SelectedLevel = scene_;
    if (plat::Clip* t = main->clip("Transition")) {
        t->setX(x());
        t->setY(y());
        t->play();
    }
}

}  // namespace romp
