#include "characters/MecaDropable.h"

#include <array>
#include <string_view>

namespace romp {

namespace {
// Rides that play "ON" when a character lands on them and "Touch" when touched empty.
constexpr std::array<std::string_view, 10> kAnimated = {"Balancoire", "Toboggan", "Cheval",  "Tourniquet",
                                                      "Train_Station", "Bush_1", "Bush_2", "Bush_3",
                                                      "Liane_1",    "Liane_2"};
}  // namespace

MecaDropable::MecaDropable() {
    OnLoad();
    expose("IsEmpty", &IsEmpty);
    expose("MirouInside", &MirouInside);
    expose("LapinInside", &LapinInside);
    expose("CochonInside", &CochonInside);
    expose("RenardInside", &RenardInside);
    expose("EcureuilInside", &EcureuilInside);
    expose("isAnimated", &isAnimated);
    expose("isMoving", &isMoving);
    expose("isClickable", &isClickable);
    expose("isBlocked", &isBlocked);
    expose("Frame01", &Frame01);
    expose("Frame02", &Frame02);
}

void MecaDropable::OnLoad() {
    isAnimated = false;
    for (auto n : kAnimated)
        if (name == n) isAnimated = true;
}

bool* MecaDropable::insideFlag(std::string_view c) {
    if (c == "Mirou") return &MirouInside;
    if (c == "Cochon") return &CochonInside;
    if (c == "Lapin") return &LapinInside;
    if (c == "Ecureuil") return &EcureuilInside;
    if (c == "Renard") return &RenardInside;
    return nullptr;
}

}  // namespace romp
