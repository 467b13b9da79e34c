#include "app/ACT0_Title.h"

#include "app/TitleToys.h"
#include "platform/random.h"
#include "platform/stage.h"
#include "props/Effects.h"

namespace romp {

plat::Contract ACT0_Title::contract() {
    plat::Contract c;
    c.children = {"ACT0_Train", "BT_ACT1", "BT_ACT2", "BT_ACT3", "BT_ACT4", "Mirou"};
    return c;
}

ACT0_Title::ACT0_Title() {
    addFrameScript(1, [this] {
        plat::Stage* s = stage();
        if (!s || tickStage_) return;
        tickStage_ = s;
        tickStageRef_ = s->weak_from_this();
        s->addTick(this, &ACT0_Title::ACT0_Update);
    });
}

ACT0_Title::~ACT0_Title() {
    // A stage being destroyed has already let go of its ticks, and then cannot be locked.
    if (auto s = tickStageRef_.lock()) static_cast<plat::Stage*>(s.get())->removeTick(this, &ACT0_Title::ACT0_Update);
}

void ACT0_Title::unregister() {
    if (tickStage_) tickStage_->removeTick(this, &ACT0_Title::ACT0_Update);
    tickStage_ = nullptr;
    tickStageRef_.reset();
}

void ACT0_Title::ACT0_Update() {
    // The tick lives as long as the clip is shown: a title screen taken off the stage stops.
    if (stage() != tickStage_) {
        unregister();
        return;
    }
    int draw = plat::randomInt(1, 7);
    auto* train = child<ACT0_Train>("ACT0_Train");
    if (draw != 1 || !train || !train->IsMoving) return;
    plat::Clip* loco = train->clip("Locomotive");
    plat::DisplayObject* anim = loco ? loco->getChildByName("Anim") : nullptr;
    if (!anim) return;
    auto puff = createEffect(*train, "FX_Nuage");
    if (!puff) return;
    // The chimney's place in the train's coordinates; the puff keeps its own colours.
    plat::Point at = loco->localMatrix().apply({anim->x(), anim->y()});
    puff->setX(at.x);
    puff->setY(at.y - 50);
    puff->setRotation(puff->rotation() + plat::randomInt(1, 45));
    puff->name = "FX_Nuage";
    train->addChild(puff);
}

}  // namespace romp
