// Short visual effects that remove themselves from their parent at their end frame.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

struct EffectRow {
    const char* symbol;
    int endFrame;
};

class SelfRemovingEffect : public plat::Clip {
public:
    explicit SelfRemovingEffect(const EffectRow& row);
};

void registerEffects(plat::ClassRegistry& r);

}  // namespace romp
