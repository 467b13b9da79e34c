// Day and night in the night town: the moon's timeline switches the town between its day
// and night looks; the sky, the background and the moon's glow play their own changes.
#pragma once
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

// What the moon needs of its scene: the night flag and the two lists built at set-up.
class DayNightScene {
public:
    virtual ~DayNightScene() = default;
    bool isNight = false;
    // Darkened at night.
    std::vector<std::weak_ptr<plat::DisplayObject>> listeMecaNuit;
    // Shown only at night.
    std::vector<std::weak_ptr<plat::DisplayObject>> listeMecaLight;
};

// The two colour-matrix filters (rows r g b a; columns r g b a offset).
plat::ColorMatrixFilter nightFilter();
plat::ColorMatrixFilter dayFilter();

class Lune_Anim : public plat::Clip {
public:
    Lune_Anim();
    void goToDay(plat::TouchEvent& e);
    void goToNight(plat::TouchEvent& e);
    static plat::Contract contract();

private:
    DayNightScene* scene() const;
    void sky(const char* child, const char* label);
    void dusk();
    void dawn();
};

void registerDayNight(plat::ClassRegistry& r);

}  // namespace romp
