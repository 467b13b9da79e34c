/*
 * Moves coins between the scene and the chest while keeping three records in agreement: the
 * chest's count, each coin's MoneyInside flag and the frame of the chest's body. A released coin
 * looks for the chest and offers itself to takeCoin, which refuses unless the lid is open. In the
 * other direction, a touch on the open chest picks a coin that is inside and hands it to the same
 * finger. Chest and coins must share a parent, since each finds the other there by instance name.
 */
#include "props/Tresor.h"

#include "sound/Playsound.h"

namespace romp {

namespace {
using P = Playsound;
// Taken back out last in, first out by instance name.
constexpr const char* kCoinsOutOrder[] = {"Money5", "Money4", "Money3", "Money2", "Money1"};
}  // namespace

const plat::PropertyTable& Tresor::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"NbPiece", &Tresor::NbPiece}
    });
    return table;
}

Tresor::Tresor() {
    addFrameScript(1, [this] {
        NbPiece = 0;
        glow(false);
        if (plat::DisplayObject* top = getChildByName("CoffreTop"))
            top->addEventListener(plat::EventType::TouchBegin, this, &Tresor::TopOnTouch);
        for (const char* n : {"CoffreBase", "Light"})
            if (plat::DisplayObject* o = getChildByName(n))
                o->addEventListener(plat::EventType::TouchBegin, this, &Tresor::BaseOnTouch);
    });
}

// A missing lid matches no label, so the chest then neither gives nor takes coins. While the label
// is "Opening" or "Closing", both tests in TopOnTouch fail and the touch is ignored.
bool Tresor::lidIs(std::string_view label) const {
    plat::Clip* top = clip("CoffreTop");
    return top && top->currentLabel() == label;
}

void Tresor::glow(bool on) {
    if (plat::DisplayObject* light = getChildByName("Light")) light->setVisible(on);
}

void Tresor::TopOnTouch(plat::TouchEvent&) {
    plat::Clip* top = clip("CoffreTop");
    if (!top) return;
    if (lidIs("Closed")) {
        top->gotoAndPlay("Opening");
        P::PlayTresor_Open();
        // Closing puts the glow out but leaves the count alone, so a full chest lights up again
        // here.
        if (NbPiece == 5) {
            glow(true);
            P::PlayTresor_Full();
        }
    } else if (lidIs("Open")) {
        P::PlayTresor_Close();
        top->gotoAndPlay("Closing");
        glow(false);
    }
}

void Tresor::BaseOnTouch(plat::TouchEvent& e) {
    // Keeps the chest alive until the handler returns, whatever the calls below do to the display
    // list.
    auto keep = shared_from_this();
    P::PlayTresor();
    if (NbPiece <= 0 || !lidIs("Open")) return;
    plat::Clip* scene = parent();
    // The order follows the names, not the arrivals: if Money4 went in before Money2, Money4 still
    // comes out first. One coin leaves per touch.
    for (const char* n : kCoinsOutOrder) {
        auto* coin = scene ? scene->child<Tresor_Money>(n) : nullptr;
        if (!coin || !coin->MoneyInside) continue;
        DragCoin(*coin, e);
        if (plat::Clip* base = clip("CoffreBase")) base->prevFrame();
        --NbPiece;
        return;
    }
}

void Tresor::DragCoin(Tresor_Money& coin, plat::TouchEvent& e) {
    // The scene lies at the stage origin, unscaled: stage coordinates are its own.
    coin.setX(e.stageX);
    coin.setY(e.stageY);
    coin.setVisible(true);
    // The touch began on the chest, not on the coin, so the drag is started by hand with the same
    // event.
    coin.MoneyDrag(e);
    coin.MoneyInside = false;
    glow(false);
}

bool Tresor::takeCoin(Tresor_Money& coin) {
    if (!lidIs("Open")) return false;
    ++NbPiece;
    if (plat::Clip* base = clip("CoffreBase")) base->nextFrame();
    coin.MoneyInside = true;
    // The coin is only hidden and stays a child of the scene, where BaseOnTouch can find it again.
    coin.setVisible(false);
    P::PlayCoin_Drop_Tresor();
    const bool full = NbPiece == 5 && lidIs("Open");
    glow(full);
    if (full) P::PlayTresor_Full();
    return true;
}

const plat::PropertyTable& Tresor_Money::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"MoneyInside", &Tresor_Money::MoneyInside}
    });
    return table;
}

Tresor_Money::Tresor_Money() {
    addFrameScript(1, [this] {
        addEventListener(plat::EventType::TouchBegin, this, &Tresor_Money::MoneyDrag);
        addEventListener(plat::EventType::TouchEnd, this, &Tresor_Money::MoneyDrop);
        MoneyInside = false;
    });
}

void Tresor_Money::MoneyDrag(plat::TouchEvent& e) {
    startTouchDrag(e.touchPointID, true);
    setScaleX(1.5);
    setScaleY(1.5);
    // Adding the coin again to its own parent brings it to the front, above the chest and the
    // other coins.
    if (plat::Clip* p = parent()) p->addChild(shared_from_this());
    P::PlayCoin_Drag();
}

void Tresor_Money::MoneyDrop(plat::TouchEvent& e) {
    stopTouchDrag(e.touchPointID);
    setScaleX(1);
    setScaleY(1);
    P::PlayCoin_Drop();
    plat::DisplayObject* target = dropTarget();
    // The object under the coin is a part drawn inside the lid or the body, so its parent's name
    // is compared.
    plat::Clip* over = target ? target->parent() : nullptr;
    if (!over || (over->name != "CoffreTop" && over->name != "CoffreBase")) return MoneyBack();
    plat::Clip* scene = parent();
    auto* chest = scene ? scene->child<Tresor>("Tresor") : nullptr;
    if (!chest || !chest->takeCoin(*this)) MoneyBack();
}

void registerTresor(plat::ClassRegistry& r) {
    r.add<Tresor>("Tresor", Tresor::contract());
    r.add<Tresor_Money>("Tresor_Money");
}

}  // namespace romp
