// Props that answer every touch with a short animation and a sound, the redcurrant tree that
// grows a bunch per touch and drops them all on the sixth, and the palm tree's coconuts.
#pragma once
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

// A simple reaction: children sent to their label and played, then a sound.
struct ReactionRow {
    std::string_view symbol;
    std::vector<std::string_view> touchedOn;  // children that take the touch ("" = the wrapper)
    std::vector<std::pair<std::string_view, std::string_view>> plays;  // child, label
    void (*sound)();
    // Labelled frames the prop rests on, set by others (the table's two looks).
    std::vector<std::pair<std::string_view, int>> rests = {};
};

class SimpleReaction : public plat::Clip {
public:
    explicit SimpleReaction(const ReactionRow& row);
    static plat::Contract contract(const ReactionRow& row) {
        plat::Contract c;
        for (auto& [child, label] : row.plays)
            if (child.find('/') == std::string_view::npos) c.children.emplace_back(child);
        for (auto [label, frame] : row.rests) c.labels.emplace_back(std::string(label), frame);
        return c;
    }
    void Touch(plat::TouchEvent& e);

private:
    const ReactionRow& row_;
};

// The hump: each touch shows its next drawing, up to the last.
class DosDane : public plat::Clip {
public:
    DosDane();
    void OnTouch(plat::TouchEvent& e);
    static constexpr int kDrawings = 6;
    static plat::Contract contract() { return {{}, {"DosDane"}, 0}; }
};

// The star's animation: from "ON" it spins and sparkles once, then rests on frame 1.
class Etoile45_Anim : public plat::Clip {
public:
    Etoile45_Anim();
    static plat::Contract contract() { return {{{"ON", 0}}, {}, 2}; }
};

class Tree_A : public plat::Clip {
public:
    Tree_A();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    int numGroseille = 0;
    void OnTouch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"TheTree"}}; }

private:
    plat::DisplayObject* bunch(int n) const;
};

// The palm tree: every fifth touch drops a coconut, the next one counts afresh.
class PalmTree : public plat::Clip {
public:
    PalmTree();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    int CocoNumber = 0;
    void OnTouch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"TheTree"}}; }
};

// The palm clip: rests on frame 4, shakes from "Touch" on frame 5 and lets the coconut go there.
class PalmTree_Anim : public plat::Clip {
public:
    PalmTree_Anim();
    static plat::Contract contract() { return {.labels = {{"Touch", 5}}, .minFrames = 5}; }
};

void registerTouchProps(plat::ClassRegistry& r);

}  // namespace romp
