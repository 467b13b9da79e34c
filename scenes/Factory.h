// The countryside's factory: three screws that each take one gear, and the free gears the
// child carries; with all three gears fitted, the gears turn, the chimneys bubble and it works.
#pragma once
#include <string_view>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class Factory : public plat::Clip {
public:
    Factory();
    void TouchFactory(plat::TouchEvent& e);
    // Taking a mounted gear off: the factory stops and the free gear goes into the finger.
    void GearDrag(plat::TouchEvent& e);
    static plat::Contract contract();

    // The mounted gear on the screw that fits the free gear of this name, or null.
    plat::Clip* mountedGear(std::string_view gear) const;
};

// A free gear: carried by a finger, it fits only the screw of its own number.
class MecaGear : public plat::Clip {
public:
    MecaGear();
    void GearDrag(plat::TouchEvent& e);
    void GearDrop(plat::TouchEvent& e);
    // Starts the factory when all three gears are mounted.
    void RollingGear();
    static plat::Contract contract() { return {{{"Draging", 1}, {"Dropped", 21}}, {}, 0}; }

private:
    Factory* factory() const;
};

void registerFactory(plat::ClassRegistry& r);

}  // namespace romp
