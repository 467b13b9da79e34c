// The wooden blocks that cover rides and props until a first touch: 46 classes, one
// behaviour, one table.
#pragma once
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

struct BlockRow {
    std::string_view symbol;
    std::vector<std::string_view> reveals;  // siblings, in the order they are shown
    std::string_view child;                 // child of the revealed thing that plays, or "" for itself
    std::string_view label;                 // "" when the thing is only shown
    void (*sound)();                        // null for the bushes
    bool isSign = false;                    // in the night town a sign's light plays too
};

class RevealBlock : public plat::Clip {
public:
    explicit RevealBlock(const BlockRow& row);
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"Block"}}; }

private:
    void setUp();
    // A puff where the block stood, that takes no touches and removes itself.
    void pop(plat::Clip& block);
    const BlockRow& row_;
};

const std::vector<BlockRow>& blockRows();
void registerBlocks(plat::ClassRegistry& r);

}  // namespace romp
