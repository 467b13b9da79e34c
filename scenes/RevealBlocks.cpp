/*
 * Hides named siblings behind a block and swaps the two on a touch. A BlockRow supplies what
 * differs: on the first frame setUp hides the row's siblings and listens to the child clip Block.
 * Touch then bursts and hides the block, plays the sound, shows the siblings and may start an
 * animation in the first of them. It removes the listener last, so the block does not answer
 * again.
 */
#include "scenes/RevealBlocks.h"

#include <algorithm>

#include "props/Effects.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

// Block_Baloon1, for example, shows Baloon1, then plays its child Baloon from Inflate. An omitted
// last value means the thing is no sign. Tree_1 and Tree_2 each appear in two rows, whose labels
// differ. A row needs at least one sibling, since Touch reads the first, and blocks keep a
// reference to their row, so the table must outlive them.
const std::vector<BlockRow> kBlocks = {
    {"Block_Balancoire", {"Balancoire"}, "", "Touch", &P::PlayBongos_3},
    {"Block_Baloon1", {"Baloon1"}, "Baloon", "Inflate", &P::PlayBongos_2},
    {"Block_Baloon2", {"Baloon2"}, "Baloon", "Inflate", &P::PlayBongos_2},
    {"Block_Baloon3", {"Baloon3"}, "Baloon", "Inflate", &P::PlayBongos_2},
    {"Block_Baloon4", {"Baloon4"}, "Baloon", "Inflate", &P::PlayBongos_2},
    {"Block_Bush_1", {"Bush_1"}, "", "Touch", nullptr},
    {"Block_Bush_2", {"Bush_2"}, "", "Touch", nullptr},
    {"Block_Chaise1", {"Chaise1"}, "", "", &P::PlayBongos_2},
    {"Block_Chaise2", {"Chaise2"}, "", "", &P::PlayBongos_2},
    {"Block_Chaise_Table", {"Table"}, "", "", &P::PlayBongos_1},
    {"Block_Cheval", {"Cheval"}, "", "Touch", &P::PlayBongos_3},
    {"Block_Clou_1", {"Clou_1"}, "", "", &P::PlayBongos_1},
    {"Block_Clou_2", {"Clou_2"}, "", "", &P::PlayBongos_2},
    {"Block_Clou_3", {"Clou_3"}, "", "", &P::PlayBongos_3},
    {"Block_Elevator", {"Elevator"}, "", "", &P::PlayBongos_3},
    {"Block_FireWork_1", {"FireWork_1"}, "Fire", "Reborn", &P::PlayBongos_1},
    {"Block_FireWork_2", {"FireWork_2"}, "Fire", "Reborn", &P::PlayBongos_2},
    {"Block_FireWork_3", {"FireWork_3"}, "Fire", "Reborn", &P::PlayBongos_3},
    {"Block_Flower_1", {"Flower_1"}, "", "", &P::PlayBongos_1},
    {"Block_Flower_2", {"Flower_2"}, "", "", &P::PlayBongos_2},
    {"Block_Flower_3", {"Flower_3"}, "", "", &P::PlayBongos_3},
    {"Block_Fruit_1", {"Fruit_1"}, "", "", &P::PlayBongos_1},
    {"Block_Fruit_2", {"Fruit_2"}, "", "", &P::PlayBongos_2},
    {"Block_Fruit_3", {"Fruit_3"}, "", "", &P::PlayBongos_3},
    {"Block_House_1", {"House_1"}, "", "", &P::PlayBongos_1},
    {"Block_House_2", {"House_2"}, "", "", &P::PlayBongos_2},
    {"Block_Marelle", {"Marelle"}, "", "", &P::PlayBongos_2},
    {"Block_Panneau_1", {"Panneau_1"}, "Panneau", "Touch", &P::PlayBongos_1, true},
    {"Block_Panneau_2", {"Panneau_2"}, "Panneau", "Touch", &P::PlayBongos_1, true},
    {"Block_Parasol1", {"Parasol1"}, "Parasol", "toON", &P::PlayBongos_1},
    {"Block_Parasol2", {"Parasol2"}, "Parasol", "toON", &P::PlayBongos_2},
    {"Block_Parasol3", {"Parasol3"}, "Parasol", "toON", &P::PlayBongos_3},
    {"Block_Phare", {"Phare"}, "", "", &P::PlayBongos_4},
    {"Block_Pyramide", {"Pyramide"}, "", "", &P::PlayBongos_5},
    {"Block_Rainbow", {"Rainbow"}, "", "", &P::PlayBongos_2},
    {"Block_Sapin", {"Sapin"}, "", "", &P::PlayBongos_4},
    {"Block_TapeCul", {"TapeCul_A", "TapeCul_B"}, "", "", &P::PlayBongos_5},
    {"Block_Toboggan", {"Toboggan"}, "", "Touch", &P::PlayBongos_4},
    {"Block_Tourniquet", {"Tourniquet"}, "", "Touch", &P::PlayBongos_2},
    {"Block_Train_Station", {"Clock", "Train_Station"}, "", "", &P::PlayBongos_5},
    {"Block_Tree_1", {"Tree_1"}, "TheTree", "Touch", &P::PlayBongos_2},
    {"Block_Tree_2", {"Tree_2"}, "TheTree", "Touch", &P::PlayBongos_2},
    {"Block_Tree_1B", {"Tree_1"}, "TheTree", "Inflate", &P::PlayBongos_2},
    {"Block_Tree_2B", {"Tree_2"}, "TheTree", "Inflate", &P::PlayBongos_2},
    {"Block_Tresor", {"Tresor"}, "CoffreTop", "Opening", &P::PlayBongos_2},
    {"Block_WindMill", {"WindMill"}, "", "", &P::PlayBongos_4},
};

}  // namespace

const std::vector<BlockRow>& blockRows() { return kBlocks; }

void registerBlocks(plat::ClassRegistry& r) {
    // The rows share one class, so a block that behaves alike needs just a new row in kBlocks.
    r.addRows<RevealBlock>(kBlocks);
}

RevealBlock::RevealBlock(const BlockRow& row) : row_(row) {
    addFrameScript(1, [this] { setUp(); });
}

void RevealBlock::setUp() {
    plat::Clip* scene = parent();
    if (scene)
        for (auto n : row_.reveals)
            if (plat::DisplayObject* o = scene->getChildByName(n)) o->setVisible(false);
    // The listener sits on the child, so the child can be hidden while this clip stays visible to
    // hold the puff.
    if (plat::Clip* block = clip("Block")) block->addEventListener(plat::EventType::TouchBegin, this, &RevealBlock::Touch);
}

void RevealBlock::Touch(plat::TouchEvent&) {
    auto keep = shared_from_this();
    plat::Clip* block = clip("Block");
    if (block) {
        pop(*block);
        block->setVisible(false);
    }
    if (row_.sound) row_.sound();
    plat::Clip* scene = parent();
    if (scene) {
        for (auto n : row_.reveals)
            if (plat::DisplayObject* o = scene->getChildByName(n)) o->setVisible(true);
        // Just the first sibling can be animated. Block_Train_Station lists Clock first, but its
        // label is empty, so both siblings are simply shown.
        plat::Clip* thing = scene->clip(row_.reveals.front());
        if (thing && !row_.label.empty()) {
            plat::Clip* target = row_.child.empty() ? thing : thing->clip(row_.child);
            if (target) target->gotoAndPlay(row_.label);
        }
        // In the night town a sign lights up as it wobbles.
        if (thing && row_.isSign && scene->name == "ACT3")
            if (plat::Clip* light = thing->clip("Light")) light->gotoAndPlay("Touch");
    }
    if (block) block->removeEventListener(plat::EventType::TouchBegin, this, &RevealBlock::Touch);
}

void RevealBlock::pop(plat::Clip& block) {
    // A block that just vanished leaves the child wondering: it bursts where it stood.
    auto puff = createEffect(*this, "FX_Block_Pop");
    // Measured in this clip's coordinates because the puff becomes this clip's child, not the
    // block's, and so is not hidden with the block.
    plat::Rect b = block.getBounds(this);
    // Without an effect or a block width there is no puff, but Touch still carries on with the
    // reveal.
    if (!puff || b.w <= 0) return;
    // The pop is drawn 100 px across at scale 1.
    double scale = std::max(b.w, b.h) / 100;
    // A block at 10, 20 that is 50 wide and 80 high gets scale 0.8 from its longer side and its
    // puff at 35, 60.
    puff->setX(b.x + b.w / 2);
    puff->setY(b.y + b.h / 2);
    puff->setScaleX(scale);
    puff->setScaleY(scale);
    addChild(puff);
}

}  // namespace romp
