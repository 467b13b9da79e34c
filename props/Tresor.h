// The treasure chest and its five coins: coins dragged into the open chest fill it, five of
// them make it glow, a touch of the open chest's body takes the last one back out.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class Tresor_Money;

class Tresor : public plat::Clip {
public:
    Tresor();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    // Coins inside, 0 to 5: always the body's frame minus 1.
    int NbPiece = 0;

    void TopOnTouch(plat::TouchEvent& e);
    void BaseOnTouch(plat::TouchEvent& e);
    // Puts a coin that was inside into the finger of `e`.
    void DragCoin(Tresor_Money& coin, plat::TouchEvent& e);
    // Counts a coin released into the open chest; false (nothing changed) unless the lid is open.
    bool takeCoin(Tresor_Money& coin);

    static plat::Contract contract() {
        return {{}, {"CoffreTop", "CoffreBase", "Light"}, 0};
    }

private:
    bool lidIs(std::string_view label) const;
    void glow(bool on);
};

class Tresor_Money : public plat::Clip {
public:
    Tresor_Money();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    bool MoneyInside = false;

    void MoneyDrag(plat::TouchEvent& e);
    void MoneyDrop(plat::TouchEvent& e);
    // A release anywhere but into the open chest: the coin stays where it was let go.
    void MoneyBack() {}
};

void registerTresor(plat::ClassRegistry& r);

}  // namespace romp
