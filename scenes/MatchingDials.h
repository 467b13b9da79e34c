// Matching dials: three letters, three numbers or three street lamps that the child turns
// one step per touch; three equal dials recolour the train's smoke or light the town's
// small halo. Letters and numbers are one design configured by a table.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

// One member of the letter-and-number design.
struct DialRow {
    std::string_view symbol;                     // class of the wrapper, e.g. "Letters"
    std::string_view face;                       // class of its child, e.g. "Letters_Anim"
    std::string_view child;                      // the child's instance name
    std::array<std::string_view, 3> siblings;    // the three wrappers, the first two with their own note
    std::vector<std::string_view> colours;       // colour name of faces 1 .. n; frame n + 1 returns to 1
};

const std::vector<DialRow>& dialRows();
// Smoke colour of a colour name, or -1 for a name outside the table.
long smokeColour(std::string_view colourName);
// Light colour of a lamp frame, or -1 outside 1..6.
long lampColour(int frame);

// The faces' class of a member of the design.
struct FaceRow {
    std::string_view symbol;
    const DialRow* dial;
};

// The faces: each face frame stores its colour name in the wrapper's LetterColor.
class DialFace : public plat::Clip {
public:
    explicit DialFace(const FaceRow& row);
    static plat::Contract contract(const FaceRow& row) { return {.minFrames = int(row.dial->colours.size()) + 1}; }
};

// Letters and Numbers.
class DialWrapper : public plat::Clip {
public:
    explicit DialWrapper(const DialRow& row);
    static plat::Contract contract(const DialRow& row) { return {.children = {std::string(row.child)}}; }
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    std::string LetterColor;
    void OnTouch(plat::TouchEvent& e);

private:
    int faceOf(std::string_view sibling) const;
    const DialRow& row_;
};

// A street lamp: its lamp and halo climb together one colour per touch, up to the sixth.
class Lamp : public plat::Clip {
public:
    Lamp();
    void LampOnTouch(plat::TouchEvent& e);
    static plat::Contract contract() { return {{}, {"Lamp", "Halo"}, 0}; }
};

void registerMatchingDials(plat::ClassRegistry& r);

}  // namespace romp
