// Little instruments: each touch steps a sequence of drawings one frame and plays that
// step's notes; the last step returns to the first drawing. One behaviour, one table.
#pragma once
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

struct SequenceRow {
    std::string_view symbol;
    // Notes of frames 2 .. last; the last returns the clip to frame 1.
    std::vector<std::vector<void (*)()>> steps;
};

class SteppedSequence : public plat::Clip {
public:
    explicit SteppedSequence(const SequenceRow& row);
    static plat::Contract contract(const SequenceRow& row) { return {.minFrames = int(row.steps.size()) + 1}; }
};

// A wrapper placed in a scene: a touch steps its children in order (and a sibling's, for
// the two-part arch), then plays its own sound if it has one.
struct WrapperRow {
    std::string_view symbol;
    std::string_view touchedChild;                // "" for the wrapper itself
    std::vector<std::string_view> stepped;        // the sequence first, then its companions
    std::string_view sibling;                     // a sibling wrapper whose same child steps too
    void (*sound)() = nullptr;
};

class SequenceWrapper : public plat::Clip {
public:
    explicit SequenceWrapper(const WrapperRow& row);
    static plat::Contract contract(const WrapperRow& row) {
        return {.children = std::vector<std::string>(row.stepped.begin(), row.stepped.end())};
    }
    void OnTouch(plat::TouchEvent& e);
    // Steps this wrapper's own stepped children once.
    void stepOwn();

private:
    const WrapperRow& row_;
};

// The lighthouse: its tower steps like the others, its lantern room toggles the beam.
class LightHouse : public SequenceWrapper {
public:
    LightHouse();
    void TowerOnTouch(plat::TouchEvent& e) { OnTouch(e); }
    void TopOnTouch(plat::TouchEvent& e);
};

const std::vector<SequenceRow>& sequenceRows();
void registerSequences(plat::ClassRegistry& r);

}  // namespace romp
