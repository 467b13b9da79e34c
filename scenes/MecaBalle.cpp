/*
 * Simulates a thrown ball, one step per stage tick. On the first frame create measures the limits
 * and registers the tick and the touch handlers. While a finger holds the ball the tick just
 * records its speed; after release it moves the ball by that speed, reflects it at four limits,
 * then applies friction and gravity for the next tick. DestroyMecaBalle undoes the three
 * registrations.
 */
#include "scenes/MecaBalle.h"

#include "platform/random.h"
#include "platform/stage.h"
#include "sound/Playsound.h"

namespace romp {

const plat::PropertyTable& MecaBalle::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"vit_x", &MecaBalle::vit_x}, {"vit_y", &MecaBalle::vit_y}, {"tmp_x", &MecaBalle::tmp_x},
        {"tmp_y", &MecaBalle::tmp_y}, {"gravite", &MecaBalle::gravite}, {"friction", &MecaBalle::friction},
        {"souplesse", &MecaBalle::souplesse}, {"dragging", &MecaBalle::dragging},
        {"limiteD", &MecaBalle::limiteD}, {"limiteG", &MecaBalle::limiteG}, {"limiteH", &MecaBalle::limiteH},
        {"limiteB", &MecaBalle::limiteB}
    });
    return table;
}

MecaBalle::MecaBalle() {
    exposeOperation("DestroyMecaBalle", [this] { DestroyMecaBalle(); });
    // The ball's placement is known once it stands in its scene: its first frame.
    addFrameScript(1, [this] { create(); });
}

void MecaBalle::create() {
    plat::Stage* s = stage();
    double stageWidth = s ? s->stageWidth() : 1024;
    plat::Rect own = getBounds(this);
    // Half the ball's size is kept clear of the edges: on a stage 1024 wide, a ball 80 wide has x
    // limits 40 and 984.
    limiteD = int(stageWidth - own.w / 2);
    limiteG = int(own.w / 2);
    limiteH = int(own.h / 2);
    // The floor is the height at which the ball was placed, cut to a whole pixel.
    limiteB = int(y());
    if (s) s->addTick(this, &MecaBalle::balleRebondissante);
    addEventListener(plat::EventType::TouchBegin, this, &MecaBalle::Drag);
    addEventListener(plat::EventType::TouchEnd, this, &MecaBalle::deDrag);
}

void MecaBalle::balleRebondissante() {
    if (dragging) {
        // The release speed is how far the finger moved the ball in the last tick.
        if (hasDraggedPosition_) {
            vit_x = x() - tmp_x;
            vit_y = y() - tmp_y;
        } else {
            vit_x = vit_y = 0;
        }
        tmp_x = x();
        tmp_y = y();
        hasDraggedPosition_ = true;
        return;
    }
    setX(x() + vit_x);
    setY(y() + vit_y);
    setRotation(rotation() + vit_x);
    if (x() >= limiteD) {
        setX(limiteD);
        vit_x = -vit_x * souplesse;
    }
    if (x() < limiteG) {
        setX(limiteG);
        vit_x = -vit_x * souplesse;
    }
    if (y() > limiteB) {
        setY(limiteB);
        vit_y = -vit_y * souplesse;
    }
    if (y() <= limiteH) {
        setY(limiteH);
        vit_y = -vit_y * souplesse;
    }
    // Tested after the clamps, which put the ball exactly on a limit, so == can hold. The
    // threshold silences a resting ball: a vit_y of 2 from gravity is turned to -1 by the floor,
    // and -1 is not below -1. A fall at 20 rebounds at -10 and knocks.
    if ((y() == limiteB && vit_y < -1) || (x() == limiteG && vit_x > 1) || (x() == limiteD && vit_x < -1)) {
        Playsound::PlayOneOf({&Playsound::PlayBall_Bounce01, &Playsound::PlayBall_Bounce02, &Playsound::PlayBall_Bounce03});
    }
    vit_x = vit_x * friction;
    vit_y = vit_y * friction + gravite;
}

void MecaBalle::Drag(plat::TouchEvent& e) {
    startTouchDrag(e.touchPointID, true);
    if (plat::Clip* p = parent()) p->addChild(shared_from_this());
    Playsound::PlayBall_Catch_01();
    dragging = true;
}

void MecaBalle::deDrag(plat::TouchEvent& e) {
    stopTouchDrag(e.touchPointID);
    // The speed stays as the last dragged tick set it, and that is the throw.
    dragging = false;
}

void MecaBalle::DestroyMecaBalle() {
    // The ball may already be off the stage, so the current stage is the fallback.
    plat::Stage* s = stage() ? stage() : plat::Stage::current();
    if (s) s->removeTick(this, &MecaBalle::balleRebondissante);
    removeEventListener(plat::EventType::TouchBegin, this, &MecaBalle::Drag);
    removeEventListener(plat::EventType::TouchEnd, this, &MecaBalle::deDrag);
}

}  // namespace romp
