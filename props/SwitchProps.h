// Switches: two-state props that flip on each touch (parasols, fence, dance floor tiles,
// windmill), one-of-several props (bumpers, balls in the water) and bricks that react once.
// One behaviour per kind, each configured by a table that keeps every row's values.
#pragma once
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

// A timeline that rests by itself: on the first frame of each resting label, at the last
// frame of each labelled run, or on every frame (a clip that is only ever stepped).
struct RestingRow {
    std::string_view symbol;
    enum Rule { OnLabels, AtRunEnds, EveryFrame } rule;
    std::vector<std::string_view> labels;  // the resting labels (OnLabels) or the runs (AtRunEnds)
    int minFrames = 0;
    // Labels on fixed frames: those other classes jump to, and rests whose order they rely on.
    std::vector<std::pair<std::string_view, int>> pinned = {};
};

class RestingClip : public plat::Clip {
public:
    explicit RestingClip(const RestingRow& row);
    static plat::Contract contract(const RestingRow& row) {
        plat::Contract c{.minFrames = row.minFrames};
        auto frameOf = [&row](std::string_view l) {
            for (auto [name, f] : row.pinned)
                if (name == l) return f;
            return 0;
        };
        for (auto l : row.labels) c.labels.push_back({std::string(l), frameOf(l)});
        for (auto [l, f] : row.pinned)
            if (!c.frameOf(l)) c.labels.push_back({std::string(l), f});
        return c;
    }
};

// A two-state prop: the state is the current label of the first switched child.
struct TwoStateRow {
    std::string_view symbol;
    std::vector<std::string_view> switched;
    std::string_view touchedOn;  // "" for the wrapper
    std::string_view toOn, toOff;
    void (*onSound)();
    void (*offSound)();
    // While moving (neither "ON" nor "OFF"): the prop opens again, or the touch is ignored.
    bool opensWhileMoving;
    void (*everyTouch)() = nullptr;  // played first on every touch
};

class TwoStateSwitch : public plat::Clip {
public:
    explicit TwoStateSwitch(const TwoStateRow& row);
    static plat::Contract contract(const TwoStateRow& row) {
        return {.children = std::vector<std::string>(row.switched.begin(), row.switched.end())};
    }
    void Touch(plat::TouchEvent& e);

private:
    const TwoStateRow& row_;
};

// The windmill: the sails start or stop on a touch while still or turning, and the leaves
// fly while they turn.
class Moulin : public plat::Clip {
public:
    Moulin();
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {{}, {"Moulin", "FX"}, 0}; }
};

// The sails' timeline: still on "OFF", starting on "Start", turning on "Loop", slowing on "Stop".
class Moulin_Anim : public plat::Clip {
public:
    Moulin_Anim();
    static plat::Contract contract() { return {{{"OFF", 1}, {"Start", 5}, {"Loop", 12}, {"Stop", 30}}, {}, 30}; }
};

// Three bumpers, exactly one of them down.
class Bumbers : public plat::Clip {
public:
    Bumbers();
    void OnTouch(plat::TouchEvent& e);
    static plat::Contract contract() { return {{}, {"Red", "Blue", "Green"}, 0}; }
};

// Five balls in the water, one up at a time until it is hit.
class WaterBall_Manager : public plat::Clip {
public:
    WaterBall_Manager();
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() {
        return {{{"Choice", 1}, {"Wait", 2}}, {"Ball1", "Ball2", "Ball3", "Ball4", "Ball5"}, 6};
    }

private:
    void choose();
};

class WaterBall_Anim : public plat::Clip {
public:
    WaterBall_Anim();
    static plat::Contract contract() { return {{{"OFF", 1}, {"toON", 6}, {"ON", 20}, {"toOFF", 48}}, {}, 79}; }
};

// A brick: stands after its first four frames, falls into its "OFF" look on its first touch.
struct BrickRow {
    const char* symbol;
    void (*sound)();
};

class Brick : public plat::Clip {
public:
    explicit Brick(const BrickRow& row);
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {{{"OFF", 5}}, {"Block"}, 9}; }

private:
    void (*sound_)();
};

void registerSwitchProps(plat::ClassRegistry& r);

}  // namespace romp
