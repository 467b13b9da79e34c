// A ride: anything a character can be dropped onto and that then shows it aboard.
// Characters read and write these flags; the ride's touch behaviour lives with the rides.
#pragma once
#include "platform/display.h"

namespace romp {

class MecaDropable : public plat::Clip {
public:
    MecaDropable();

    bool IsEmpty = true;
    bool MirouInside = false;
    bool LapinInside = false;
    bool CochonInside = false;
    bool RenardInside = false;
    bool EcureuilInside = false;
    bool isAnimated = false;
    bool isMoving = true;
    bool isClickable = true;
    bool isBlocked = false;
    int Frame01 = 1;
    int Frame02 = 2;

    // The flag of a character by its instance name, or null for any other name.
    bool* insideFlag(std::string_view character);

protected:
    // Sets isAnimated by instance name; run by the constructor before anything else.
    void OnLoad();
};

}  // namespace romp
